#pragma once
// Menu item 5: the sysop's text and graphics editors, kept as the two lines
// of MainDir + "\LMRASM.CFG" (text editor first, each line ended by CR LF).
// The configuration utility only reads the file, to start the editors from
// its file-name fields.
#include <string>
#include <string_view>

namespace lumora {

class Dos;
class LmrasmApp;

inline constexpr int kTextEditorHelpTopic = 23;
inline constexpr int kGraphicsEditorHelpTopic = 24;

std::string EditorDefinitionsFileName(std::string_view mainDir);

// The path as stored: trailing blanks trimmed; a name ending in ".COM" or
// ".EXE" as typed; otherwise name + ".EXE" when that file exists, else
// name + ".COM" when that exists, else empty. Relative names are looked up
// in the current directory (MainDir).
std::string ValidateEditorPath(Dos& dos, std::string_view typed);

// Edits both paths over the main menu screen, then writes LMRASM.CFG afresh.
void DefineEditors(LmrasmApp& app);

}  // namespace lumora
