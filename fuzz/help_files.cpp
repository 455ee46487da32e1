// The help files: any index (.ndx) and text (.hlp) bytes open, every topic
// reads as whole 60-character lines, and the viewer shows any topic and
// gives the screen back as it was.
#include <algorithm>

#include "common/help_viewer.h"
#include "fuzz/fuzz_target.h"
#include "platform/keys.h"

LUMORA_FUZZ_TARGET(help_files) {
  using namespace lumora;
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 3);
  fuzz::FuzzBoard& board = fuzz::FuzzBoard::Get();
  board.Reset();
  board.WriteFile("HELP/X.NDX", parts[0]);
  board.WriteFile("HELP/X.HLP", parts[1]);
  Dos& dos = board.GetDos();
  HelpFiles files;
  files.Open(dos, "C:\\HELP\\X.NDX", "C:\\HELP\\X.HLP");
  const int topics = static_cast<int>(parts[0].size() / kHelpIndexRecordLength);
  for (int topic = -1; topic <= std::min(topics, 8) + 1; ++topic) {
    const auto record = files.Topic(topic);
    if (!record) continue;
    for (int line = 0; line < std::min(record->lineCount, 40); ++line) {
      FUZZ_CHECK(files.Line(record->firstLine + line).size() == kHelpTextRecordLength, "");
    }
  }
  // The viewer on a topic the input chooses, closed by Enter (the next page
  // of a two-page topic) and Esc.
  const int topic = parts[2].empty() ? 1 : static_cast<signed char>(parts[2][0]);
  const bool monochrome = parts[2].size() > 1 && (parts[2][1] & 1);
  const bool onePage = parts[2].size() > 1 && (parts[2][1] & 2);
  const CellScreen before = dos.Screen();
  board.Console().Keys({key::kEnter, key::kEscape, key::kEscape});
  try {
    ShowHelp(dos, files, topic, HelpWindowStyle{" Help ", monochrome, onePage});
  } catch (const HeadlessKeysExhausted&) {
    FUZZ_CHECK(false, "the viewer did not close on Esc");
  }
  for (int row = 1; row <= CellScreen::kRows; ++row) {
    for (int col = 1; col <= CellScreen::kCols; ++col) {
      FUZZ_CHECK(dos.Screen().At(row, col) == before.At(row, col), "the screen comes back");
    }
  }
  FUZZ_CHECK(dos.Screen().Cursor().row == before.Cursor().row && dos.Screen().Cursor().col == before.Cursor().col, "");
  files.Close();
  return 0;
}
