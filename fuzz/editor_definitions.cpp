// LMRASM.CFG: any file reads as two editor lines the way both programs read
// it, each line splits into words, and the check lmrasm's item 5 makes of a
// line keeps a line that passes it unchanged when checked again.
#include <cstdlib>

#include "common/dos_file.h"
#include "fuzz/fuzz_target.h"
#include "maint/editor_definitions.h"
#include "platform/command_line.h"

LUMORA_FUZZ_TARGET(editor_definitions) {
  using namespace lumora;
  fuzz::FuzzBoard& board = fuzz::FuzzBoard::Get();
  // Bare names are looked for on PATH too: a PATH inside the board keeps
  // each input from reading the host's program directories.
  static const bool pathSet = ::setenv("PATH", (board.Root() / "BIN").c_str(), 1) == 0;
  (void)pathSet;
  board.Reset();
  board.WriteFile("BBS/LMRASM.CFG", fuzz::AsText(data, size));
  board.WriteFile("BBS/ED.EXE", "");
  Dos& dos = board.GetDos();
  dos.GetDrives().ChangeDir("C:\\BBS");
  DosFile file;
  FUZZ_CHECK(file.Open(dos, EditorDefinitionsFileName("C:\\BBS"), OpenMode::kRead), "");
  std::string lines[2];
  for (std::string& line : lines) {
    if (!file.ReadLine(line)) line.clear();
    FUZZ_CHECK(line.find('\n') == std::string::npos, "a line holds no line end");
  }
  file.Close();
  for (const std::string& line : lines) {
    (void)SplitCommandLine(line);
    const std::string checked = ValidateEditorCommand(dos, line.substr(0, 200));
    FUZZ_CHECK(ValidateEditorCommand(dos, checked) == checked, checked);
  }
  return 0;
}
