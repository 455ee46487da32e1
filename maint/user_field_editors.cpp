#include "maint/user_field_editors.h"

#include "common/text.h"
#include "platform/keys.h"

namespace lumora {
namespace {

constexpr int kExtendedNine = -9;

// Keys of the configuration utility's text editor that mean nothing here:
// its empty-command keys, the external editors and the copy slots.
bool IsForeignTextKey(int key) {
  switch (key) {
    case key::kAltI:
    case key::kCtrlHome:
    case kExtendedNine:
    case key::kF2:
    case key::kF3:
    case key::kF7:
    case key::kF8:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string_view> UserCommandOf(int key, bool textEditor, RecordPlace place) {
  switch (key) {
    case key::kPgDn:
      return textEditor && place.last ? user_command::kTop : user_command::kNext;
    case key::kPgUp:
      return textEditor && place.first ? user_command::kBottom : user_command::kPrevious;
    case key::kCtrlPgDn: return user_command::kForward20;
    case key::kCtrlPgUp: return user_command::kBack20;
    case key::kAltT: return user_command::kTop;
    case key::kAltB: return user_command::kBottom;
    case key::kAltL: return user_command::kRepeat;
    case key::kAltD: return user_command::kDelete;
    case key::kAltA: return user_command::kAdd;
    case key::kAltS: return user_command::kSearch;
    case key::kAltM: return user_command::kMap;
    default: return std::nullopt;
  }
}

UserTextFieldModel::UserTextFieldModel(std::string_view entry, UserTextOptions options,
                                       FieldEditState& state)
    : options_(options), state_(state),
      model_(entry, TextFieldOptions{options.width, false, false, options.upperCase || options.mapMode},
             state) {}

void UserTextFieldModel::EndWithCommand(std::string_view command) {
  state_.ExitCommand = std::string(command);
  commandEnd_ = true;
}

UserFieldAction UserTextFieldModel::Apply(int key) {
  if (WantsEnd()) return UserFieldAction::kNone;
  if (const auto command = UserCommandOf(key, true, options_.place)) {
    EndWithCommand(*command);
    return UserFieldAction::kNone;
  }
  if (key == key::kF1) return UserFieldAction::kShowHelp;
  if (IsForeignTextKey(key)) return UserFieldAction::kNone;
  if (options_.mapMode) {
    if (key == key::kLeft || key == key::kRight) {
      EndWithCommand(user_command::kSwitchCell);
      return UserFieldAction::kNone;
    }
    if (key > 32) key = 'X';
  }
  model_.Apply(key);  // no refusals: neither digits-only nor yes/no
  return UserFieldAction::kNone;
}

UserNumberFieldModel::UserNumberFieldModel(double value, int digits, FieldEditState& state)
    : state_(state), model_(value, digits, 0, state) {
  // Esc leaves with an empty command, also when the field is re-opened
  // after a refused value that was left with one (the level, the calls).
  state_.ExitCommand.clear();
}

UserFieldAction UserNumberFieldModel::Apply(int key) {
  if (WantsEnd()) return UserFieldAction::kNone;
  if (const auto command = UserCommandOf(key, false, {})) {
    state_.ExitCommand = std::string(*command);
    commandEnd_ = true;
    return UserFieldAction::kNone;
  }
  return model_.Apply(key) == NumberFieldAction::kShowHelp ? UserFieldAction::kShowHelp
                                                           : UserFieldAction::kNone;
}

int EditUserTextField(EditContext& ctx, const UserFieldPlace& place, const UserTextOptions& options,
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
  auto draw = [&] {
    dos.PrintAt(model.PaddedText(), place.row, place.column, place.editColour);
    dos.Locate(place.row, place.column + model.Cursor() - 1);
    if (model.InsertMode()) SetInsertCursor(ctx); else SetOverwriteCursor(ctx);
    dos.ShowCursor(true);
  };
  draw();
  while (!model.WantsEnd()) {
    const int key = dos.ReadKeyNoWait();
    if (key == 0) continue;
    ctx.state.LastKey = key;
    if (model.Apply(key) == UserFieldAction::kShowHelp && ctx.hooks.showHelp) ctx.hooks.showHelp();
    draw();
  }
  value = model.Text();
  SetOverwriteCursor(ctx);
  dos.ShowCursor(false);
  dos.PrintAt(PaddedAtLeast(value, width), place.row, place.column, place.valueColour);
  dos.Locate(place.row, place.column);
  ctx.state.TypingState = 0;
  return model.ExitCode();
}

int EditUserNumberField(EditContext& ctx, const UserFieldPlace& place, int digits, double& value) {
  Dos& dos = ctx.dos;
  UserNumberFieldModel model(value, digits, ctx.state);
  auto draw = [&] {
    dos.PrintAt(model.Shown(), place.row, place.column, place.editColour);
    dos.Locate(place.row, place.column + model.Cursor() - 1);
  };
  SetOverwriteCursor(ctx);
  dos.ShowCursor(true);
  for (;;) {
    model.BeginPass();
    if (model.WantsEnd()) break;
    // The cursor never rests on a decimal point: there is none here.
    draw();
    const int key = dos.ReadKeyNoWait();
    if (key == 0) continue;
    if (model.Apply(key) == UserFieldAction::kShowHelp && ctx.hooks.showHelp) ctx.hooks.showHelp();
  }
  value = model.Finish();
  dos.ShowCursor(false);
  dos.PrintAt(model.Shown(), place.row, place.column, place.valueColour);
  dos.Locate(place.row, place.column);
  return model.ExitCode();
}

}  // namespace lumora
