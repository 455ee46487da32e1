// The conference configuration screen on the headless console: labels and
// values, the range rules that keep a field until its value is valid, the
// message path rule, the file and list prompts with F2/F3, the copy keys.
#include "config/screen_conference.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/config_edit_fixture.h"

namespace lumora {
namespace {

using testing::ConfigEditTest;

// Field positions of the chain (0-based), as the table lists them.
constexpr int kMsgBaseField = 1;
constexpr int kReadLevelField = 2;
constexpr int kPubUploadListField = 6;
constexpr int kPubUploadDirField = 7;
constexpr int kBltListField = 12;
constexpr int kDoorMenuField = 13;
constexpr int kDirIndexField = 18;

class ConferenceScreenTest : public ConfigEditTest {
 protected:
  ConferenceScreenTest() {
    record.ConfName = "MAIN BOARD";
    record.MsgBase = "C:\\MSG\\MAIN";
    record.ReadLevel = record.ReplyLevel = record.WriteLevel = 10;
    record.PubUploadLevel = 10;
    record.PrivUploadLevel = 255;
    record.MsgBlocks = 4;
    record.Public = 1;
  }
  // Tab from the first field onto field `index`.
  void TabTo(int index) {
    for (int i = 0; i < index; ++i) console.Key(key::kTab);
  }
  void Edit(int number = 0) { EditConference(ctx, memory, record, number); }
  // Rows 1-24 (row 25 holds the running clock).
  std::string Rows1To24() const {
    std::string text;
    for (int row = 1; row <= 24; ++row) text += console.Row(row) + "\n";
    return text;
  }

  ConferenceScreenMemory memory;
  ConferenceRecord record;
};

TEST_F(ConferenceScreenTest, DrawsLabelsTitleAndValues) {
  record.PubUploadDir = "C:\\UP\\";
  record.MsgBlocks = 2;
  record.Echo = 1;
  console.Key(key::kEscape);
  Edit(3);
  EXPECT_EQ(console.Text(2, 22, 37), "Editing Conference Configuration #  3");
  EXPECT_EQ(console.Attr(2, 22), Dos::MakeColour(14, 3));
  EXPECT_EQ(console.Text(4, 3, 20), "Conference Name   : ");
  EXPECT_EQ(console.Attr(4, 3), colours.labelColour);
  EXPECT_EQ(console.Text(4, 23, 10), "MAIN BOARD");
  EXPECT_EQ(console.Attr(4, 23), colours.valueColour);
  EXPECT_EQ(console.Text(6, 23, 3), "10 ");
  EXPECT_EQ(console.Text(12, 13, 3), "255");
  EXPECT_EQ(console.Text(11, 49, 6), "C:\\UP\\");
  EXPECT_EQ(console.Text(21, 23, 1), "Y");
  EXPECT_EQ(console.Text(21, 75, 1), "2");
  EXPECT_EQ(console.Text(18, 3, 27), "File Download Paths Listing");
  EXPECT_TRUE(memory.labelsShown);
}

TEST_F(ConferenceScreenTest, FlagsOtherThanOneShowAsNoAndAreStoredAsZero) {
  record.Public = 2;
  record.PrivMailOnly = 7;
  console.Key(key::kEscape);
  Edit();
  EXPECT_EQ(console.Text(21, 50, 1), "N");
  EXPECT_EQ(console.Text(22, 50, 1), "N");
  EXPECT_EQ(record.Public, 0);
  EXPECT_EQ(record.PrivMailOnly, 0);
}

struct LevelCase {
  const char* name;
  std::vector<int> typed;  // the keys that leave the field with a bad value
};

class ConferenceLevelTest : public ConferenceScreenTest,
                            public ::testing::WithParamInterface<LevelCase> {};

// A level outside 0-255 comes back as 0 in the same field, however the
// field was left (a full field ends by itself; Esc would leave the screen).
TEST_P(ConferenceLevelTest, OutOfRangeBecomesZeroAndTheFieldIsEditedAgain) {
  TabTo(kReadLevelField);
  for (int k : GetParam().typed) console.Key(k);
  console.Then([this] {
    EXPECT_EQ(console.Attr(6, 23), colours.editColour) << "still on the read security field";
    EXPECT_EQ(console.Screen().Cursor().row, 6);
    EXPECT_EQ(record.ReadLevel, 0);
  });
  console.Key(key::kEscape);
  Edit();
  EXPECT_EQ(record.ReadLevel, 0);
  EXPECT_TRUE(console.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ConferenceLevelTest,
    ::testing::Values(LevelCase{"ThreeHundredFillsTheField", {'3', '0', '0'}},
                      LevelCase{"NegativeLeftWithEsc", {'-', '5', key::kEscape}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ConferenceScreenTest, MessageBlocksOutsideOneToEightBecomeFourWithTone5) {
  // Shift-Tab on the first field goes round to the last; once more reaches
  // the message blocks.
  console.Keys({key::kShiftTab, key::kShiftTab, '9'});
  console.Then([this] {
    EXPECT_EQ(console.Text(21, 75, 1), "4");
    EXPECT_EQ(console.Screen().Cursor().row, 21);
  });
  console.Key(key::kEscape);
  Edit();
  EXPECT_EQ(record.MsgBlocks, 4);
  EXPECT_EQ(console.Tones(), std::vector<int>{5});
}

TEST_F(ConferenceScreenTest, RootMessagePathIsRefusedAndTheFieldEditedAgain) {
  TabTo(kMsgBaseField);
  console.Key(key::kAltC).Type("C:\\MAIN").Key(key::kEnter);
  console.Then([this] {
    EXPECT_NE(console.Dump().find("Path in Question: C:\\"), std::string::npos);
  });
  console.Key(' ');  // closes the box
  console.Then([this] {
    EXPECT_EQ(console.Screen().Cursor().row, 5) << "back on the message path";
    EXPECT_EQ(console.Screen().Cursor().col, 30) << "at the end of the text";
    EXPECT_EQ(console.Dump().find("Path in Question"), std::string::npos);
  });
  console.Key(key::kAltC).Type("c:\\msg\\sub\\main").Key(key::kEscape);
  Edit();
  EXPECT_EQ(record.MsgBase, "C:\\MSG\\SUB\\MAIN");
  EXPECT_TRUE(root.Exists("MSG/SUB")) << "the accepted directory is created at once";
  EXPECT_FALSE(root.Exists("MSG/SUB/MAIN"));
}

struct FullPathCase {
  const char* name;
  std::string path;   // 40 characters, the whole field
  std::vector<int> keys;  // typed in the field before the check
};

class FullMessagePathTest : public ConferenceScreenTest,
                            public ::testing::WithParamInterface<FullPathCase> {};

// A message path filling the whole field starts with the cursor on its last
// character: the field can be entered and mended, and a refused one comes
// back to the field after its refusal box instead of to the box again.
TEST_P(FullMessagePathTest, CanBeEnteredAndMended) {
  ASSERT_EQ(GetParam().path.size(), 40u);
  record.MsgBase = GetParam().path;
  TabTo(kMsgBaseField);
  for (int k : GetParam().keys) console.Key(k);
  console.Then([this] {
    EXPECT_EQ(console.Dump().find("Path in Question"), std::string::npos);
    EXPECT_EQ(console.Screen().Cursor().row, 5) << "on the message path";
    EXPECT_EQ(console.Screen().Cursor().col, 62) << "on the last character";
    EXPECT_EQ(console.Attr(5, 23), colours.editColour);
  });
  console.Key(key::kAltC).Type("C:\\MSG\\MAIN").Key(key::kEscape);
  Edit();
  EXPECT_EQ(record.MsgBase, "C:\\MSG\\MAIN");
  EXPECT_TRUE(console.ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FullMessagePathTest,
    ::testing::Values(
        FullPathCase{"Accepted", "C:\\MSG\\" + std::string(33, 'A'), {}},
        // Enter leaves the field, the box refuses the root, a key closes it.
        FullPathCase{"InTheRoot", "C:\\" + std::string(37, 'A'), {key::kEnter, ' '}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ConferenceScreenTest, MessagePathNamingNoFileIsRefused) {
  TabTo(kMsgBaseField);
  // A doubled backslash survives the editor's trailing-backslash rule.
  console.Key(key::kAltC).Type("C:\\MSG\\\\").Key(key::kEnter);
  console.Then([this] { EXPECT_EQ(console.Screen().Cursor().row, 5); });
  console.Key(key::kAltC).Type("C:\\MSG\\MAIN").Key(key::kEscape);
  Edit();
  EXPECT_EQ(record.MsgBase, "C:\\MSG\\MAIN");
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
}

TEST_F(ConferenceScreenTest, BulletinListF2WithoutANameDoesNothing) {
  TabTo(kBltListField);
  console.Then([this] {
    EXPECT_EQ(console.Text(23, 28, 24), "F2 to Edit BLT List File");
    EXPECT_EQ(console.Attr(23, 28), colours.editColour);
  });
  console.Keys({key::kF2, key::kEscape});
  Edit();
  EXPECT_TRUE(listEdits.empty());
  EXPECT_EQ(console.Text(23, 28, 24), std::string(24, ' ')) << "the prompt is removed";
  EXPECT_EQ(console.Attr(23, 28), colours.screenColour);
}

TEST_F(ConferenceScreenTest, BulletinListF2OpensTheListEditorAndTheScreenComesBack) {
  record.BltListFile = "C:\\BBS\\BLT.LST";
  std::string before;
  onListEdit = [this] {
    dos.ClearBox(1, 1, 25, 80, 0x07);  // the list editor draws its own screen
  };
  TabTo(kBltListField);
  console.Then([&] { before = Rows1To24(); });
  console.Key(key::kF2);
  // Keys typed while the list editor ran are discarded; these come later.
  console.Pause(Millis(1));
  console.Then([&] { EXPECT_EQ(Rows1To24(), before); });
  console.Key(key::kEscape);
  Edit();
  ASSERT_EQ(listEdits.size(), 1u);
  EXPECT_EQ(listEdits[0], (std::pair<ListKind, std::string>{ListKind::kBulletins, "C:\\BBS\\BLT.LST"}));
  EXPECT_EQ(record.BltListFile, "C:\\BBS\\BLT.LST");
}

TEST_F(ConferenceScreenTest, ListKindsOfTheFourListFields) {
  record.BltListFile = "B";
  record.DoorListFile = "D";
  record.DirListFile = "R";
  record.DlPathFile = "P";
  const std::vector<std::pair<int, std::string>> prompts = {
      {28, "F2 to Edit BLT List File"},
      {28, "F2 to Edit DOOR List File"},
      {28, "F2 to Edit DIR List File"},
      {23, "F2 to Edit DOWNLOAD PATH List File"}};
  TabTo(kBltListField);
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    // Copied out of the pair: clang 14 cannot capture structured bindings.
    const int column = prompts[i].first;
    const std::string text = prompts[i].second;
    console.Then([this, column, text] {
      EXPECT_EQ(console.Text(23, column, static_cast<int>(text.size())), text);
    });
    console.Key(key::kF2).Pause(Millis(1)).Key(key::kTab);
    // The menu file field between two list fields.
    if (i < 2) console.Key(key::kTab);
  }
  console.Key(key::kEscape);
  Edit();
  const std::vector<std::pair<ListKind, std::string>> expected = {{ListKind::kBulletins, "B"},
                                                                   {ListKind::kDoors, "D"},
                                                                   {ListKind::kDirectories, "R"},
                                                                   {ListKind::kDownloadPaths, "P"}};
  EXPECT_EQ(listEdits, expected);
}

TEST_F(ConferenceScreenTest, F3OnTheDoorMenuEditsTheGraphicsVersion) {
  record.DoorMenuFile = "C:\\BBS\\DOORS";
  TabTo(kDoorMenuField);
  console.Then([this] {
    EXPECT_EQ(console.Text(24, 12, 56), " F2 to Edit Ascii text File or F3 to Edit Graphics File ");
  });
  console.Keys({key::kF3, key::kF2, key::kEscape});
  Edit();
  const std::vector<std::pair<int, std::string>> expected = {
      {key::kF3, "C:\\BBS\\DOORSG."}, {key::kF2, "C:\\BBS\\DOORS"}};
  EXPECT_EQ(externalEdits, expected);
}

TEST_F(ConferenceScreenTest, UploadListFieldsEditTheTextFileOnlyWithF2) {
  record.PubUploadList = "C:\\BBS\\UPLOAD.LST";
  TabTo(kPubUploadListField);
  console.Then([this] {
    EXPECT_NE(console.Row(24).find(" F2 to Edit UPLOAD.LST File "), std::string::npos);
  });
  console.Keys({key::kF3, key::kF2, key::kEscape});
  Edit();
  const std::vector<std::pair<int, std::string>> expected = {{key::kF2, "C:\\BBS\\UPLOAD.LST"}};
  EXPECT_EQ(externalEdits, expected);
}

TEST_F(ConferenceScreenTest, F7AndF8CopyAPathFromOneConferenceToTheNext) {
  record.PubUploadDir = "C:\\UP\\MAIN\\";
  TabTo(kPubUploadDirField);
  console.Keys({key::kF7, key::kEscape});
  Edit(0);
  EXPECT_EQ(record.PubUploadDir, "C:\\UP\\MAIN\\") << "F7 keeps the value";

  ConferenceRecord second = record;
  second.PubUploadDir.clear();
  record = second;
  TabTo(kPubUploadDirField);
  console.Keys({key::kF8});
  console.Then([this] { EXPECT_EQ(console.Screen().Cursor().row, 12) << "F8 moved on"; });
  console.Key(key::kEscape);
  Edit(1);
  EXPECT_EQ(record.PubUploadDir, "C:\\UP\\MAIN\\");
}

TEST_F(ConferenceScreenTest, DirectoryIndexFileHoldsWhatTheRecordHolds) {
  TabTo(kDirIndexField);
  console.Type(std::string(35, 'X'));
  console.Key(key::kEscape);  // the field ended after 30; this leaves from Echo
  Edit();
  EXPECT_EQ(record.DirIndexFile, std::string(30, 'X'));
}

// Record fields wider than the screen's fields (the directory list name
// holds 35 bytes, the upload lists 30), or filled with NUL bytes, are drawn
// cut to the field: the labels beside them and the next rows stay whole.
TEST_F(ConferenceScreenTest, ValuesWiderThanTheirFieldsStayInsideThem) {
  record.DirListFile = std::string(35, '\0');
  record.PubUploadList = "C:\\LISTS\\" + std::string(21, 'U');
  record.DlPathFile = std::string(30, 'D');
  console.Key(key::kEscape);
  Edit();
  EXPECT_EQ(console.Text(17, 49, 30), std::string(30, ' '));
  EXPECT_EQ(console.Text(17, 47, 1), ":");
  EXPECT_EQ(console.Text(18, 1, 29), "  File Download Paths Listing") << "nothing wraps onto the next row";
  EXPECT_EQ(console.Text(11, 19, 27), "C:\\LISTS\\" + std::string(18, 'U'));
  EXPECT_EQ(console.Text(11, 46, 2), " :");
  EXPECT_EQ(console.Text(18, 49, 30), std::string(30, 'D'));
}

TEST_F(ConferenceScreenTest, PagingRestoresTheLabelsAndRedrawsOnlyTheValues) {
  record.ConfName = "A LONG CONFERENCE NAME";
  record.DlPathFile = "C:\\BBS\\DLPATH.LST";
  console.Key(key::kPgDn);
  Edit(0);
  EXPECT_EQ(state.ExitCommand, Command::kPageDown);

  ConferenceRecord next;
  next.ConfName = "AB";
  next.MsgBase = "C:\\MSG\\AB";
  next.MsgBlocks = 1;
  record = next;
  console.Key(key::kEscape);
  Edit(1);
  EXPECT_EQ(console.Text(4, 23, 25), "AB" + std::string(23, ' '))
      << "nothing of the previous conference's name is left";
  EXPECT_EQ(console.Text(18, 49, 30), std::string(30, ' '));
  EXPECT_EQ(console.Text(4, 3, 20), "Conference Name   : ");
  EXPECT_EQ(console.Text(2, 22, 37), "Editing Conference Configuration #  1");
}

}  // namespace
}  // namespace lumora
