/*
 * Plays a prepared queue of keys, pauses and actions to a program reading its keyboard, on fake
 * time. The builder calls append steps and return the object for chaining; ReadKey serves
 * typed-ahead keys first, then takes the steps in order.
 */
#include "platform/headless_console.h"

namespace lumora {

HeadlessConsole& HeadlessConsole::Keys(std::initializer_list<int> codes) {
  for (int code : codes) script_.push_back(Step{code, nullptr, Millis{0}});
  return *this;
}

HeadlessConsole& HeadlessConsole::Type(std::string_view cp437) {
  // The cast keeps codes from 128 up positive where char is signed.
  for (char c : cp437) script_.push_back(Step{static_cast<unsigned char>(c), nullptr, Millis{0}});
  return *this;
}

HeadlessConsole& HeadlessConsole::Then(std::function<void()> action) {
  script_.push_back(Step{0, std::move(action), Millis{0}});
  return *this;
}

HeadlessConsole& HeadlessConsole::Pause(Millis span) {
  script_.push_back(Step{0, nullptr, span});
  return *this;
}

HeadlessConsole& HeadlessConsole::TypedAhead(std::initializer_list<int> codes) {
  typedAhead_.insert(typedAhead_.end(), codes.begin(), codes.end());
  return *this;
}

int HeadlessConsole::ReadKey(SteadyTime deadline) {
  if (!typedAhead_.empty()) {
    const int code = typedAhead_.front();
    typedAhead_.pop_front();
    idleReads_ = 0;
    return code;
  }
  while (!script_.empty()) {
    Step step = std::move(script_.front());
    if (step.pause.count() > 0) {
      // The key after a pause arrives only once the fake time has passed.
      const SteadyTime due = clock_.Now() + step.pause;
      if (due > deadline) {
        // Only the unserved rest stays queued: a 500 ms pause met by a deadline 200 ms away leaves
        // 300 ms for the next read.
        script_.front().pause =
            std::chrono::duration_cast<Millis>(due - std::max(deadline, clock_.Now()));
        clock_.SleepUntil(deadline);
        return 0;
      }
      clock_.SleepUntil(due);
      script_.pop_front();
      continue;
    }
    // Removed before it runs, so an action that itself reads keys does not meet its own step
    // again.
    script_.pop_front();
    if (step.action) {
      step.action();
      continue;
    }
    idleReads_ = 0;
    return step.key;
  }
  clock_.SleepUntil(deadline);
  // Counts reads after the script's end since the last key; with a limit of 3, the fourth throws.
  if (++idleReads_ > idleLimit_) throw HeadlessKeysExhausted();
  return 0;
}

std::string HeadlessConsole::Dump() const {
  std::string out;
  for (int row = 1; row <= CellScreen::kRows; ++row) {
    std::string text = screen_.RowText(row);
    for (char& c : text) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code > 126) c = '.';
    }
    out += (row < 10 ? " " : "") + std::to_string(row) + "|" + text + "|\n";
  }
  return out;
}

}  // namespace lumora
