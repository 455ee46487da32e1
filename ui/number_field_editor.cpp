/*
 * Edits a number as text in a fixed picture and turns the text back into a value when the field is
 * left. EditNumberField polls for keys and hands them to NumberFieldModel::Apply, which changes
 * the text, the cursor or the wish to end. Digits enter from the right while calculator_ is set
 * and overtype at the cursor once it is not. TypingState, kept in the shared FieldEditState,
 * decides whether a printable key first clears the field.
 */
#include "ui/number_field_editor.h"

#include <cmath>

#include "common/number_picture.h"
#include "ui/key_status.h"
#include "ui/text_field_editor.h"
#include "platform/keys.h"

namespace lumora {
namespace {

// TypingState values.
constexpr int kStartNew = 0;
constexpr int kClearing = 2;
constexpr int kTyping = 3;
// Lasts from an extended key until the next BeginPass, which turns it into kStartNew.
constexpr int kAfterExtended = 4;

}  // namespace

NumberFieldModel::NumberFieldModel(double value, int digits, int decimals, FieldEditState& state)
    : state_(state), digits_(digits < 1 ? 1 : digits), decimals_(decimals < 0 ? 0 : decimals),
      entry_(value) {
  state_.TypingState = kStartNew;
  Restart(value);
}

// A value below 1 in magnitude starts in calculator mode with the cursor on the last integer
// position. A larger one starts in overtype mode on its first digit: shown as " 12", it puts the
// cursor on position 2.
void NumberFieldModel::Restart(double value) {
  formatted_ = value;
  shown_ = FormatNumberField(digits_, decimals_, value);
  ending_.exit = FieldExit::kNext;
  calculator_ = true;
  p_ = digits_;
  if (std::fabs(value) >= 1) {
    calculator_ = false;
    // The first digit of the integer part (an overflow mark counts as one).
    for (int i = 1; i <= digits_; ++i) {
      const char c = At(i);
      if ((c >= '0' && c <= '9') || c == '%') {
        p_ = i;
        break;
      }
    }
  }
}

void NumberFieldModel::BeginPass() {
  if (state_.TypingState == kAfterExtended) state_.TypingState = kStartNew;
}

void NumberFieldModel::SkipDecimalPoint() {
  // The width test comes first because At would read behind the text once the cursor has left the
  // field.
  if (p_ <= Width() && At(p_) == '.') ++p_;
}

NumberFieldAction NumberFieldModel::Apply(int key) {
  if (WantsEnd()) return NumberFieldAction::kNone;
  if (key::IsExtended(key)) {
    // Set before the key is known; F1 and keys without a meaning put kTyping back below. After an
    // arrow the next digit therefore clears the field, while Backspace, a control code, leaves the
    // entry open.
    if (state_.TypingState == kTyping) state_.TypingState = kAfterExtended;
    if (const Command command = ScreenCommandOf(key); command != Command::kNone) {
      EndWithCommand(command);
      return NumberFieldAction::kNone;
    }
    switch (key) {
      case key::kAltC:
        Restart(0);
        break;
      case key::kUp:
      case key::kShiftTab:
        End(FieldExit::kPrevious);
        break;
      case key::kLeft:
        Left();
        break;
      case key::kRight:
        calculator_ = false;
        ++p_;
        break;
      case key::kDown:
        End(ending_.exit);
        break;
      case key::kDel:
        Delete();
        break;
      case key::kAltR:
        Restart(entry_);
        break;
      case key::kF1:
        if (state_.TypingState == kAfterExtended) state_.TypingState = kTyping;
        return NumberFieldAction::kShowHelp;
      default:
        // Keys without a meaning here do not end the current entry.
        if (state_.TypingState == kAfterExtended) state_.TypingState = kTyping;
        break;
    }
    return NumberFieldAction::kNone;
  }
  if (key >= 32) {
    if (state_.TypingState == kStartNew || state_.TypingState == kAfterExtended) {
      state_.TypingState = kClearing;
      Restart(0);
    }
    state_.TypingState = kTyping;
    Printable(static_cast<char>(key));
    return NumberFieldAction::kNone;
  }
  switch (key) {
    case key::kBackspace:
      Left();
      break;
    case key::kTab:
    case key::kEnter:
      End(ending_.exit);
      break;
    case key::kEscape:
      End(FieldExit::kLeave);
      break;
    default:
      break;
  }
  return NumberFieldAction::kNone;
}

void NumberFieldModel::Printable(char c) {
  if (c >= '0' && c <= '9') {
    Accept(c);
  } else if (c == '-') {
    // Only in front of the digits, and only once. While digits enter from
    // the right the sign lands in the last integer position, so no digit may
    // be there yet.
    const bool haveSign = shown_.find('-') != std::string::npos;
    // Position 1 has nothing before it, so p_ is tested before At may look there.
    const bool blankBefore = p_ > 1 && At(p_ - 1) == ' ';
    const bool inFront = !calculator_ || At(p_) == ' ';
    if (p_ == 1 || (!haveSign && blankBefore && inFront)) Accept(c);
  } else if (c == '.') {
    if (decimals_ > 0 && calculator_) {
      // The cursor is on the last integer position here, so two steps pass the point: in "##.##"
      // it goes from 2 to 4, the first decimal.
      p_ += 2;
      calculator_ = false;
    }
  } else if (c == ' ') {
    calculator_ = false;
    Delete();
  }
}

// In calculator mode the integer positions shift left and c enters at the last one: with three
// digits "  1" and a 2 give " 12", and a 3 then gives "123". Position 1 is now filled, so the mode
// ends and the cursor moves to 4, which ends a field without decimals.
void NumberFieldModel::Accept(char c) {
  if (!calculator_) {
    SetAt(p_, c);
    ++p_;
    return;
  }
  for (int i = 1; i < digits_; ++i) SetAt(i, At(i + 1));
  SetAt(digits_, c);
  if (At(1) != ' ') {
    calculator_ = false;
    ++p_;
  }
}

// Serves both the Left key and Backspace, so Backspace moves without erasing. A minus sign stops
// the cursor, and the decimal point is stepped over.
void NumberFieldModel::Left() {
  calculator_ = false;
  if (At(p_) == '-') return;
  if (p_ > 1) {
    --p_;
    if (At(p_) == '.') --p_;
  }
}

// Blanks only from the left, so no gap opens inside the number: " 12" with the cursor on 2 becomes
// "  2", but with the cursor on 3 nothing happens.
void NumberFieldModel::Delete() {
  if (p_ == 1 || At(p_ - 1) == ' ') {
    SetAt(p_, ' ');
    ++p_;
  }
}

double NumberFieldModel::Finish() {
  double value = NumberPictureValue(shown_);
  // A value too large for the picture shows an overflow mark; left as it
  // is, the field keeps the value instead of reading the mark as 0.
  if (shown_.find('%') != std::string::npos) value = formatted_;
  if (value == 0) {
    shown_.assign(shown_.size(), ' ');
    shown_[0] = '0';
  }
  state_.TypingState = kStartNew;
  return value;
}

// The edited number is stored in value whatever the exit, Escape included; a caller that wants to
// drop it must look at the returned FieldExit.
FieldExit EditNumberField(EditContext& ctx, double& value, const NumberFieldOptions& options) {
  Dos& dos = ctx.dos;
  const int row = dos.CursorRow();
  const int column = options.column;
  NumberFieldModel model(value, options.digits, options.decimals, ctx.state);

  auto draw = [&] {
    dos.PrintAt(model.Shown(), row, column, options.colour);
    dos.Locate(row, column + model.Cursor() - 1);
  };
  draw();
  SetOverwriteCursor(ctx);
  dos.ShowCursor(true);

  std::optional<AcceptInput> mouse;
  if (options.mouse) mouse.emplace(dos, AcceptInput::kMouse);
  for (;;) {
    model.BeginPass();
    ShowKeyStatus(ctx);
    if (model.WantsEnd()) break;
    model.SkipDecimalPoint();
    draw();
    int key = dos.ReadKeyNoWait();
    ShowClock(ctx);
    if (key::IsMouse(key)) {
      key = FieldKeyOfMouse(ctx.state, key, row, column, static_cast<int>(model.Shown().size()));
    }
    // Without a key the loop goes round again, which keeps the clock and the indicators current
    // while nobody types.
    if (key == 0) continue;
    if (model.Apply(key) == NumberFieldAction::kShowHelp && ctx.hooks.showHelp) ctx.hooks.showHelp();
    draw();
  }

  value = model.Finish();
  dos.ShowCursor(false);
  dos.Locate(row, column);
  dos.PrintAtCursor(model.Shown(), ctx.colours.valueColour);
  return model.Exit();
}

}  // namespace lumora
