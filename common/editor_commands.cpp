/*
 * Finds the editor definitions file and takes its lines in order, so the sequence of the two
 * ReadLine calls decides which editor is which.
 */
#include "common/editor_commands.h"

#include "common/dos_file.h"
#include "common/services.h"

namespace lumora {

std::string EditorDefinitionsFileName(std::string_view mainDir) {
  return std::string(mainDir) + "\\LMRASM.CFG";
}

EditorCommands ReadEditorCommands(Dos& dos, std::string_view mainDir) {
  EditorCommands commands;
  const std::string name = EditorDefinitionsFileName(mainDir);
  if (dos.FileExists(name) == 0) return commands;
  DosFile file;
  if (!file.Open(dos, name, OpenMode::kRead)) return commands;
  // Clearing gives an empty command whatever a failed ReadLine left behind.
  if (!file.ReadLine(commands.text)) commands.text.clear();
  if (!file.ReadLine(commands.graphics)) commands.graphics.clear();
  return commands;
}

}  // namespace lumora
