// The bulletin and download path lists: loading, the cells' rules and the
// bytes written, through the headless console with real files.
#include "config/bulletin_lists.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/list_editor_fixture.h"

namespace lumora {
namespace {

constexpr ListKind kDownloadPaths = ListKind::kDownloadPaths;
constexpr ListKind kBulletins = ListKind::kBulletins;

// Keys and checks are queued first and take effect only when RunBulletins or RunDownloads starts
// the editor, which works through them in order. The file on disk is therefore compared after the
// run.
class RecordListTest : public testing::ListEditorTest {
 protected:
  void RunBulletins() { RunEditor(kBulletins, "C:\\BBS\\BLT.LST"); }
  void RunDownloads() { RunEditor(kDownloadPaths, "C:\\BBS\\DLPATH.LST"); }
  std::string Bulletins() const { return root.ReadFile("BBS/BLT.LST"); }
  std::string Downloads() const { return root.ReadFile("BBS/DLPATH.LST"); }
};

// Five bytes are too few for a record. They get no line on the screen, and saving writes whole
// records only.
TEST_F(RecordListTest, BulletinFileRemainderIsDroppedOnSave) {
  root.WriteFile("BBS/BLT.LST", PathRecords({"C:\\B\\ONE", "C:\\B\\TWO", "C:\\B\\THREE"}) + "TAILS");
  Check([this] {
    EXPECT_EQ(console.Text(9, 2, 5), "   3)");
    EXPECT_EQ(console.Text(10, 2, 5), "     ");
  });
  // Esc leaves the list and Y answers the question that follows, so that the list is written.
  console.Keys({key::kEscape, 'Y'});
  RunBulletins();
  EXPECT_EQ(Bulletins(), PathRecords({"C:\\B\\ONE", "C:\\B\\TWO", "C:\\B\\THREE"}));
}

TEST_F(RecordListTest, BulletinLineOfOneCharacterEndsTheList) {
  root.WriteFile("BBS/BLT.LST", PathRecords({"C:\\B\\ONE", "C:\\B\\TWO", "C:\\B\\THREE"}));
  console.Key(key::kDown).Key(key::kCtrlEnd);  // Ctrl-End ends the cell: no change
  console.Keys({key::kCtrlHome, key::kDown});
  // "C:\B\TWO" has 8 characters, so nine deletions are sure to empty the cell.
  for (int k = 0; k < 9; ++k) console.Key(key::kDel);
  console.Type("X").Keys({key::kEscape, 'Y'});
  RunBulletins();
  EXPECT_EQ(Bulletins(), PathRecords({"C:\\B\\ONE"}));
}

// With 512 paths there is no room for another line. A line inserted by Alt-I would be blank and
// would end the list there on saving, so an unchanged file proves that the key was refused.
TEST_F(RecordListTest, BulletinFullListRefusesAltI) {
  std::vector<std::string> paths;
  for (int k = 1; k <= 512; ++k) paths.push_back("C:\\B\\" + std::to_string(k));
  root.WriteFile("BBS/BLT.LST", PathRecords(paths));
  console.Keys({key::kAltI, key::kAltR, key::kEscape, 'Y'});
  RunBulletins();
  EXPECT_EQ(Bulletins(), PathRecords(paths)) << "no blank line was inserted to cut the list";
}

TEST_F(RecordListTest, DownloadLevelsOutOfRangeOnDiskShowAs10) {
  // 300 and -1 lie outside 0 to 255 and are replaced by 10; 255 is the upper limit and stays. The
  // replacement also reaches the file, without any editing.
  root.WriteFile("BBS/DLPATH.LST", DownloadRecord("C:\\A\\", 300) + DownloadRecord("C:\\B\\", -1) +
                                       DownloadRecord("C:\\C\\", 255));
  Check([this] {
    EXPECT_EQ(console.Text(7, 2, 5), "   1)");
    EXPECT_EQ(console.Text(7, 55, 3), "10 ");
    EXPECT_EQ(console.Text(8, 55, 3), "10 ");
    EXPECT_EQ(console.Text(9, 55, 3), "255");
    EXPECT_EQ(console.Attr(9, 55), 0x0e);
  });
  console.Keys({key::kEscape, 'Y'});
  RunDownloads();
  EXPECT_EQ(Downloads(), DownloadRecord("C:\\A\\", 10) + DownloadRecord("C:\\B\\", 10) +
                             DownloadRecord("C:\\C\\", 255));
}

// The typed text has three characters in each case, enough to fill the level cell and end it.
struct LevelCase {
  const char* name;
  std::string typed;
  int stored;
  std::string shown;  // the level on the line afterwards
};

class DownloadLevelTest : public RecordListTest, public ::testing::WithParamInterface<LevelCase> {};

// A typed level out of range becomes 0, unlike one read from disk, which becomes 10. The text is
// read up to the first character that is no digit, so "25X" gives 25, while "ABC" gives 0 and "-5
// " gives -5, which is out of range.
TEST_P(DownloadLevelTest, TypedLevelIsStored) {
  root.WriteFile("BBS/DLPATH.LST", DownloadRecord("C:\\A\\", 10));
  // The help topic tells which cell is being edited: 123 is the path and 114 the level.
  Check([this] { EXPECT_EQ(state.HelpTopic, 123); });
  console.Key(key::kTab);
  Check([this] {
    EXPECT_EQ(state.HelpTopic, 114);
    EXPECT_EQ(console.Text(7, 55, 3), " 10") << "edited right-aligned";
    EXPECT_EQ(console.Screen().Cursor().col, 55);
  });
  // The third character ends the cell (automatic advance); Esc then closes.
  console.Type(GetParam().typed);
  Check([this] { EXPECT_EQ(console.Text(7, 55, 3), GetParam().shown) << "the line shows what is stored"; });
  console.Keys({key::kEscape, 'Y'});
  RunDownloads();
  EXPECT_EQ(Downloads(), DownloadRecord("C:\\A\\", GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(Levels, DownloadLevelTest,
                         ::testing::Values(LevelCase{"DigitsThenALetter", "25X", 25, "25 "},
                                           LevelCase{"ThreeLetters", "ABC", 0, "0  "},
                                           LevelCase{"AboveTheRange", "999", 0, "0  "},
                                           LevelCase{"Negative", "-5 ", 0, "0  "},
                                           LevelCase{"InRange", "200", 200, "200"}),
                         [](const auto& param) { return std::string(param.param.name); });

// There is no file at the start, so the levels of 10 expected at the end are the ones new lines
// begin with.
TEST_F(RecordListTest, DownloadPathGetsItsBackslash) {
  // The path is turned to capitals, and the backslash is added when Enter ends the cell.
  console.Type("c:\\files").Key(key::kEnter);
  Check([this] {
    EXPECT_EQ(console.Text(7, 9, 10), "C:\\FILES\\ ") << "written again with the backslash";
    EXPECT_EQ(console.Attr(7, 9), 0x0e);
  });
  // From line 1's level: a new line below, and back to its path. A full
  // path has no room for the backslash: refused with tone 2 and edited
  // again, until Del makes room for it.
  console.Keys({key::kAltI, key::kShiftTab}).Type(std::string(30, 'D'));
  Check([this] {
    EXPECT_EQ(console.Tones(), (std::vector<int>{2}));
    EXPECT_EQ(state.HelpTopic, 123) << "still the path cell";
    EXPECT_EQ(console.Text(8, 9, 30), std::string(30, 'D'));
  });
  // Del takes one of the 30 characters, so 29 remain and the backslash fills the last place. Esc
  // can then leave the cell.
  console.Keys({key::kDel, key::kEscape, 'Y'});
  RunDownloads();
  EXPECT_EQ(Downloads(), DownloadRecord("C:\\FILES\\", 10) + DownloadRecord(std::string(29, 'D') + "\\", 10));
}

TEST_F(RecordListTest, DownloadUpIsPreviousCell) {
  root.WriteFile("BBS/DLPATH.LST", DownloadRecord("C:\\A\\", 10) + DownloadRecord("C:\\B\\", 20));
  console.Keys({key::kDown, key::kDown, key::kUp});
  Check([this] {
    EXPECT_EQ(console.Screen().Cursor().row, 7);
    EXPECT_EQ(console.Screen().Cursor().col, 55);
  });
  // Typing overwrites: "3" replaces the blank, "0" replaces the "1", and the old "0" stays behind
  // as the third digit.
  console.Type("30").Keys({key::kEscape, 'Y'});
  RunDownloads();
  EXPECT_EQ(Downloads(), DownloadRecord("C:\\A\\", 0) + DownloadRecord("C:\\B\\", 20))
      << "\"30\" over \" 10\" reads 300, out of range";
}

// A blank first line ends the list before any record, and an empty list is saved by removing the
// file. The second line is still filled and does not prevent that.
TEST_F(RecordListTest, BlankFirstLineDeletesTheFile) {
  for (ListKind kind : {kBulletins, kDownloadPaths}) {
    SCOPED_TRACE(kind == kBulletins ? "bulletins" : "download paths");
    const std::string host = kind == kBulletins ? "BBS/BLT.LST" : "BBS/DLPATH.LST";
    root.WriteFile(host, kind == kBulletins ? PathRecords({"C:\\X", "C:\\Y"})
                                            : DownloadRecord("C:\\X\\", 1) + DownloadRecord("C:\\Y\\", 2));
    // Five deletions empty both kinds of first line: "C:\X" has 4 characters and "C:\X\" has 5.
    for (int k = 0; k < 5; ++k) console.Key(key::kDel);
    console.Keys({key::kEscape, 'Y'});
    if (kind == kBulletins) RunBulletins(); else RunDownloads();
    EXPECT_FALSE(root.Exists(host));
  }
}

}  // namespace
}  // namespace lumora
