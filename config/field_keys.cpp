#include "config/field_keys.h"

#include "common/dos_path.h"
#include "platform/keys.h"

namespace lumora {
namespace {

constexpr int kExtendedNine = -9;
// Black on light grey: the file prompts on row 24.
constexpr std::uint8_t kPromptColour = 0x70;

}  // namespace

std::string ConfigFieldKeys::ExternalFileName(const TextFieldModel& model, int key) {
  std::string name = TrimRight(model.PaddedText());
  if (key == key::kF3 && !name.empty()) name += "G.";
  return name;
}

bool ConfigFieldKeys::Take(EditContext& ctx, TextFieldModel& model, int key) {
  switch (key) {
    case key::kCtrlPgDn:
    case key::kCtrlPgUp:
    case key::kAltI:
    case key::kCtrlHome:
    case kExtendedNine:
      model.EndWithCommand(Command::kNone);
      return true;
    case key::kF7:
      if (options_.copySlot != kNoCopySlot) {
        run_.copySlots[static_cast<std::size_t>(options_.copySlot)] = model.EntryText();
        CopySlotToField(model);
      }
      return true;
    case key::kF8:
      CopySlotToField(model);
      return true;
    case key::kF2:
    case key::kF3:
      FunctionKey23(ctx, model, key);
      return true;
    default:
      return false;
  }
}

void ConfigFieldKeys::CopySlotToField(TextFieldModel& model) {
  if (options_.copySlot == kNoCopySlot) return;
  const std::string& copied = run_.copySlots[static_cast<std::size_t>(options_.copySlot)];
  // An empty slot leaves the field as it is: taking it would empty the value
  // while the screen still shows the old text.
  if (copied.empty()) return;
  model.ReplaceText(copied);
  model.End(FieldExit::kNext);
}

void ConfigFieldKeys::FunctionKey23(EditContext& ctx, TextFieldModel& model, int key) {
  const bool listCell = model.Options().listCell;
  if (key == key::kF3 && options_.fileEdit == FileEdit::kTextFile) return;
  if (options_.fileEdit != FileEdit::kNone) {
    if (run_.hooks.editWithExternalEditor)
      run_.hooks.editWithExternalEditor(key, ExternalFileName(model, key));
    return;
  }
  if (key == key::kF2) {
    if (listCell) {
      // The directory-list editor moves between its views with F2; the
      // other list editors take no F2 in their cells.
      if (options_.f2EndsCell) model.End(FieldExit::kNext);
      return;
    }
    const std::string name = TrimRight(model.PaddedText());
    if (options_.list != ListKind::kNone && !name.empty()) {
      RunListEditor(ctx, name);
      return;
    }
  }
  if (listCell) model.End(model.Exit());
}

void ConfigFieldKeys::RunListEditor(EditContext& ctx, const std::string& file) {
  Dos& dos = ctx.dos;
  FieldEditState& state = ctx.state;
  const CursorState cursor = dos.GetCursor();
  ScreenArea saved;
  dos.SaveScreenArea(1, 1, 25, 80, saved);
  // The list editor sets the help topic of each of its cells; the field goes
  // on afterwards with its own (for F1 and its copy slot).
  const int helpTopic = state.HelpTopic;
  if (run_.hooks.editListFile) run_.hooks.editListFile(options_.list, file);
  state.HelpTopic = helpTopic;
  dos.RestoreScreenArea(1, 1, 25, 80, saved);
  dos.SetCursor(cursor);
  dos.DiscardKeys();
}

int ConfigFieldKeys::Refusal(const EditContext& ctx, const TextFieldModel& model) const {
  if (!options_.baseNameRule) return 0;
  const std::string text = TrimRight(model.PaddedText());
  if (text.find('.') != std::string::npos) return kBaseNameHelpTopic;
  const std::size_t nameLength = FileNamePart(text).size();
  return nameLength > 8 ? ctx.state.HelpTopic : 0;
}

void ConfigFieldKeys::Ended(EditContext& ctx) {
  // A file field's prompt on row 24 ends with the field.
  if (options_.fileEdit != FileEdit::kNone) ctx.dos.ClearBox(24, 4, 24, 77, ctx.colours.screenColour);
}

std::unique_ptr<TextFieldKeys> KeysFor(EditContext& ctx, FieldKeyOptions options) {
  const auto* keys = dynamic_cast<const ConfigFieldKeys*>(ctx.keys);
  if (keys == nullptr) return nullptr;
  return keys->With(options);
}

std::function<std::unique_ptr<TextFieldKeys>(EditContext&)> WithKeys(FieldKeyOptions options) {
  return [options](EditContext& ctx) { return KeysFor(ctx, options); };
}

void ShowEditFilePrompt(EditContext& ctx, std::string path) {
  const std::string prompt = " F2 to Edit " + FileNamePart(path) + " File ";
  const int column = (80 - static_cast<int>(prompt.size())) / 2;
  ctx.dos.PrintAt(prompt, 24, column < 1 ? 1 : column, kPromptColour);
}

void ShowDisplayFilePrompt(EditContext& ctx) {
  ctx.dos.PrintAt(" F2 to Edit Ascii text File or F3 to Edit Graphics File ", 24, 12, kPromptColour);
}

}  // namespace lumora
