#include "maint/editor_definitions.h"

#include <optional>

#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/services.h"
#include "ui/edit_context.h"
#include "maint/help_topics.h"
#include "maint/maint_host.h"
#include "ui/field_chain.h"
#include "maint/user_field_editors.h"
#include "platform/command_line.h"

namespace lumora {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         UpperCaseAscii(text.substr(text.size() - ending.size())) == UpperCaseAscii(ending);
}

// The last component of a DOS or host path ("C:ED" gives "ED").
std::string_view LastComponent(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/:");
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

// ".EXE" or ".COM" (as the found file spells it) when the program was found
// as the typed name plus that extension; empty otherwise.
std::string AddedExtension(std::string_view typed, std::string_view hostPath) {
  const std::string_view typedName = LastComponent(typed);
  const std::string_view foundName = LastComponent(hostPath);
  if (foundName.size() != typedName.size() + 4) return {};
  const std::string_view extension = foundName.substr(typedName.size());
  if (UpperCaseAscii(foundName.substr(0, typedName.size())) != UpperCaseAscii(typedName)) return {};
  if (!EndsWithIgnoringCase(extension, ".EXE") && !EndsWithIgnoringCase(extension, ".COM")) {
    return {};
  }
  return std::string(extension);
}

}  // namespace

std::string ValidateEditorCommand(Dos& dos, std::string_view typed) {
  std::string_view line = typed;
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
  const std::vector<std::string> words = SplitCommandLine(line);
  if (words.empty() || words.front().empty()) return {};
  const std::string& program = words.front();
  // The program as written (quotes included) and the rest of the line, which
  // is kept exactly as typed.
  const std::size_t end = FirstWordEnd(line);
  std::string written(line.substr(0, end));
  const std::string_view rest = line.substr(end);

  const Drives& drives = dos.GetDrives();
  const std::optional<LocatedProgram> found = LocateProgram(drives, program);
  dos.ClearError();
  if (!found) {
    if (EndsWithIgnoringCase(program, ".COM") || EndsWithIgnoringCase(program, ".EXE")) {
      return std::string(line);
    }
    return {};
  }
  // A quote left open runs to the end of the line, so the extension goes
  // into the word wherever its end is written.
  written += AddedExtension(program, found->hostPath);
  if (found->place == ProgramPlace::kDosDirectory) {
    const std::string upper = UpperCaseAscii(written);
    const std::vector<std::string> upperWords = SplitCommandLine(upper);
    const std::optional<LocatedProgram> again =
        upperWords.empty() ? std::nullopt : LocateProgram(drives, upperWords.front());
    if (again && again->hostPath == found->hostPath) written = upper;
  }
  return written + std::string(rest);
}

void DefineEditors(MaintHost& app) {
  Dos& dos = app.GetDos();
  LmrasmState& state = app.State();
  ScreenColours colours = ScreenColours::For(state.Monochrome);
  FieldEditState fieldState;
  EditContext ctx{dos, colours, fieldState, {}};
  ctx.hooks.showHelp = [&app, &fieldState] { app.ShowHelpTopic(fieldState.HelpTopic); };
  // Colours set directly, as the prompts always had them; the field keeps
  // the highlight when it is left.
  const std::uint8_t prompt = Dos::MakeColour(14, 1);
  dos.PrintAt("Press F1 for Help", 23, 32, state.HighlightAttr);
  const std::string_view prompts[] = {"Path/Name of Text Editor: ", "Path/Name of Graphics Editor: "};
  std::string* commands[] = {&state.TextEditorCommand, &state.GraphicsEditorCommand};
  FieldChain chain(ctx,
                   {TextField(18, 31, lmrasm_topic::kTextEditor, kEditorFieldWidth, state.TextEditorCommand),
                    TextField(20, 34, lmrasm_topic::kGraphicsEditor, kEditorFieldWidth,
                              state.GraphicsEditorCommand)},
                   UserFieldStyle({state.HighlightAttr, state.HighlightAttr, state.HighlightAttr}));
  // Each line is edited, then checked, in turn; a click on the other line
  // ends this one and goes there, and the lines after it follow again.
  // Typed letters keep their case: a line may name a host program ("vim")
  // and carry arguments, which upper-casing would break. The check
  // upper-cases what is safe to.
  for (int index = 0; index < chain.Size();) {
    const FieldRow& field = chain.Field(index);
    dos.PrintAt(prompts[index], field.row, 5, prompt);
    std::string& command = *commands[index];
    FieldValue value{command, 0};
    chain.EditOnce(field, value);
    command = ValidateEditorCommand(dos, value.text);
    const int clicked = chain.ClickedField();
    index = clicked >= 0 ? clicked : index + 1;
  }

  // Written complete beside the old file and renamed over it, so a full
  // disk leaves the old definitions whole instead of a truncated file.
  const std::string name = EditorDefinitionsFileName(state.MainDir);
  const std::string temp = name.substr(0, name.size() - 3) + "$$$";
  const std::string lines = state.TextEditorCommand + "\r\n" + state.GraphicsEditorCommand + "\r\n";
  // A first LMRASM.CFG belongs to the board as SRCONFIG does.
  if (!WriteWholeFile(dos, temp, lines) || !ReplaceFile(dos, temp, name, state.HomeDir + "\\srconfig")) {
    app.WarningTune();
    dos.PrintAt("Unable to write " + name.substr(0, 50) + ": the editors were not saved!", 22, 5,
                app.ColourAttr(15, 4));
    app.SetColour(11, 1);
    dos.Locate(23, 1);
    app.WaitKey();
  }
  dos.ClearError();
}

}  // namespace lumora
