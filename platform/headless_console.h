#pragma once
// The console of the tests: keys come from a script, the screen is read back
// as cells, tones are logged, and time is a FakeClock that moves only when
// something waits.
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace lumora {

// Thrown when a program keeps waiting for keys after the script has run out,
// so a test that forgot a key fails instead of hanging.
class HeadlessKeysExhausted : public std::runtime_error {
 public:
  HeadlessKeysExhausted() : std::runtime_error("headless console: key script exhausted") {}
};

class HeadlessConsole final : public Console {
 public:
  explicit HeadlessConsole(bool monochrome = false) : monochrome_(monochrome) {}

  // Script: keys by DOS code, CP437 text typed key by key, and actions that
  // run when the program reads past them (to look at the screen mid-script).
  HeadlessConsole& Keys(std::initializer_list<int> codes);
  HeadlessConsole& Key(int code) { return Keys({code}); }
  HeadlessConsole& Type(std::string_view cp437);
  HeadlessConsole& Then(std::function<void()> action);
  // The program waits this long (fake time) before the next key arrives.
  HeadlessConsole& Pause(Millis span);
  // Keys that have already been typed when the program next reads: they
  // come before the script, and discarding pending keys drops them (the
  // script's keys count as typed later, so discarding never eats them).
  HeadlessConsole& TypedAhead(std::initializer_list<int> codes);
  void DiscardTypedKeys() override { typedAhead_.clear(); }
  bool ScriptDone() const { return script_.empty(); }

  // Reads that find no key before the script is declared exhausted.
  void SetIdleLimit(int reads) { idleLimit_ = reads; }

  CellScreen& Screen() override { return screen_; }
  const CellScreen& Screen() const { return screen_; }
  FakeClock& Time() { return clock_; }
  Clock& GetClock() override { return clock_; }
  void Present() override {
    ++presents_;
    if (onPresent_) onPresent_();
  }
  // How often the screen was brought to the "terminal", and an action run
  // each time (to see what the sysop would have seen).
  int PresentCount() const { return presents_; }
  void OnPresent(std::function<void()> action) { onPresent_ = std::move(action); }
  int ReadKey(SteadyTime deadline) override;
  LockStates Locks() override { return locks_; }
  void SetLocks(LockStates locks) { locks_ = locks; }
  bool Monochrome() override { return monochrome_; }
  void Tone(int number) override { tones_.push_back(number); }
  const std::vector<int>& Tones() const { return tones_; }
  void ClearTones() { tones_.clear(); }

  std::string Row(int row) const { return screen_.RowText(row); }
  std::string Text(int row, int col, int length) const { return screen_.Text(row, col, length); }
  std::uint8_t Attr(int row, int col) const { return screen_.AttrAt(row, col); }
  // The whole screen as 25 lines of text, for failure messages.
  std::string Dump() const;

  // Handing the terminal to another program: counted, and an action can
  // stand in for what that program does meanwhile (draw over the screen,
  // type keys).
  int ReleaseCount() const { return releases_; }
  int ReclaimCount() const { return reclaims_; }
  bool Released() const { return releases_ > reclaims_; }
  void OnRelease(std::function<void()> action) { onRelease_ = std::move(action); }
  void ReleaseTerminal() override {
    ++releases_;
    if (onRelease_) onRelease_();
  }
  void ReclaimTerminal() override { ++reclaims_; }

 private:
  struct Step {
    int key = 0;
    std::function<void()> action;
    Millis pause{0};
  };
  CellScreen screen_;
  FakeClock clock_;
  LockStates locks_;
  bool monochrome_;
  std::deque<Step> script_;
  std::deque<int> typedAhead_;
  std::vector<int> tones_;
  int idleLimit_ = 20000;
  int idleReads_ = 0;
  int presents_ = 0;
  int releases_ = 0;
  int reclaims_ = 0;
  std::function<void()> onRelease_;
  std::function<void()> onPresent_;
};

}  // namespace lumora
