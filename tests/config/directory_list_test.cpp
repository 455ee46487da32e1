// The directory list editor on the headless console, on real list files in a
// temporary drive: loading, both views and the F2 switch between them, the
// cell order, what a cell stores, and the bytes written at closing.
#include "config/directory_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/directory_list_view.h"
#include "config/list_editors.h"
#include "ui/text_field_editor.h"
#include "config/record_list_file.h"
#include "platform/keys.h"
#include "tests/support/config_edit_fixture.h"

namespace lumora {
namespace {

constexpr const char* kListFile = "C:\\BBS\\DIRLIST";
constexpr const char* kHostFile = "BBS/DIRLIST";

// Row 5 from column 9: the heading of each view.
const std::string kSubdirectoryHeading =
    "DIR Text File Name & Path       Hard Disk Subdirectory          Sec";
const std::string kCategoryHeading = "DIR Text File Name & Path       Category of These Files";

std::string Bytes(const std::vector<DirListRecord>& records) {
  const std::vector<std::uint8_t> bytes =
      EncodeRecordList<DirListRecord>(records, kDirListRecordLength);
  return std::string(bytes.begin(), bytes.end());
}

// Entry i (1-based) of a made-up list.
DirListRecord Area(int i) {
  const std::string n = std::to_string(i);
  return DirListRecord{"C:\\BBS\\DIR" + n, "C:\\FILES\\AREA" + n + "\\", "Area " + n,
                       static_cast<std::uint8_t>(10 + i)};
}
std::vector<DirListRecord> Areas(int count) {
  std::vector<DirListRecord> out;
  for (int i = 1; i <= count; ++i) out.push_back(Area(i));
  return out;
}

class DirectoryListTest : public testing::ConfigEditTest {
 protected:
  DirectoryListTest() { std::filesystem::create_directories(root.Path() / "BBS"); }

  void WriteList(const std::string& bytes) { root.WriteFile(kHostFile, bytes); }
  ListEditing lists;
  std::string ListBytes() const { return root.ReadFile(kHostFile); }

  // One session of the editor on kListFile with the keys scripted so far.
  void Edit() {
    try {
      EditDirectoryList(ctx, lists, kListFile);
    } catch (const HeadlessKeysExhausted&) {
      ADD_FAILURE() << "the editor waited for more keys\n" << console.Dump();
    }
    EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  }
  // Esc, then the answer to "Save edits?".
  void CloseWith(int answer) { Script({key::kEscape, answer}); }

  // At this point of the script: the cell being edited (help topic) and the
  // cursor's place.
  void ExpectCell(int helpTopic, int row, int column, const std::string& why) {
    console.Then([this, helpTopic, row, column, why] {
      EXPECT_EQ(state.HelpTopic, helpTopic) << why;
      EXPECT_EQ(dos.CursorRow(), row) << why;
      EXPECT_EQ(dos.CursorCol(), column) << why;
    });
  }
  void ExpectHeading(const std::string& heading, const std::string& why) {
    console.Then([this, heading, why] {
      EXPECT_EQ(TrimRight(console.Text(5, 9, 69)), heading) << why;
    });
  }
  std::string LineText(int row) const { return TrimRight(console.Text(row, 1, 79)); }
};

TEST_F(DirectoryListTest, OpensOnItsFrameWithTheFirstView) {
  WriteList(Bytes(Areas(2)));
  console.Then([this] {
    EXPECT_EQ(console.Text(2, 27, 28), "File Directory Configuration");
    EXPECT_EQ(console.Attr(2, 27), 78);
    EXPECT_EQ(console.Text(5, 9, 67), kSubdirectoryHeading);
    EXPECT_EQ(console.Attr(5, 9), 0x0e);
    EXPECT_EQ(console.Text(6, 9, 67), DirListUnderline(false));
    EXPECT_EQ(console.Attr(6, 9), 0x04);
    EXPECT_EQ(console.Text(23, 4, 73),
              "ESC=Exit       F1=Help           F2=Toggle Field     Alt-R=Repeat a Line ");
    EXPECT_EQ(console.Text(24, 4, 73),
              "Alt-I=Insert   Alt-D=Delete      (Press F1 for More Key Combinations)    ");
    EXPECT_EQ(console.Attr(23, 4), 79);
    // Line 2 as the window shows it; the cells in yellow, the label in light magenta.
    EXPECT_EQ(console.Text(8, 2, 74), "   2)  " + DirListLineText(Area(2), false));
    EXPECT_EQ(console.Attr(8, 2), 0x0d);
    EXPECT_EQ(console.Attr(8, 41), 0x0e);
  });
  ExpectCell(115, 7, 9, "the editor starts on line 1, cell 1");
  CloseWith('N');
  Edit();
}

TEST_F(DirectoryListTest, AMissingFileOpensAsOneDefaultLineAndYWritesNothing) {
  console.Then([this] {
    EXPECT_EQ(console.Text(7, 2, 74), "   1)  " + DirListLineText(DirListRecord{}, false));
    EXPECT_EQ(console.Text(7, 73, 3), " 10");
    EXPECT_EQ(console.Text(8, 2, 5), "     ");
  });
  CloseWith('Y');
  Edit();
  EXPECT_FALSE(root.Exists(kHostFile));
}

TEST_F(DirectoryListTest, A200ByteFileIsTwoEntriesAndSavingWrites192Bytes) {
  std::string bytes = Bytes(Areas(2)) + std::string(8, 'x');
  WriteList(bytes);
  console.Then([this] { EXPECT_EQ(console.Text(9, 2, 5), "     ") << "no third line"; });
  CloseWith('Y');
  Edit();
  EXPECT_EQ(ListBytes(), bytes.substr(0, 192));
}

TEST_F(DirectoryListTest, TypedEntryIsWrittenAsTheRecordBytes) {
  // Name and subdirectory are upper-cased as typed and the subdirectory gets
  // its backslash; the category keeps its lower case.
  // The level " 10" is typed over; its third character ends the cell.
  Script({"c:\\bbs\\dir1", key::kEnter, "c:\\files\\util", key::kEnter, "20 "});
  ExpectCell(115, 7, 9, "past the last cell of the only line: its first cell");
  Script({key::kF2});
  ExpectCell(118, 7, 41, "F2: the category cell");
  Script({"Games and fun"});
  CloseWith('Y');
  Edit();
  EXPECT_EQ(ListBytes(), Bytes({DirListRecord{"C:\\BBS\\DIR1", "C:\\FILES\\UTIL\\", "Games and fun", 20}}));
  EXPECT_EQ(ListBytes().size(), 96u);
}

// The subdirectory field holds 30 characters: a full one has no room for
// the backslash, which the save needs to create the directory itself and
// not only its parent. It is refused with tone 2 and the cell is edited
// again with the text typed; one shorter takes its backslash.
TEST_F(DirectoryListTest, AFullSubdirectoryIsRefusedUntilItsBackslashFits) {
  const std::string full = "C:\\FILES\\" + std::string(21, 'S');  // 30 characters
  Script({"c:\\bbs\\dir1", key::kEnter, full.c_str()});
  ExpectCell(116, 7, 41, "the subdirectory is edited again");
  console.Then([this, full] {
    EXPECT_EQ(console.Tones(), (std::vector<int>{2}));
    EXPECT_EQ(console.Text(7, 41, 30), full);
  });
  for (int i = 1; i < 30; ++i) console.Key(key::kRight);
  Script({key::kDel, key::kEnter});  // the last S goes
  ExpectCell(117, 7, 73, "29 characters and the backslash fit");
  CloseWith('Y');
  Edit();
  EXPECT_EQ(ListBytes(), Bytes({DirListRecord{"C:\\BBS\\DIR1", full.substr(0, 29) + "\\", "", 10}}));
}

TEST_F(DirectoryListTest, SecurityLevelByteOnDisk) {
  struct Case {
    const char* typed;  // three characters, over the level " 11"
    int stored;
    const char* shown;  // the line afterwards
  };
  for (const Case c : {Case{"10 ", 10, " 10"}, Case{"0  ", 0, "  0"}, Case{"255", 255, "255"},
                       Case{"256", 0, "  0"}, Case{"-3 ", 0, "  0"}, Case{"x  ", 0, "  0"}}) {
    WriteList(Bytes(Areas(1)));
    // Tab twice to the level; its third character ends the cell.
    Script({key::kTab, key::kTab, c.typed});
    console.Then([this, c] { EXPECT_EQ(console.Text(7, 73, 3), c.shown) << c.typed; });
    CloseWith('Y');
    Edit();
    const std::string bytes = ListBytes();
    ASSERT_EQ(bytes.size(), 96u) << c.typed;
    EXPECT_EQ(static_cast<unsigned char>(bytes[95]), c.stored) << c.typed;
    EXPECT_EQ(bytes.substr(0, 95), Bytes(Areas(1)).substr(0, 95)) << c.typed;
  }
}

TEST_F(DirectoryListTest, F2OnLineFiveSwitchesViewsOnTheSameLine) {
  WriteList(Bytes(Areas(8)));
  Script({key::kDown, key::kDown, key::kDown, key::kDown});
  ExpectCell(115, 11, 9, "line 5, name");
  Script({key::kF2});
  ExpectCell(118, 11, 41, "category view: line 5's category");
  ExpectHeading(kCategoryHeading, "the heading follows the view");
  console.Then([this] {
    EXPECT_EQ(console.Text(6, 9, 69), DirListUnderline(true));
    EXPECT_EQ(console.Text(14, 9, 67), DirListLineText(Area(8), true));
  });
  Script({key::kF2});
  ExpectCell(116, 11, 41, "back: line 5's subdirectory");
  ExpectHeading(kSubdirectoryHeading, "first view again");
  console.Then([this] { EXPECT_EQ(console.Text(14, 9, 67), DirListLineText(Area(8), false)); });
  CloseWith('N');
  Edit();
  EXPECT_FALSE(lists.categoryView);
  EXPECT_EQ(ListBytes(), Bytes(Areas(8)));
}

TEST_F(DirectoryListTest, TheViewLastUsedIsKeptForTheNextList) {
  WriteList(Bytes(Areas(2)));
  Script({key::kF2});
  CloseWith('N');
  Edit();
  EXPECT_TRUE(lists.categoryView);
  ExpectHeading(kCategoryHeading, "reopened in the category view");
  console.Then([this] {
    EXPECT_EQ(console.Text(6, 9, 69), DirListUnderline(true));
    EXPECT_EQ(console.Text(7, 9, 67), DirListLineText(Area(1), true));
  });
  ExpectCell(115, 7, 9, "still on line 1, cell 1");
  Script({key::kTab});
  ExpectCell(118, 7, 41, "the second cell is the category");
  CloseWith('N');
  Edit();
}

TEST_F(DirectoryListTest, CellOrderOfBothViews) {
  WriteList(Bytes(Areas(5)));
  struct Step {
    int key;
    int helpTopic;
    int row;
    int column;
    const char* why;
  };
  const Step steps[] = {
      {key::kDown, 115, 8, 9, "line 2"},
      {key::kDown, 115, 9, 9, "line 3"},
      {key::kDown, 115, 10, 9, "line 4"},
      {key::kShiftTab, 117, 9, 73, "Shift-Tab in line 4's name: line 3's level"},
      {key::kShiftTab, 116, 9, 41, "then its subdirectory"},
      {key::kTab, 117, 9, 73, "Tab: level"},
      {key::kEnter, 115, 10, 9, "past the level: next line's name"},
      {key::kF2, 118, 10, 41, "category view: line 4's category"},
      {key::kTab, 115, 11, 9, "past the category: next line's name"},
      {key::kShiftTab, 118, 10, 41, "back from the name: the previous line's category"},
      {key::kShiftTab, 115, 10, 9, "then its name"},
      {key::kUp, 115, 9, 9, "Up: same cell of the line above"},
  };
  for (const Step& s : steps) {
    Script({s.key});
    ExpectCell(s.helpTopic, s.row, s.column, s.why);
  }
  CloseWith('N');
  Edit();
}

TEST_F(DirectoryListTest, ABlankNameEndsTheListAtClosing) {
  WriteList(Bytes(Areas(5)));
  // Line 3's name typed over with blanks (typing into the last column moves
  // on to the subdirectory).
  Script({key::kDown, key::kDown, std::string(30, ' ').c_str()});
  ExpectCell(116, 9, 41, "the blanked name moved on");
  CloseWith('Y');
  Edit();
  EXPECT_EQ(ListBytes(), Bytes(Areas(2)));
}

TEST_F(DirectoryListTest, ABlankFirstNameLeavesTheFileAsItWas) {
  const std::string before = Bytes(Areas(3));
  WriteList(before);
  Script({std::string(30, ' ').c_str()});
  CloseWith('Y');
  Edit();
  EXPECT_EQ(ListBytes(), before);
}

TEST_F(DirectoryListTest, InsertAndDeleteUseTheBlankEntry) {
  WriteList(Bytes(Areas(2)));
  Script({key::kAltI});
  ExpectCell(115, 8, 9, "the new line 2");
  console.Then([this] { EXPECT_EQ(console.Text(8, 9, 67), DirListLineText(DirListRecord{}, false)); });
  Script({"C:\\NEW", key::kEnter});
  // Alt-R on line 2 copies it into line 3.
  Script({key::kAltR});
  CloseWith('Y');
  Edit();
  const DirListRecord inserted{"C:\\NEW", "", "", 10};
  EXPECT_EQ(ListBytes(), Bytes({Area(1), inserted, inserted, Area(2)}));
}

TEST_F(DirectoryListTest, AltDOnTheOnlyLineClearsIt) {
  WriteList(Bytes(Areas(1)));
  Script({key::kAltD});
  console.Then([this] { EXPECT_EQ(console.Text(7, 9, 67), DirListLineText(DirListRecord{}, false)); });
  CloseWith('Y');
  Edit();
  EXPECT_EQ(ListBytes(), Bytes(Areas(1))) << "nothing left to write: the file stays";
}

TEST_F(DirectoryListTest, TheSaveQuestionOfThisEditor) {
  WriteList(Bytes(Areas(1)));
  Script({"D:\\OTHER", key::kEscape});
  console.Then([this] {
    EXPECT_EQ(console.Text(10, 5, 36), "Save edits?  Changes will be lost?  ");
    EXPECT_EQ(dos.CursorRow(), 10);
    EXPECT_EQ(dos.CursorCol(), 39);
  });
  Script({key::kEnter});
  Edit();
  EXPECT_EQ(ListBytes(), Bytes(Areas(1))) << "Enter is no Y";
}

TEST_F(DirectoryListTest, F1ShowsTheHelpOfTheCell) {
  WriteList(Bytes(Areas(1)));
  Script({key::kF1, key::kTab, key::kF1, key::kTab, key::kF1, key::kF2, key::kF1});
  CloseWith('N');
  Edit();
  EXPECT_EQ(helpShown, (std::vector<int>{115, 116, 117, 118}));
}


// F2 on a conference's directory list field, through the program's list
// editor dispatch: in the directory editor's cells F2 ends the cell, so F2
// inside it switches the view instead of opening another editor.
TEST_F(DirectoryListTest, F2OnTheDirectoryListFieldOpensThisEditor) {
  run.hooks.editListFile = [this](ListKind kind, const std::string& file) {
    EditListFile(ctx, lists, kind, file);
  };
  WriteList(Bytes(Areas(2)));
  state.HelpTopic = 102;
  dos.Locate(17, 49);
  console.Key(key::kF2);
  console.Then([this] {
    EXPECT_EQ(console.Text(2, 27, 28), "File Directory Configuration");
  });
  Script({key::kF2});
  ExpectCell(118, 7, 41, "F2 inside: the category view");
  Script({"New category"});
  CloseWith('Y');
  // Keys after the editor: the field goes on (pending keys are discarded).
  console.Pause(Millis(1)).Key(key::kEnter);
  std::string value = kListFile;
  const std::unique_ptr<TextFieldKeys> fieldKeys = KeysFor(ctx, {.list = ListKind::kDirectories});
  const FieldExit exitCode = EditTextField(ctx, value,
                                     {.width = 28,
                                      .upperCase = true,
                                      .column = 49,
                                      .colour = colours.editColour,
                                      .keys = fieldKeys.get()});
  EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  EXPECT_EQ(exitCode, FieldExit::kNext);
  EXPECT_EQ(value, kListFile);
  EXPECT_EQ(state.HelpTopic, 102);
  DirListRecord changed = Area(1);
  changed.Category = "New category";
  EXPECT_EQ(ListBytes(), Bytes({changed, Area(2)}));
  EXPECT_EQ(console.Text(17, 49, 14), kListFile) << "the conference screen is back";
}


TEST_F(DirectoryListTest, SavingCreatesTheDirectoryOfTheListFile) {
  Script({"C:\\BBS\\DIR1"});
  CloseWith('Y');
  try {
    EditDirectoryList(ctx, lists, "C:\\NEW\\CONF\\DIR.LST");
  } catch (const HeadlessKeysExhausted&) {
    ADD_FAILURE() << console.Dump();
  }
  EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "NEW" / "CONF"));
  EXPECT_EQ(root.ReadFile("NEW/CONF/DIR.LST"), Bytes({DirListRecord{"C:\\BBS\\DIR1", "", "", 10}}));
}

TEST_F(DirectoryListTest, InsertAndRepeatStopAt512EntriesAndALongerFileIsKeptWhole) {
  for (const int count : {511, 512, 600}) {
    WriteList(Bytes(Areas(count)));
    // Alt-R fills the list up to 512; then Alt-I and Alt-R do nothing (a
    // blank line inserted would end the list at closing).
    Script({key::kAltR, key::kAltI, key::kAltR});
    CloseWith('Y');
    Edit();
    const std::size_t expected = count < 512 ? 512u : static_cast<std::size_t>(count);
    EXPECT_EQ(ListBytes().size(), expected * 96) << count;
  }
}

}  // namespace
}  // namespace lumora
