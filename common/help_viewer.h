#pragma once
// The help viewer of both programs: a framed window over the whole screen
// showing one help topic from the program's two help files, one or two pages
// long, until the sysop presses Esc. The screen and the cursor come back
// exactly as they were.
//
// Help files: the index (NAME.ndx) holds one 3-byte record per topic (topic
// n is record n, counting from 1): the record number of the topic's first
// line in the text file (int16, little-endian) and its number of lines
// (one byte), heading included. The text file (NAME.hlp) holds 60-byte
// lines of CP437 text padded with blanks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/dos_file.h"
#include "common/services.h"

namespace lumora {

inline constexpr int kHelpIndexRecordLength = 3;
inline constexpr int kHelpTextRecordLength = 60;

struct HelpIndexRecord {
  int firstLine = 0;  // record number of the heading in the text file
  int lineCount = 0;  // heading plus body lines
};

// The two help files, opened once at start-up and kept open for the run.
// A file that cannot be opened stays closed; the viewer then has nothing to
// show but still opens and closes its window.
class HelpFiles {
 public:
  // By DOS names (the index is opened shared for reading).
  void Open(Dos& dos, std::string_view indexName, std::string_view textName);
  // By host paths, for help files beside the program on the host.
  void OpenHost(Dos& dos, const std::string& indexPath, const std::string& textPath);
  // A program's help files: by the host paths when either is given, else
  // as NAME.ndx and NAME.hlp in the program's DOS directory.
  void OpenProgramHelp(Dos& dos, const std::string& programDir, std::string_view name,
                       const std::string& hostIndexPath, const std::string& hostTextPath);
  void Close();
  bool IndexOpen() const { return index_.IsOpen(); }
  bool TextOpen() const { return text_.IsOpen(); }

  // The index record of a topic; nullopt for a topic outside the index (or
  // when the index is not open).
  std::optional<HelpIndexRecord> Topic(int topic);
  // Line k of the text file, 60 characters; missing bytes read as blanks.
  std::string Line(int record);

  // The viewer's save area for the screen beneath its window.
  ScreenArea& SaveArea() { return save_; }

 private:
  DosFile index_;
  DosFile text_;
  ScreenArea save_;
};

struct HelpWindowStyle {
  // " Configuration Help " in LMCFG; written at row 4, column 30.
  std::string_view title = " Configuration Help ";
  bool monochrome = false;
  // One page only, as LMRASM shows its help: no page prompts; the body
  // lines fill rows 8 to 21 and any further lines are not shown.
  bool onePage = false;
};

// Shows the topic and returns after Esc, with the whole screen, the cursor's
// position and shape restored and the cursor visible. A topic outside the
// index, or one whose first line is 0, shows the empty window.
void ShowHelp(Dos& dos, HelpFiles& files, int topic, const HelpWindowStyle& style);

}  // namespace lumora
