// The doors list: reading the text file, the seven cells, and the lines
// written, through the headless console with real files.
#include "config/doors_list.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/list_editor_fixture.h"

namespace lumora {
namespace {

// Drives the whole list editor: each test writes a list file, queues keys and screen checks, and
// then Run() opens the editor, which uses up that script. Checks are queued between keys because
// they must see the screen while the editor is still open. Escape followed by Y saves and by N
// leaves without saving, so the tests of the written file end with Y. Afterwards the file is
// compared byte for byte, or found to be gone.
constexpr ListKind kDoors = ListKind::kDoors;
// The items are not in cell order. After name, password and level come an unused item, SYS (cell
// 5), the path (cell 7), login (cell 4) and shell (cell 6). For login and SYS, -1 is yes and 0 is
// no, so this door shows login N and SYS Y.
const std::string kGameLine = "name,password,20,,-1,C:\\DOORS\\GAME\\,0,N\r\n";

class DoorsListTest : public testing::ListEditorTest {
 protected:
  void Run() { RunEditor(kDoors, "C:\\BBS\\DOORS.LST"); }
  void WriteDoors(const std::string& text) { root.WriteFile("BBS/DOORS.LST", text); }
  std::string Doors() const { return root.ReadFile("BBS/DOORS.LST"); }
  // Moves from cell 1 to cell `cell` of the same line.
  void ToCell(int cell) {
    // Starts at 1 because the cursor is already in cell 1: cell 3 takes two Tabs, cell 1 none.
    for (int k = 1; k < cell; ++k) console.Key(key::kTab);
  }
};

TEST_F(DoorsListTest, ScreenShowsTheDoorAsRead) {
  WriteDoors(kGameLine);
  Check([this] {
    EXPECT_EQ(console.Text(2, 33, 15), "Edit DOORS File");
    EXPECT_EQ(console.Text(4, 39, 4), "DOOR");
    EXPECT_EQ(console.Text(5, 5, 67),
              " Filename    Password   Sec Login SYS  Shell     Path to DOOR Files");
    EXPECT_EQ(console.Text(6, 5, 13), std::string(10, '\xcd') + " " + std::string(2, '\xcd'));
    EXPECT_EQ(console.Attr(6, 5), 0x04);
    EXPECT_EQ(console.Text(7, 3, 3), " 1)");
    EXPECT_EQ(console.Attr(7, 3), 0x0d);
    // Read text is not upper-cased; only typing upper-cases.
    EXPECT_EQ(console.Text(7, 7, 25), "name     password      20");
    EXPECT_EQ(console.Text(7, 35, 29), "N    Y     N   C:\\DOORS\\GAME\\");
    EXPECT_EQ(state.HelpTopic, 107);
  });
  console.Keys({key::kEscape, 'N'});
  Run();
}

TEST_F(DoorsListTest, UnusedItemIsWrittenEmptyAndTheLayoutKept) {
  WriteDoors("name,password,20,XX,-1,C:\\DOORS\\GAME\\,0,N\r\n");
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(Doors(), kGameLine);
}

// NUL bytes in a door's texts (some files carry them, also at the end of an
// item) are written back as read. (The name cell, where the editor starts,
// is edited and stored as the field editor leaves it.)
TEST_F(DoorsListTest, NulBytesInTheTextsAreKeptWhenTheListIsSaved) {
  // The length 32 counts both NULs and the line end. Without it the string would stop at the first
  // NUL, after GAME,PW.
  const std::string line = std::string("GAME,PW\0,20,,-1,C:\\DOORS\\\0,0,N\r\n", 32);
  WriteDoors(line);
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(Doors(), line);
}

struct OptionCase {
  const char* name;
  int cell;  // 3 security level, 4 login, 5 SYS, 6 shell
  std::string typed;
  std::string line;
  std::string shown;  // the cell on the line afterwards
};

class DoorOptionTest : public DoorsListTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(DoorOptionTest, OnlyYMeansYes) {
  WriteDoors(kGameLine);
  ToCell(GetParam().cell);
  console.Type(GetParam().typed);
  Check([this] {
    // Screen columns of cells 3, 4, 5 and 6, in that order.
    const int column = GetParam().cell == 3 ? 29 : GetParam().cell == 4 ? 35 : GetParam().cell == 5 ? 40 : 46;
    EXPECT_EQ(console.Text(7, column, static_cast<int>(GetParam().shown.size())), GetParam().shown)
        << "the line shows what is stored";
  });
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(Doors(), GetParam().line);
}

// A level out of range becomes 10, neither the old 20 nor the nearest limit, and the line on
// screen shows the 10 at once. Login and SYS turn their letter into -1 or 0, while shell keeps the
// typed letter in upper case.
INSTANTIATE_TEST_SUITE_P(
    Options, DoorOptionTest,
    ::testing::Values(
        OptionCase{"LoginY", 4, "y", "name,password,20,,-1,C:\\DOORS\\GAME\\,-1,N\r\n", "Y"},
        OptionCase{"SysOtherLetter", 5, "X", "name,password,20,,0,C:\\DOORS\\GAME\\,0,N\r\n", "N"},
        OptionCase{"SysBlank", 5, " ", "name,password,20,,0,C:\\DOORS\\GAME\\,0,N\r\n", "N"},
        OptionCase{"ShellAsTyped", 6, "q", "name,password,20,,-1,C:\\DOORS\\GAME\\,0,Q\r\n", "Q"},
        OptionCase{"LevelAboveTheRange", 3, "300", "name,password,10,,-1,C:\\DOORS\\GAME\\,0,N\r\n", " 10"},
        OptionCase{"LevelInRange", 3, "100", "name,password,100,,-1,C:\\DOORS\\GAME\\,0,N\r\n", "100"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DoorsListTest, CommaTypedIntoAPasswordKeepsTheDoorWhole) {
  WriteDoors(kGameLine);
  ToCell(2);
  // One Del for each letter of the old password, so that only the typed text is left in the cell.
  for (int k = 0; k < 8; ++k) console.Key(key::kDel);
  console.Type("a,5").Keys({key::kEscape, 'Y'});
  Run();
  // The quotes keep A,5 one item. Unquoted, the 5 would be read as the level and the items after
  // it would move along by one.
  EXPECT_EQ(Doors(), "name,\"A,5\",20,,-1,C:\\DOORS\\GAME\\,0,N\r\n");
  // Opened again, the door reads as it was saved.
  Check([this] { EXPECT_EQ(console.Text(7, 7, 25), "name     A,5           20"); });
  console.Keys({key::kEscape, 'N'});
  Run();
}

TEST_F(DoorsListTest, InsertGivesABlankDoorAndRepeatCopiesAllCells) {
  WriteDoors(kGameLine);
  console.Key(key::kAltI);
  Check([this] {
    EXPECT_EQ(console.Text(8, 7, 25), std::string(22, ' ') + "  0");
    EXPECT_EQ(console.Text(8, 35, 12), "N    N     N");
  });
  // The new door is on the second line. Ctrl-Home returns to the first, and Alt-R puts the copy
  // directly below it, which pushes NEW to third place.
  console.Type("new").Keys({key::kCtrlHome, key::kAltR, key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(Doors(), kGameLine + kGameLine + "NEW,,0,,0,,0,N\r\n");
}

TEST_F(DoorsListTest, ShiftTabFromTheFirstCellGoesToThePathAbove) {
  WriteDoors(kGameLine + kGameLine);
  // Down goes to the second door on row 8, so Shift-Tab has a line above to go back to: row 7,
  // cell 7.
  console.Keys({key::kDown, key::kShiftTab});
  Check([this] {
    EXPECT_EQ(console.Screen().Cursor().row, 7);
    EXPECT_EQ(console.Screen().Cursor().col, 50);
    EXPECT_EQ(state.HelpTopic, 113);
  });
  console.Keys({key::kEscape, 'N'});
  Run();
}

TEST_F(DoorsListTest, ClearedFirstNameDeletesTheFile) {
  WriteDoors(kGameLine + kGameLine);
  // Four Dels empty the name. The second door is still complete, yet the file goes, because an
  // empty first name leaves no list to save.
  for (int k = 0; k < 4; ++k) console.Key(key::kDel);
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_FALSE(root.Exists("BBS/DOORS.LST"));
}

TEST_F(DoorsListTest, TinyFileOpensAsOneBlankDoor) {
  WriteDoors("a,b,1,,0\r\n");  // 10 bytes
  Check([this] { EXPECT_EQ(console.Text(7, 7, 8), std::string(8, ' ')); });
  console.Type("game");
  ToCell(7);
  console.Type("c:\\doors\\game").Keys({key::kEscape, 'Y'});
  Run();
  // The level is 0 and not the 1 in the file, so nothing of the tiny file was taken over.
  EXPECT_EQ(Doors(), "GAME,,0,,0,C:\\DOORS\\GAME\\,0,N\r\n") << "the path got its backslash";
}

TEST_F(DoorsListTest, FullListRefusesInsertAndRepeat) {
  std::string text;
  for (int k = 0; k < 99; ++k) text += "d" + std::to_string(k) + ",p,1,,0,C:\\D\\,0,N\r\n";
  WriteDoors(text);
  // With 99 doors both keys must do nothing; an added line would show up in the saved text.
  console.Keys({key::kAltI, key::kAltR, key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(Doors(), text);
}

TEST_F(DoorsListTest, LongerFileKeepsEveryDoor) {
  std::string text;
  // The limit of 99 stops additions, not reading: a file of 120 doors is loaded and saved whole.
  for (int k = 0; k < 120; ++k) text += "d" + std::to_string(k) + ",p,1,,0,C:\\D\\,0,N\r\n";
  WriteDoors(text);
  console.Keys({key::kCtrlPgDn});
  // Doors 106 to 120 are the last 15, and the three-digit number takes all four columns before the
  // name.
  Check([this] { EXPECT_EQ(console.Text(7, 3, 4), "106)"); });
  console.Keys({key::kEscape, 'Y'});
  Run();
  EXPECT_EQ(Doors(), text);
}

TEST_F(DoorsListTest, MalformedLineDoesNotShiftTheDoorsAfterIt) {
  WriteDoors("short,pw\r\n" + kGameLine);
  console.Keys({key::kEscape, 'Y'});
  Run();
  // Missing items are filled in, numbers with 0 and texts left empty. Shell stays empty too,
  // unlike the N of an inserted door. The next door still starts at its own line.
  EXPECT_EQ(Doors(), "short,pw,0,,0,,0,\r\n" + kGameLine);
}

}  // namespace
}  // namespace lumora
