#pragma once
// The sysop's text and graphics editors, kept as the first two lines of
// MainDir + "\LMRASM.CFG" (text editor first, each line ended by CR LF).
// The maintenance utility defines them; both programs start them.
#include <string>
#include <string_view>

namespace lumora {

class Dos;

struct EditorCommands {
  std::string text;
  std::string graphics;
};

std::string EditorDefinitionsFileName(std::string_view mainDir);

// Both lines of the file in the main directory. A file that is missing or
// cannot be opened gives two empty commands, a missing line an empty one.
EditorCommands ReadEditorCommands(Dos& dos, std::string_view mainDir);

}  // namespace lumora
