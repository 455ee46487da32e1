#include "maint/editor_definitions.h"

#include "common/dos_file.h"
#include "common/services.h"
#include "maint/lmrasm_app.h"
#include "maint/text_field.h"

namespace lumora {

std::string EditorDefinitionsFileName(std::string_view mainDir) {
  return std::string(mainDir) + "\\LMRASM.CFG";
}

std::string ValidateEditorPath(Dos& dos, std::string_view typed) {
  const std::string text = TrimRight(typed);
  auto endsWith = [&](std::string_view ending) {
    return text.size() >= ending.size() &&
           UpperCase(text.substr(text.size() - ending.size())) == ending;
  };
  if (endsWith(".COM") || endsWith(".EXE")) return text;
  std::string result;
  if (!text.empty()) {
    if (dos.FileExists(text + ".EXE") != 0) {
      result = text + ".EXE";
    } else if (dos.FileExists(text + ".COM") != 0) {
      result = text + ".COM";
    }
  }
  dos.ClearError();
  return result;
}

void DefineEditors(LmrasmApp& app) {
  Dos& dos = app.GetDos();
  LmrasmState& state = app.State();
  // Colours set directly, as the prompts always had them.
  const std::uint8_t prompt = Dos::MakeColour(14, 1);
  const std::uint8_t field = state.HighlightAttr;
  dos.PrintAt("Press F1 for Help", 23, 32, state.HighlightAttr);
  const MaintFieldOptions options{35, /*upperCase=*/true};

  constexpr std::string_view kTextLabel = "Path/Name of Text Editor: ";
  dos.PrintAt(kTextLabel, 18, 5, prompt);
  std::string text = state.TextEditorCommand;
  EditMaintTextField(app, text, 18, 31, options, kTextEditorHelpTopic, field);
  state.TextEditorCommand = ValidateEditorPath(dos, text);

  constexpr std::string_view kGraphicsLabel = "Path/Name of Graphics Editor: ";
  dos.PrintAt(kGraphicsLabel, 20, 5, prompt);
  std::string graphics = state.GraphicsEditorCommand;
  EditMaintTextField(app, graphics, 20, 34, options, kGraphicsEditorHelpTopic, field);
  state.GraphicsEditorCommand = ValidateEditorPath(dos, graphics);

  DosFile file;
  if (file.Open(dos, EditorDefinitionsFileName(state.MainDir), OpenMode::kCreate)) {
    file.WriteLine(state.TextEditorCommand);
    file.WriteLine(state.GraphicsEditorCommand);
    file.Close();
  }
  dos.ClearError();
}

}  // namespace lumora
