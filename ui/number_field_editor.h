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
  bool WantsEnd() const { return ending_.wanted || p_ > Width(); }
  // Ends the field: the number of the shown text (a zero shows as "0" at
  // the left of the field). Returns the value.
  double Finish();

  const std::string& Shown() const { return shown_; }
  int Cursor() const { return p_; }
  bool Calculator() const { return calculator_; }
  FieldExit Exit() const { return ending_.exit; }
  int Width() const { return static_cast<int>(shown_.size()); }

 private:
  void Restart(double value);
  void End(FieldExit exit) { ending_.End(exit); }
  void EndWithCommand(Command command) { ending_.Leave(state_, command); }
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
  FieldEnding ending_;
};

struct NumberFieldOptions {
  int digits = 1;    // integer positions (0 counts as 1)
  int decimals = 0;  // decimal positions
  int column = 1;    // at the cursor row
  std::uint8_t colour = 0x4f;  // while the field is edited
  bool mouse = false;          // a click outside the field ends it (FieldKeyOfMouse)
};

// Edits a number at (cursor row, options.column) in the options' picture.
// Returns how the field was left, as EditTextField does; the command keys
// set FieldEditState::ExitCommand, which is not emptied on entry. Range
// checks are the caller's.
FieldExit EditNumberField(EditContext& ctx, double& value, const NumberFieldOptions& options);

}  // namespace lumora
