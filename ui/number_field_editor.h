#pragma once
// The numeric field editor: one number edited in place in a fixed picture
// of digit positions and optional decimals ("###", "##.##").
//
// Typing works like a pocket calculator: the first printable key starts a
// new number, and digits enter from the right until the integer positions
// are full; then the cursor moves on to the decimals (or past the field,
// which ends it). FieldEditState::TypingState tells whether the next
// printable key starts a new number (0 or 4) or continues (3).
//
// NumberFieldModel holds the shown text, the cursor and the calculator flag
// and applies keys; EditNumberField runs the key loop and draws from it.
#include <cstdint>
#include <string>

#include "ui/edit_context.h"

namespace lumora {

enum class NumberFieldAction {
  kNone,
  kShowHelp,  // F1
};

class NumberFieldModel {
 public:
  NumberFieldModel(double value, int digits, int decimals, FieldEditState& state);

  // The steps of a loop pass before a key is read: an extended key read on
  // the previous pass ends the current entry, and the cursor steps over the
  // decimal point.
  void BeginPass();
  void SkipDecimalPoint();
  NumberFieldAction Apply(int key);
  bool WantsEnd() const { return wantsEnd_ || p_ > Width(); }
  // Ends the field: the number of the shown text (a zero shows as "0" at
  // the left of the field). Returns the value.
  double Finish();

  const std::string& Shown() const { return shown_; }
  int Cursor() const { return p_; }
  bool Calculator() const { return calculator_; }
  int ExitCode() const { return exitCode_; }
  int Width() const { return static_cast<int>(shown_.size()); }

 private:
  void Restart(double value);
  void End(int exitCode) {
    exitCode_ = exitCode;
    wantsEnd_ = true;
  }
  void EndWithCommand(std::string_view command) {
    state_.ExitCommand = std::string(command);
    End(2);
  }
  void Printable(char c);
  void Accept(char c);
  void Left();
  void Delete();
  char At(int position) const { return shown_[static_cast<std::size_t>(position - 1)]; }
  void SetAt(int position, char c) { shown_[static_cast<std::size_t>(position - 1)] = c; }

  FieldEditState& state_;
  int digits_;
  int decimals_;
  double entry_;
  double formatted_ = 0;  // the value the shown text was last formatted from
  std::string shown_;
  int p_ = 1;
  bool calculator_ = false;
  int exitCode_ = 0;
  bool wantsEnd_ = false;
};

// Edits a number at (cursor row, column) in a picture of `digits` integer
// positions (0 counts as 1) and `decimals` decimal positions. Exit codes as
// for EditTextField; the command keys set FieldEditState::ExitCommand, which
// is not emptied on entry. Range checks are the caller's.
void EditNumberField(EditContext& ctx, double& value, int column, int digits, int decimals,
                     int& exitCode, std::uint8_t fieldColour);

}  // namespace lumora
