// The line-list editor: the cursor and paging model through a table of
// keys, and whole sessions (on the bulletin list, the simplest kind) through
// the headless console with real files.
#include "config/line_list_editor.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/golden_screen.h"
#include "tests/support/list_editor_fixture.h"

namespace lumora {
namespace {

using Op = ListChange::Op;
using testing::ColourLegend;
using testing::Colour;
using testing::ShowsGolden;

// Checks the list editor at two levels. A table feeds single keys to ApplyListCommand and
// KeepLineVisible on a plain state and compares the cursor before and after; Cursor holds line
// count, top line, current line, screen row and cell. The session tests instead queue keys and
// checks on the console first and then call Run, so a lambda given to Check or Then sees the
// screen as it stands between the keys around it. What was saved is read back from the host
// directory once Run has returned.
struct Cursor {
  int n, t, i, r, cell;
};

// A table row may stop after the expected cursor: the defaults then mean no change to the list,
// one cell per line, Up and Down moving by lines, and room for 512 lines.
struct CommandCase {
  const char* name;
  Cursor before;
  int key;
  Cursor after;
  Op op = Op::kNone;
  int line = 0;
  int cells = 1;
  UpDownMoves upDown = UpDownMoves::kLines;
  int capacity = 512;
};

class ListCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ListCommandTest, MovesTheCursor) {
  const CommandCase& c = GetParam();
  // The state takes the line count fifth while Cursor has it first, so the values must not be
  // passed in the struct's order.
  ListEditorState s{c.before.t, c.before.i, c.before.r, c.before.cell, c.before.n, 6};
  const ListChange change = ApplyListCommand(s, c.key, {c.cells, c.capacity, c.upDown});
  // The expectations look at the state after both calls, so a wrong top line or row may come from
  // either function.
  KeepLineVisible(s);
  EXPECT_EQ(s.LineCount, c.after.n);
  EXPECT_EQ(s.TopLine, c.after.t);
  EXPECT_EQ(s.CurrentLine, c.after.i);
  EXPECT_EQ(s.CurrentRow, c.after.r);
  EXPECT_EQ(s.CurrentCell, c.after.cell);
  EXPECT_EQ(change.op, c.op);
  if (c.op != Op::kNone) {
    EXPECT_EQ(change.line, c.line);
  }
  EXPECT_EQ(s.CurrentRow, 7 + s.CurrentLine - s.TopLine) << "row follows line";
}

constexpr UpDownMoves kCells = UpDownMoves::kCells;

const CommandCase kCommandCases[] = {
    // Paging a 40-line list.
    {"PgDnFromLine1", {40, 1, 1, 7, 1}, key::kPgDn, {40, 16, 16, 7, 1}},
    {"PgDnAgain", {40, 16, 16, 7, 1}, key::kPgDn, {40, 31, 31, 7, 1}},
    {"ThirdPgDnShowsTheLast15", {40, 31, 31, 7, 1}, key::kPgDn, {40, 26, 26, 7, 1}},
    {"PgDnAtTheEndDoesNothing", {40, 26, 30, 11, 1}, key::kPgDn, {40, 26, 30, 11, 1}},
    {"PgDnPastTheLastLineGoesToIt", {20, 1, 10, 16, 1}, key::kPgDn, {20, 16, 20, 11, 1}},
    {"PgUpByAWindow", {40, 31, 35, 11, 1}, key::kPgUp, {40, 16, 20, 11, 1}},
    {"PgUpNearTheTopGoesToLine1", {40, 10, 12, 9, 1}, key::kPgUp, {40, 1, 1, 7, 1}},
    {"CtrlPgUpToLine1", {40, 26, 30, 11, 1}, key::kCtrlPgUp, {40, 1, 1, 7, 1}},
    {"CtrlPgDnToTheLastWindow", {40, 1, 5, 11, 1}, key::kCtrlPgDn, {40, 26, 26, 7, 1}},
    {"ShortListDoesNotPgDn", {10, 1, 3, 9, 1}, key::kPgDn, {10, 1, 3, 9, 1}},
    {"ShortListDoesNotPgUp", {10, 1, 3, 9, 1}, key::kPgUp, {10, 1, 3, 9, 1}},
    {"ShortListDoesNotCtrlPgDn", {10, 1, 3, 9, 1}, key::kCtrlPgDn, {10, 1, 3, 9, 1}},
    {"ShortListDoesNotCtrlPgUp", {10, 1, 3, 9, 1}, key::kCtrlPgUp, {10, 1, 3, 9, 1}},
    {"CtrlEndOnAShortList", {10, 1, 3, 9, 1}, key::kCtrlEnd, {10, 1, 10, 16, 1}},
    {"CtrlEndToTheWindowBottom", {40, 1, 3, 9, 1}, key::kCtrlEnd, {40, 1, 15, 21, 1}},
    {"CtrlHomeToTheWindowTop", {40, 5, 9, 11, 2}, key::kCtrlHome, {40, 5, 5, 7, 2}, Op::kNone, 0, 2},
    // Lines and cells.
    {"DownFromRow21Scrolls", {20, 1, 15, 21, 1}, key::kDown, {20, 2, 16, 21, 1}},
    {"UpFromRow7MakesTheLineTheTop", {20, 5, 5, 7, 1}, key::kUp, {20, 4, 4, 7, 1}},
    {"UpOnLine1DoesNothing", {5, 1, 1, 7, 3}, key::kUp, {5, 1, 1, 7, 3}, Op::kNone, 0, 7},
    {"DownOnTheLastLineDoesNothing", {5, 1, 5, 11, 3}, key::kDown, {5, 1, 5, 11, 3}, Op::kNone, 0, 7},
    {"UpKeepsTheCell", {5, 1, 3, 9, 4}, key::kUp, {5, 1, 2, 8, 4}, Op::kNone, 0, 7},
    {"ShiftTabFromCell1ToTheLastCellAbove", {5, 1, 4, 10, 1}, key::kShiftTab, {5, 1, 3, 9, 7}, Op::kNone, 0, 7},
    {"ShiftTabOnLine1StaysOnIt", {5, 1, 1, 7, 1}, key::kShiftTab, {5, 1, 1, 7, 7}, Op::kNone, 0, 7},
    {"LeftIsPreviousCell", {5, 1, 2, 8, 3}, key::kLeft, {5, 1, 2, 8, 2}, Op::kNone, 0, 7},
    {"EnterFromTheLastCellToTheNextLine", {5, 1, 2, 8, 7}, key::kEnter, {5, 1, 3, 9, 1}, Op::kNone, 0, 7},
    {"EnterOnTheLastLineStaysOnIt", {5, 1, 5, 11, 7}, key::kEnter, {5, 1, 5, 11, 1}, Op::kNone, 0, 7},
    {"OtherKeysAreNextCell", {5, 1, 2, 8, 1}, key::kAltT, {5, 1, 2, 8, 2}, Op::kNone, 0, 7},
    {"RightIsNextCell", {5, 1, 2, 8, 1}, key::kRight, {5, 1, 2, 8, 2}, Op::kNone, 0, 7},
    {"SingleCellEnterIsNextLine", {5, 1, 2, 8, 1}, key::kEnter, {5, 1, 3, 9, 1}},
    {"DownloadUpIsPreviousCell", {5, 1, 2, 8, 1}, key::kUp, {5, 1, 1, 7, 2}, Op::kNone, 0, 2, kCells},
    {"DownloadDownIsNextCell", {5, 1, 2, 8, 1}, key::kDown, {5, 1, 2, 8, 2}, Op::kNone, 0, 2, kCells},
    // Insert, repeat, delete.
    {"AltIOnLine3Of5", {5, 1, 3, 9, 1}, key::kAltI, {6, 1, 4, 10, 1}, Op::kInsertBlank, 4},
    {"AltROnLine3Of5", {5, 1, 3, 9, 2}, key::kAltR, {6, 1, 4, 10, 2}, Op::kInsertCopy, 4, 2},
    {"AltIOnRow21Scrolls", {20, 1, 15, 21, 1}, key::kAltI, {21, 2, 16, 21, 1}, Op::kInsertBlank, 16},
    {"AltIAtCapacityDoesNothing", {512, 1, 1, 7, 1}, key::kAltI, {512, 1, 1, 7, 1}},
    {"AltRAtTheDoorsCapacity", {99, 1, 1, 7, 1}, key::kAltR, {99, 1, 1, 7, 1}, Op::kNone, 0, 7,
     UpDownMoves::kLines, 99},
    {"AltIBelowTheDoorsCapacity", {98, 1, 1, 7, 1}, key::kAltI, {99, 1, 2, 8, 1}, Op::kInsertBlank, 2,
     7, UpDownMoves::kLines, 99},
    {"AltDOnTheLastLineMovesUp", {5, 1, 5, 11, 1}, key::kAltD, {4, 1, 4, 10, 1}, Op::kErase, 5},
    {"AltDElsewhereKeepsTheRow", {5, 1, 3, 9, 1}, key::kAltD, {4, 1, 3, 9, 1}, Op::kErase, 3},
    {"AltDOnTheOnlyLineBlanksIt", {1, 1, 1, 7, 1}, key::kAltD, {1, 1, 1, 7, 1}, Op::kMakeBlank, 1},
    {"AltDOnTheTopLastLineScrollsBack", {16, 16, 16, 7, 1}, key::kAltD, {15, 15, 15, 7, 1}, Op::kErase, 16},
};

// The case name becomes part of the test name, so GoogleTest needs it to be unique and free of
// blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, ListCommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ScrollThumbTest, RowForLine) {
  struct Case {
    int line, count, row;
  };
  for (const Case c : {Case{1, 1, 6}, Case{1, 40, 6}, Case{2, 40, 6}, Case{3, 40, 7}, Case{20, 40, 14},
                       Case{39, 40, 21}, Case{40, 40, 22}, Case{2, 2, 22}}) {
    EXPECT_EQ(ThumbRowFor(c.line, c.count), c.row) << c.line << " of " << c.count;
  }
}

// ---- Sessions ---------------------------------------------------------------

constexpr ListKind kBulletins = ListKind::kBulletins;
// The DOS name handed to the editor; kHostFile below is the same file seen from the host, relative
// to the test's root directory. The two must be changed together.
const std::string kFile = "C:\\BBS\\BLT.LST";
const std::string kHostFile = "BBS/BLT.LST";

class LineListSessionTest : public testing::ListEditorTest {
 protected:
  void WriteList(const std::vector<std::string>& paths) {
    root.WriteFile(kHostFile, PathRecords(paths));
  }
  // Line k holds the path ending in k, so a check can tell from the text which line has moved
  // where. In the returned vector that path is at index k - 1.
  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> paths;
    for (int k = 1; k <= count; ++k) paths.push_back("C:\\B\\BLT" + std::to_string(k));
    return paths;
  }
  // Plays the queued script to its end, so keys and checks have to be queued before this call.
  void Run(const std::string& file = kFile) { RunEditor(kBulletins, file); }
};

TEST_F(LineListSessionTest, FrameWindowAndColours) {
  WriteList({"C:\\B\\ONE", "C:\\B\\TWO"});
  // Queued ahead of the first key, so it sees the editor as it opens, with the cursor in the first
  // line's cell.
  Check([this] {
    // T title (yellow on red), H help line (white on red), h heading
    // (yellow), u underline (red), n line numbers (magenta), c cells, e
    // the cell being edited, s the scroll bar's arrows, thumb and track.
    const ColourLegend legend = {
        {'T', Colour(14, 4)}, {'H', Colour(15, 4)}, {'h', Colour(14, 0)}, {'u', Colour(4, 0)},
        {'n', Colour(13, 0)}, {'c', Colour(14, 0)}, {'e', Colour(15, 4)}, {'a', Colour(0, 7)},
        {'b', Colour(15, 0)}, {'t', Colour(3, 1)},
    };
    EXPECT_TRUE(ShowsGolden(console, legend, {
        {1, 1, "\xd5\xcd\xcd", "T"},
        {1, 80, "\xb8"},
        {2, 25, "Bulletin List (BLT.LST) Editor", "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT"},
        {3, 1, "\xb3"},
        {5, 9, "    Bulletin Paths & Names", "    hhhhhhhhhhhhhhhhhhhhhh"},
        {6, 9, std::string(30, '\xcd'), "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuu"},
        // The lines: number label, then the cell; the cell being edited is
        // in the prompt colour, the others in yellow on black.
        {7, 2, "   1)", "n"},
        {7, 9, "", "e"},
        {8, 2, "   2)  C:\\B\\TWO" + std::string(23, ' '), "       c"},
        {9, 2, "     "},
        // The scroll bar.
        {5, 80, "\x18", "a"},
        {6, 80, "\xb2", "b"},
        {7, 80, "\xb1"},
        {22, 80, "", "t"},
        {23, 80, "\x19"},
        {23, 4, "ESC=Exit   Alt-R=Repeat a Line   Alt-I=Insert a Line   Alt-D=Delete a Line", "H"},
        {25, 1, "\xd4"},
        {25, 34, " F1 = help! ", "TTTTTTTTTTTT"},
        {25, 60, "caps: OFF  "},
    }));
    EXPECT_EQ(console.Screen().Cursor().row, 7);
    EXPECT_EQ(console.Screen().Cursor().col, 9);
    EXPECT_EQ(state.HelpTopic, 129);
  });
  console.Key(key::kEscape);
  Check([this] {
    EXPECT_EQ(console.Text(10, 15, 35), "Save edits?  Changes wil be lost?  ");
    // 79 is 4 x 16 + 15, bright white on red, the same pair the legend writes as Colour(15, 4).
    EXPECT_EQ(console.Attr(10, 15), 79);
    EXPECT_EQ(console.Text(7, 3, 76), std::string(76, ' ')) << "the list is blanked";
    // The question fills 35 columns from 15 to 49, and the cursor waits on the last of its
    // trailing blanks.
    EXPECT_EQ(console.Screen().Cursor().col, 49);
  });
  console.Key('N');
  // This assignment runs before the session although it stands below the queued checks. The
  // session shows topic 129 while the list is open and has to put 126 back when it ends.
  state.HelpTopic = 126;
  Run();
  EXPECT_EQ(state.HelpTopic, 126) << "the name field's topic comes back";
}

TEST_F(LineListSessionTest, MonochromeTitleAndPromptColours) {
  // Has to be set before Run, which draws with these colours. The expected 112 is 7 x 16 + 0,
  // black on light grey.
  colours = ScreenColours::For(true);
  console.Then([this] {
    EXPECT_EQ(console.Attr(2, 25), 112);
    EXPECT_EQ(console.Attr(23, 4), 112);
    EXPECT_EQ(console.Attr(7, 9), 112);
  });
  console.Keys({key::kEscape, 'N'});
  Run();
}

// The save question: only Y (either case) writes; extended keys and the
// control codes 1-12 are passed over.
struct AnswerCase {
  const char* name;
  // Pressed in this order at the save question; keys that are passed over may come before the one
  // that decides.
  std::vector<int> answer;
  bool saved;
};

// The session fixture already brings GoogleTest's Test base, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second one.
class SaveAnswerTest : public LineListSessionTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(SaveAnswerTest, OnlyYSaves) {
  WriteList({"C:\\B\\OLD"});
  // Typing overwrites in place. Both paths have eight characters, so nothing of the old one is
  // left behind the new.
  console.Type("C:\\B\\NEW").Key(key::kEscape);
  for (int k : GetParam().answer) console.Key(k);
  Run();
  EXPECT_EQ(root.ReadFile(kHostFile), PathRecords({GetParam().saved ? "C:\\B\\NEW" : "C:\\B\\OLD"}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SaveAnswerTest,
    ::testing::Values(AnswerCase{"Y", {'Y'}, true}, AnswerCase{"LowerY", {'y'}, true},
                      AnswerCase{"SkipsExtendedAndLowControls", {key::kF1, key::kDown, 8, 'y'}, true},
                      AnswerCase{"N", {'N'}, false}, AnswerCase{"Enter", {key::kEnter}, false},
                      AnswerCase{"Esc", {key::kEscape}, false}),
    [](const auto& param) { return std::string(param.param.name); });

// With no file the editor offers a single blank line. Saving it unchanged means a blank first
// line, for which no file is kept.
TEST_F(LineListSessionTest, MissingFileShowsOneLineAndAnUntouchedSaveCreatesNothing) {
  Check([this] {
    EXPECT_EQ(console.Text(7, 2, 5), "   1)");
    EXPECT_EQ(console.Text(8, 2, 5), "     ");
  });
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_FALSE(root.Exists(kHostFile));
}

TEST_F(LineListSessionTest, SavingMakesTheMissingDirectories) {
  console.Type("C:\\B\\ONE").Keys({key::kEscape, 'Y'});
  Run("C:\\NEW\\SUB\\BLT.LST");
  EXPECT_EQ(root.ReadFile("NEW/SUB/BLT.LST"), PathRecords({"C:\\B\\ONE"}));
  EXPECT_TRUE(console.Tones().empty());
  EXPECT_EQ(dos.CurrentDir(""), "\\") << "the current directory is not changed";
}

// The file lands in the root directory here too, as in the next test, but the name does not say
// so, and no box appears.
TEST_F(LineListSessionTest, NameWithoutDirectoryIsWrittenInTheCurrentDirectoryWithoutARefusal) {
  console.Type("C:\\B\\ONE").Keys({key::kEscape, 'Y'});
  Run("BLT.LST");
  EXPECT_EQ(root.ReadFile("BLT.LST"), PathRecords({"C:\\B\\ONE"}));
  EXPECT_TRUE(console.Tones().empty()) << "no root-directory box";
}

TEST_F(LineListSessionTest, FileInARootDirectoryShowsTheRefusalAndIsWrittenAllTheSame) {
  console.Type("C:\\B\\ONE").Keys({key::kEscape, 'Y'});
  Check([this] { EXPECT_EQ(console.Text(9, 29, 21), "Path in Question: C:\\"); });
  // The refusal box waits for a key of its own; the file is written after it is closed.
  console.Key(' ');
  Run("C:\\BLT.LST");
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
  EXPECT_EQ(root.ReadFile("BLT.LST"), PathRecords({"C:\\B\\ONE"}));
}

TEST_F(LineListSessionTest, InsertAndRepeatOnLine3Of5) {
  struct Case {
    int key;
    std::string newLine;
  };
  for (const Case& c : {Case{key::kAltI, "C:\\B\\NEW"}, Case{key::kAltR, "C:\\B\\BLT3"}}) {
    SCOPED_TRACE(c.newLine);
    WriteList(Numbered(5));
    console.Keys({key::kDown, key::kDown, c.key});
    Check([this] {
      EXPECT_EQ(console.Screen().Cursor().row, 10) << "the cursor is on the new line";
      EXPECT_EQ(console.Text(12, 2, 5), "   6)");
    });
    // A blank new line would end the list, so it gets a path.
    if (c.key == key::kAltI) console.Type("C:\\B\\NEW");
    console.Keys({key::kEscape, 'Y'});
    Run();
    std::vector<std::string> expected = Numbered(5);
    expected.insert(expected.begin() + 3, c.newLine);
    EXPECT_EQ(root.ReadFile(kHostFile), PathRecords(expected));
  }
}

// A click on a line of the window moves there; the wheel moves up and
// down; a click below the last line does nothing.
TEST_F(LineListSessionTest, TheMouseOnTheList) {
  WriteList(Numbered(5));
  console.Key(key::Mouse(key::MouseEvent::kClick, 10, 12));  // line 4
  Check([this] { EXPECT_EQ(console.Screen().Cursor().row, 10); });
  console.Key(key::Mouse(key::MouseEvent::kWheelUp, 15, 40));
  Check([this] { EXPECT_EQ(console.Screen().Cursor().row, 9); });
  console.Key(key::Mouse(key::MouseEvent::kClick, 15, 12));  // no line there
  Check([this] { EXPECT_EQ(console.Screen().Cursor().row, 10) << "as Enter: the next line"; });
  console.Key(key::Mouse(key::MouseEvent::kWheelUp, 15, 40));
  console.Type("C:\\X");
  console.Keys({key::kEscape, 'Y'});
  Run();
  std::vector<std::string> expected = Numbered(5);
  expected[2] = "C:\\X\\BLT3";
  EXPECT_EQ(root.ReadFile(kHostFile), PathRecords(expected));
}

TEST_F(LineListSessionTest, DeleteClosesTheGapOrMovesUpFromTheLastLine) {
  WriteList(Numbered(5));
  console.Keys({key::kDown, key::kAltD});
  Check([this] {
    EXPECT_EQ(console.Screen().Cursor().row, 8);
    EXPECT_EQ(console.Text(8, 9, 9), "C:\\B\\BLT3");
    EXPECT_EQ(console.Text(11, 2, 5), "     ") << "the fifth row is blank now";
  });
  // Four lines are left, so Ctrl-End goes to BLT5 on row 10. Deleting the last line moves the
  // cursor up to row 9.
  console.Keys({key::kCtrlEnd, key::kAltD});
  Check([this] { EXPECT_EQ(console.Screen().Cursor().row, 9); });
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(root.ReadFile(kHostFile), PathRecords({"C:\\B\\BLT1", "C:\\B\\BLT3", "C:\\B\\BLT4"}));
}

TEST_F(LineListSessionTest, AltDOnTheOnlyLineClearsIt) {
  WriteList({"C:\\B\\ONE"});
  console.Key(key::kAltD);
  Check([this] { EXPECT_EQ(console.Text(7, 9, 30), std::string(30, ' ')); });
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_FALSE(root.Exists(kHostFile)) << "a blank first line deletes the file";
}

TEST_F(LineListSessionTest, PagingShowsTheWindowAndMovesTheThumb) {
  WriteList(Numbered(40));
  console.Key(key::kPgDn);
  Check([this] {
    EXPECT_EQ(console.Text(7, 2, 5), "  16)");
    EXPECT_EQ(console.Text(21, 2, 5), "  30)");
    EXPECT_EQ(console.Screen().Cursor().row, 7);
    // Line 16 of 40: 17 x 16 / 40 = 6.8, so row 5 + 6 + 1.
    EXPECT_EQ(console.Text(12, 80, 1), "\xb2");
    EXPECT_EQ(console.Text(6, 80, 1), "\xb1");
  });
  console.Keys({key::kPgDn, key::kPgDn});
  Check([this] {
    EXPECT_EQ(console.Text(7, 2, 5), "  26)");
    EXPECT_EQ(console.Text(21, 2, 5), "  40)");
  });
  console.Key(key::kCtrlPgUp);
  Check([this] {
    EXPECT_EQ(console.Text(7, 2, 5), "   1)");
    EXPECT_EQ(console.Text(6, 80, 1), "\xb2");
  });
  console.Keys({key::kEscape, 'N'});
  Run();
}

TEST_F(LineListSessionTest, MovingDownFromRow21ScrollsByOneLine) {
  WriteList(Numbered(20));
  for (int k = 0; k < 15; ++k) console.Key(key::kDown);
  Check([this] {
    EXPECT_EQ(console.Text(7, 2, 5), "   2)");
    EXPECT_EQ(console.Text(21, 2, 5), "  16)");
    EXPECT_EQ(console.Screen().Cursor().row, 21);
  });
  console.Keys({key::kEscape, 'N'});
  Run();
}

TEST_F(LineListSessionTest, AClearedLineEndsTheListAtClosing) {
  WriteList(Numbered(5));
  console.Key(key::kDown).Key(key::kDown);
  for (int k = 0; k < 10; ++k) console.Key(key::kDel);
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(root.ReadFile(kHostFile), PathRecords({"C:\\B\\BLT1", "C:\\B\\BLT2"}));
}

TEST_F(LineListSessionTest, F1ShowsTheCellsHelpAndF2DoesNothing) {
  WriteList({"C:\\B\\ONE"});
  // Neither function key may move the cursor: the X has to replace the drive letter at the start
  // of the cell.
  console.Keys({key::kF1, key::kF2}).Type("X").Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(helpShown, std::vector<int>{129});
  EXPECT_EQ(root.ReadFile(kHostFile), PathRecords({"X:\\B\\ONE"})) << "F2 left the cursor in the cell";
}

TEST_F(LineListSessionTest, TypingUpperCasesAndEscKeepsTheCell) {
  console.Type("c:\\bbs\\news").Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(root.ReadFile(kHostFile), PathRecords({"C:\\BBS\\NEWS"}));
}

TEST_F(LineListSessionTest, AFailedWriteLeavesTheOldFile) {
  WriteList({"C:\\B\\OLD"});
  // A directory where the temporary would go makes the write fail.
  std::filesystem::create_directories(root.Path() / "BBS" / "BLT.$$$");
  // The callback runs while the message is on the screen, and the Enter queued after it closes the
  // message so that the session can end.
  console.Type("C:\\B\\NEW").Keys({key::kEscape, 'Y'}).Then([&] {
    EXPECT_NE(console.Dump().find("Unable to write"), std::string::npos) << console.Dump();
    EXPECT_NE(console.Dump().find("the list was NOT saved!"), std::string::npos);
  }).Key(key::kEnter);
  Run();
  EXPECT_EQ(root.ReadFile(kHostFile), PathRecords({"C:\\B\\OLD"}));
}

}  // namespace
}  // namespace lumora
