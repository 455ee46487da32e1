#pragma once
// Menu item 5: the sysop's text and graphics editors, kept as the two lines
// of MainDir + "\LMRASM.CFG" (text editor first, each line ended by CR LF).
// The configuration utility only reads the file, to start the editors from
// its file-name fields.
#include <string>
#include <string_view>

#include "common/editor_commands.h"

namespace lumora {

class Dos;
class MaintHost;

inline constexpr int kEditorFieldWidth = 35;

// The editor line as stored. A line is a command line: the program, then
// arguments (split as the configuration utility splits it when it starts
// the editor). Only the program is checked, with the same lookup the
// configuration utility uses:
//   - the line is trimmed of blanks at both ends;
//   - a program that is found is kept; when it was found as the typed name
//     plus ".EXE" or ".COM", that extension is added to it;
//   - a program that is not found is kept only when it ends in ".COM" or
//     ".EXE"; otherwise the whole line becomes empty;
//   - a program found as a DOS file (a DOS path in its directory, or a bare
//     name in the current directory, MainDir) is upper-cased, as DOS names
//     are kept, when the upper-cased name finds the same file. A host path
//     or a program found beside this one or on PATH ("vim"), and every
//     argument, keep their spelling, since host names depend on case.
std::string ValidateEditorCommand(Dos& dos, std::string_view typed);

// Edits both lines over the main menu screen, then writes LMRASM.CFG afresh.
void DefineEditors(MaintHost& app);

}  // namespace lumora
