#pragma once
// The field editors of the user editor and the conference registration map.
//
// They edit like the configuration utility's text and number editors (the
// same key models do the work: Home, End, Left, Right, Ins, Del, Ctrl-Left,
// Ctrl-Right, Ctrl-End, Backspace, upper-casing, Alt-C, Alt-R, calculator
// typing), but their command keys move through the user file instead of the
// configuration screens, and they have no clock and no key status line. The
// function keys other than F1 do nothing. F1 shows the help topic of the field.
//
// Every editor ends with FieldExit::kNext, kPrevious or kLeave (leave the
// field; FieldEditState::ExitCommand holds the command, kNone for Esc). The
// edited value stays whatever the exit. The commands: PgDn kPageDown, PgUp
// kPageUp, Ctrl-PgDn kForward20, Ctrl-PgUp kBack20, Alt-T kTop, Alt-B
// kBottom, Alt-L kRepeat, Alt-D kDelete, Alt-A kAdd, Alt-S kSearch, Alt-M
// kMap; Left or Right in a registration map cell kSwitchCell.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/edit_context.h"
#include "ui/field_chain.h"
#include "ui/number_field_editor.h"
#include "ui/text_field_editor.h"

namespace lumora {

// Where the record on screen lies in the file: the text editor's PgDn on the
// last record says kTop and its PgUp on record 1 says kBottom.
struct RecordPlace {
  bool first = false;
  bool last = false;
};

// The command a key gives in a field, or nullopt when the key is no command
// key. `textEditor` selects the text editor's PgDn/PgUp at the ends of the
// file.
std::optional<Command> UserCommandOf(int key, bool textEditor, RecordPlace place);

struct UserTextOptions {
  int width = 1;
  bool upperCase = false;
  // A cell of the registration map: any printable key but a blank becomes
  // "X", and Left and Right switch cells.
  bool mapMode = false;
  RecordPlace place;
};

enum class UserFieldAction { kNone, kShowHelp };

class UserTextFieldModel {
 public:
  UserTextFieldModel(std::string_view entry, UserTextOptions options, FieldEditState& state);

  UserFieldAction Apply(int key);
  bool WantsEnd() const { return commandEnd_ || model_.WantsEnd(); }
  FieldExit Exit() const { return commandEnd_ ? FieldExit::kLeave : model_.Exit(); }
  // The text typed so far, without trailing blanks; backslashes stay as
  // typed (no path rules here).
  std::string Text() const { return model_.TrimmedText(); }
  const std::string& PaddedText() const { return model_.PaddedText(); }
  int Cursor() const { return model_.Cursor(); }
  bool InsertMode() const { return model_.InsertMode(); }

 private:
  void EndWithCommand(Command command);

  UserTextOptions options_;
  FieldEditState& state_;
  TextFieldModel model_;
  bool commandEnd_ = false;
};

class UserNumberFieldModel {
 public:
  UserNumberFieldModel(double value, int digits, FieldEditState& state);

  void BeginPass() { model_.BeginPass(); }
  UserFieldAction Apply(int key);
  bool WantsEnd() const { return commandEnd_ || model_.WantsEnd(); }
  FieldExit Exit() const { return commandEnd_ ? FieldExit::kLeave : model_.Exit(); }
  double Finish() { return model_.Finish(); }
  const std::string& Shown() const { return model_.Shown(); }
  int Cursor() const { return model_.Cursor(); }

 private:
  FieldEditState& state_;
  NumberFieldModel model_;
  bool commandEnd_ = false;
};

// Where a field is and how it looks: edited in `editColour`, drawn in
// `valueColour` when it ends.
struct UserFieldPlace {
  int row = 1;
  int column = 1;
  std::uint8_t editColour = 0x4f;
  std::uint8_t valueColour = 0x1b;
};

// Edits a text at the place; returns how it was left. The value comes back
// without trailing blanks.
FieldExit EditUserTextField(EditContext& ctx, const UserFieldPlace& place, const UserTextOptions& options,
                      std::string& value);

// Edits a whole number in `digits` positions; returns how it was left. Range
// checks are the caller's.
FieldExit EditUserNumberField(EditContext& ctx, const UserFieldPlace& place, int digits, double& value);

// The colours of the maintenance utility's fields: edited in `edit`, drawn
// in `text` (text fields) or `number` (number fields).
struct UserFieldColours {
  std::uint8_t edit = 0x4f;
  std::uint8_t text = 0x1b;
  std::uint8_t number = 0x1a;
};

// How a field chain edits and draws the maintenance utility's fields: text
// rows with EditUserTextField (as registration map cells when `mapCells`),
// number rows with EditUserNumberField in their digits; values drawn padded
// to the width (texts) or as a number picture, show() when a row has one.
// `place` tells the text editor where the record on screen lies.
FieldEditor UserFieldStyle(UserFieldColours colours, std::function<RecordPlace()> place = {},
                           bool mapCells = false);

}  // namespace lumora
