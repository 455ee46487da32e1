/*
 * Runs the key loops in which one field of a user record is edited, and builds the style that lets
 * a field chain use them. A key goes from WaitKey to the field's model. UserCommandOf first checks
 * whether it is a command that ends the field, and other keys go on to the shared text or number
 * model. The loops redraw until the model wants to end, then write the value back and return how
 * the field was left. The command itself travels in the shared FieldEditState, so a caller reads
 * ExitCommand after the return.
 */
#include "maint/user_field_editors.h"

#include "common/number_picture.h"
#include "common/text.h"
#include "platform/keys.h"
#include "maint/maint_commands.h"

namespace lumora {
// Only the text editor wraps at the ends of the file. On the last record its PgDn gives kTop,
// while a number field passes textEditor false and gets kPageDown there, leaving that end to the
// caller.
std::optional<Command> UserCommandOf(int key, bool textEditor, RecordPlace place) {
  switch (key) {
    case key::kPgDn:
      return textEditor && place.last ? Command::kTop : Command::kPageDown;
    case key::kPgUp:
      return textEditor && place.first ? Command::kBottom : Command::kPageUp;
    case key::kCtrlPgDn: return maint_command::kForward20;
    case key::kCtrlPgUp: return maint_command::kBack20;
    case key::kAltT: return Command::kTop;
    case key::kAltB: return Command::kBottom;
    case key::kAltL: return Command::kRepeat;
    case key::kAltD: return Command::kDelete;
    case key::kAltA: return Command::kAdd;
    case key::kAltS: return Command::kSearch;
    case key::kAltM: return maint_command::kMap;
    default: return std::nullopt;
  }
}

// Map mode forces upper case in the inner model as well, whatever the caller set in upperCase.
UserTextFieldModel::UserTextFieldModel(std::string_view entry, UserTextOptions options,
                                       FieldEditState& state)
    : options_(options), state_(state),
      model_(entry, {.width = options.width, .upperCase = options.upperCase || options.mapMode},
             state) {}

// Both parts are needed: commandEnd_ makes WantsEnd() true and Exit() return kLeave, and
// ExitCommand tells the caller why.
void UserTextFieldModel::EndWithCommand(Command command) {
  state_.ExitCommand = command;
  commandEnd_ = true;
}

UserFieldAction UserTextFieldModel::Apply(int key) {
  // Once the field has ended, further keys are dropped, so they cannot change the text or replace
  // the command.
  if (WantsEnd()) return UserFieldAction::kNone;
  if (const auto command = UserCommandOf(key, true, options_.place)) {
    EndWithCommand(*command);
    return UserFieldAction::kNone;
  }
  if (key == key::kF1) return UserFieldAction::kShowHelp;
  if (options_.mapMode) {
    if (key == key::kLeft || key == key::kRight) {
      EndWithCommand(maint_command::kSwitchCell);
      return UserFieldAction::kNone;
    }
    // In a map cell 'b' (98) reaches the model as 'X', while a blank (32) and lower codes pass
    // unchanged.
    if (key > 32) key = 'X';
  }
  model_.Apply(key);  // no refusals: neither digits-only nor yes/no
  return UserFieldAction::kNone;
}

UserNumberFieldModel::UserNumberFieldModel(double value, int digits, FieldEditState& state)
    : state_(state), model_(value, digits, 0, state) {
  // Esc leaves with an empty command, also when the field is re-opened
  // after a refused value that was left with one (the level, the calls).
  state_.ExitCommand = Command::kNone;
}

// The empty place is enough here, because UserCommandOf looks at it only for the text editor.
UserFieldAction UserNumberFieldModel::Apply(int key) {
  if (WantsEnd()) return UserFieldAction::kNone;
  if (const auto command = UserCommandOf(key, false, {})) {
    state_.ExitCommand = *command;
    commandEnd_ = true;
    return UserFieldAction::kNone;
  }
  return model_.Apply(key) == NumberFieldAction::kShowHelp ? UserFieldAction::kShowHelp
                                                           : UserFieldAction::kNone;
}

// The value is replaced on every exit, Esc included, so a caller that wants to undo must keep its
// own copy.
FieldExit EditUserTextField(EditContext& ctx, const UserFieldPlace& place, const UserTextOptions& options,
                      std::string& value) {
  Dos& dos = ctx.dos;
  const int width = options.width < 1 ? 1 : options.width;
  UserTextOptions own = options;
  own.width = width;
  // A value longer than the field is cut to it, so it can still be edited.
  const std::string entry = value.size() > static_cast<std::size_t>(width)
                                ? value.substr(0, static_cast<std::size_t>(width))
                                : value;
  UserTextFieldModel model(entry, own, ctx.state);
  // The model counts the cursor from 1, hence the minus one: cursor 1 in a field at column 19
  // stands on column 19.
  auto draw = [&] {
    dos.PrintAt(model.PaddedText(), place.row, place.column, place.editColour);
    dos.Locate(place.row, place.column + model.Cursor() - 1);
    if (model.InsertMode()) SetInsertCursor(ctx); else SetOverwriteCursor(ctx);
    dos.ShowCursor(true);
  };
  draw();
  const AcceptInput mouse(dos, AcceptInput::kMouse);
  while (!model.WantsEnd()) {
    int key = dos.WaitKey();
    // A click on another field ends this one as Enter does.
    if (key::IsMouse(key) && (key = FieldKeyOfMouse(ctx.state, key, place.row, place.column, width)) == 0) {
      continue;
    }
    ctx.state.LastKey = key;
    if (model.Apply(key) == UserFieldAction::kShowHelp && ctx.hooks.showHelp) ctx.hooks.showHelp();
    draw();
  }
  // Text() drops the trailing blanks, so the value is padded again below to cover the whole field
  // in its resting colour.
  value = model.Text();
  SetOverwriteCursor(ctx);
  dos.ShowCursor(false);
  dos.PrintAt(PaddedAtLeast(value, width), place.row, place.column, place.valueColour);
  dos.Locate(place.row, place.column);
  ctx.state.TypingState = 0;
  return model.Exit();
}

FieldExit EditUserNumberField(EditContext& ctx, const UserFieldPlace& place, int digits, double& value) {
  Dos& dos = ctx.dos;
  UserNumberFieldModel model(value, digits, ctx.state);
  auto draw = [&] {
    dos.PrintAt(model.Shown(), place.row, place.column, place.editColour);
    dos.Locate(place.row, place.column + model.Cursor() - 1);
  };
  SetOverwriteCursor(ctx);
  dos.ShowCursor(true);
  const AcceptInput mouse(dos, AcceptInput::kMouse);
  for (;;) {
    // Each turn begins a pass before asking WantsEnd(), also after an ignored click, so a field
    // that is finished by then ends without waiting for another key.
    model.BeginPass();
    if (model.WantsEnd()) break;
    // The cursor never rests on a decimal point: there is none here.
    draw();
    int key = dos.WaitKey();
    if (key::IsMouse(key)) {
      key = FieldKeyOfMouse(ctx.state, key, place.row, place.column, static_cast<int>(model.Shown().size()));
      if (key == 0) continue;
    }
    if (model.Apply(key) == UserFieldAction::kShowHelp && ctx.hooks.showHelp) ctx.hooks.showHelp();
  }
  // Finish() supplies the value before Shown() is drawn for the last time, so the screen gets the
  // model's final state.
  value = model.Finish();
  dos.ShowCursor(false);
  dos.PrintAt(model.Shown(), place.row, place.column, place.valueColour);
  dos.Locate(place.row, place.column);
  return model.Exit();
}

// The colours are captured by value and `place` is moved into the edit function, so the style does
// not depend on the caller's locals.
FieldEditor UserFieldStyle(UserFieldColours colours, std::function<RecordPlace()> place,
                           bool mapCells) {
  auto valueColour = [colours](const FieldRow& field) {
    return field.kind == FieldKind::kNumber ? colours.number : colours.text;
  };
  FieldEditor style;
  style.edit = [colours, valueColour, place = std::move(place), mapCells](
                   EditContext& ctx, const FieldRow& field, FieldValue& value) {
    const UserFieldPlace at{field.row, field.column, colours.edit, valueColour(field)};
    if (field.kind == FieldKind::kNumber) {
      return EditUserNumberField(ctx, at, field.digits, value.number);
    }
    // place() is asked at each edit, not once when the style is built, so PgDn and PgUp follow the
    // record then on screen.
    const UserTextOptions options{field.width, field.upperCase, mapCells,
                                  place ? place() : RecordPlace{}};
    return EditUserTextField(ctx, at, options, value.text);
  };
  style.draw = [valueColour](EditContext& ctx, const FieldRow& field) {
    std::string text;
    // A row's own show() wins over the loaded value, for numbers too.
    if (field.show) {
      text = field.show();
    } else if (field.kind == FieldKind::kNumber) {
      text = FormatNumberPicture(field.digits, 0, field.load().number);
    } else {
      text = field.load().text;
    }
    if (field.kind != FieldKind::kNumber) {
      // Cutting and then padding gives exactly field.width positions: "ABC" in a width of 8 is
      // followed by five blanks, which wipe a longer text drawn there before.
      text = Padded(text.substr(0, static_cast<std::size_t>(field.width)), field.width);
    }
    ctx.dos.PrintAt(text, field.row, field.column, valueColour(field));
  };
  return style;
}

}  // namespace lumora
