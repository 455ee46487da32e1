// Keyboard, timer ticks and tones.
#include <algorithm>
#include <chrono>

#include "common/services.h"
#include "platform/keys.h"

namespace lumora {
namespace {

constexpr std::size_t kTypeAheadKeys = 15;
// How long an idle poll may wait for a key before it returns 0.
constexpr Millis kIdleWait{100};
// One wait of WaitKey; it waits again until a key comes.
constexpr Millis kKeyWait{60000};
// PollKey looks at the terminal at most this often.
constexpr Millis kPollInterval{20};

struct Note {
  int hertz;
  int ticks;
};

const std::vector<Note>& ToneNotes(int n) {
  static const std::vector<Note> kTable[] = {
      {},
      {{100, 5}},
      {{200, 5}},
      {{400, 5}},
      {{800, 5}},
      {{1600, 5}},
      {{659, 1}, {523, 1}, {659, 1}, {523, 1}},
      {{300, 1}, {350, 1}, {400, 1}, {450, 1}, {500, 1},
       {550, 1}, {600, 1}, {650, 1}, {700, 1}, {750, 1}},
      {{1000, 1}, {1100, 1}, {1200, 1}, {1300, 1}, {1400, 1}, {1500, 1}, {1600, 1}, {1700, 1}},
      {{200, 1}, {400, 1}, {800, 1}, {1600, 1}, {3200, 1}, {6400, 1}},
      {{220, 1}, {330, 1}, {440, 1}, {660, 1}, {880, 1}, {1319, 1}, {1760, 1}},
  };
  return (n >= 1 && n <= 10) ? kTable[n] : kTable[0];
}

}  // namespace

int Dos::NextKey(KeyWait wait) {
  int code = 0;
  if (!typeAhead_.empty()) {
    code = typeAhead_.front();
    typeAhead_.pop_front();
  } else {
    Clock& clock = GetClock();
    SteadyTime deadline = clock.Now();
    // The second poll in a row that finds nothing waits a little, so polling
    // loops idle instead of spinning; the wait ends when the second of the
    // time of day turns, so a caller redrawing a clock each pass shows the
    // new second at once.
    if (wait == KeyWait::kIdlePoll && lastReadEmpty_) {
      deadline = std::min(deadline + kIdleWait, clock.NextSecond());
    } else if (wait == KeyWait::kUntilKey) {
      deadline += kKeyWait;
    }
    do {
      code = console_.ReadKey(deadline);
    } while ((key::IsPasted(code) && !TakesPaste()) || (key::IsMouse(code) && !TakesMouse()));
  }
  if (code == key::kIns) insertToggle_ = !insertToggle_;
  return code;
}

int Dos::ReadKeyNoWait() {
  const int code = NextKey(KeyWait::kIdlePoll);
  lastReadEmpty_ = (code == 0);
  return code;
}

int Dos::WaitKey() {
  for (;;) {
    if (const int code = NextKey(KeyWait::kUntilKey); code != 0) {
      lastReadEmpty_ = false;
      return code;
    }
  }
}

int Dos::PollKey() {
  if (typeAhead_.empty()) {
    const SteadyTime now = GetClock().Now();
    if (lastPoll_ && now - *lastPoll_ < kPollInterval) return 0;
    lastPoll_ = now;
  }
  return NextKey(KeyWait::kNone);
}

void Dos::StuffKeys(std::string_view keys) {
  typeAhead_.clear();
  for (std::size_t i = 0; i < keys.size() && typeAhead_.size() < kTypeAheadKeys; ++i) {
    const auto byte = static_cast<unsigned char>(keys[i]);
    if (byte == 0 && i + 1 < keys.size()) {
      typeAhead_.push_back(-static_cast<int>(static_cast<unsigned char>(keys[++i])));
    } else {
      typeAhead_.push_back(byte);
    }
  }
}

void Dos::StuffKey(int code) {
  typeAhead_.clear();
  typeAhead_.push_back(code);
}

void Dos::DiscardKeys() {
  typeAhead_.clear();
  console_.DiscardTypedKeys();
  lastReadEmpty_ = false;
}

void Dos::WaitTicks(int n) {
  if (n <= 0) return;
  console_.Present();
  GetClock().SleepFor(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<double>(n / kTicksPerSecond)));
}

void Dos::PlayTone(int n) {
  WaitTicks(1);
  const std::vector<Note>& notes = ToneNotes(n);
  if (notes.empty()) return;
  console_.Tone(n);
  int ticks = 0;
  for (const Note& note : notes) ticks += note.ticks;
  WaitTicks(ticks);
}

}  // namespace lumora
