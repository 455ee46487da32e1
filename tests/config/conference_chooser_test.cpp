// Menu item [A] on the headless console over a real conference data file in
// a temporary drive: the chooser and its answers, the listing, adding a
// conference with its message base and index, editing and paging, and the
// start-up refusal of a damaged conference file.
#include "config/conference_chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/lmcfg_app.h"
#include "platform/keys.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

// Taken from the field itself, so the full-width test follows the record layout.
constexpr std::size_t kConferencePathWidth = conference_field::kMsgBase.width;

// The prompt for three conferences, 75 characters long, which puts the answer field at column 76.
// It has no trailing blanks because it is compared with a trimmed row.
constexpr const char* kPrompt =
    "     Conference # to Edit [0-2]   (A)= Add Conf. <Q>=Abort <L>=List Confs.:";

// A record with plausible levels and one message block. Tests change only what they are about and
// compare the result with a record built the same way.
ConferenceRecord Conference(const std::string& name, const std::string& msgBase) {
  ConferenceRecord r;
  r.ConfName = name;
  r.MsgBase = msgBase;
  r.ReadLevel = r.ReplyLevel = r.WriteLevel = 10;
  r.PubUploadLevel = 20;
  r.PrivUploadLevel = 255;
  r.MsgBlocks = 1;
  r.Public = 1;
  return r;
}

// A test writes the conference file, calls Start, queues keys and checks, and then calls
// RunChooser, which works through the queue. Checks queued with Then run between the keys around
// them, so they see the screen as it is at that point.
class ConferenceChooserTest : public BoardTest {
 protected:
  ConferenceChooserTest() {
    std::filesystem::create_directories(root.Path() / "BBS");
    std::filesystem::create_directories(root.Path() / "LMCFG");
    // The current directory is where the conference file is looked for, which is why the tests
    // write it to BBS.
    dos.ChangeDir("C:\\BBS");
    dos.SetProgramPath("C:\\LMCFG\\LMCFG.EXE");
  }

  // LMCONF.@@@ as the board keeps it: the record length, then the records.
  void WriteConferences(const std::vector<ConferenceRecord>& conferences) {
    // The record length is stored low byte first: F4 01 is 0x01F4, that is 500.
    std::string bytes = "\xF4\x01";
    for (const ConferenceRecord& r : conferences) {
      const auto encoded = EncodeConference(r);
      bytes.append(encoded.begin(), encoded.end());
    }
    root.WriteFile("BBS/LMCONF.@@@", bytes);
  }
  std::string ConferenceFile() const { return root.ReadFile("BBS/LMCONF.@@@"); }
  // Records follow the two length bytes, so record 1 starts at 502 and record 2 at 1002. The
  // access with at() throws when the file is too short, so a missing record fails the test and is
  // not read as rubbish.
  ConferenceRecord RecordOnFile(int k) const {
    const std::string bytes = ConferenceFile();
    std::array<std::uint8_t, kConferenceRecordLength> raw{};
    const std::size_t offset = 2 + kConferenceRecordLength * static_cast<std::size_t>(k);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      raw[i] = static_cast<std::uint8_t>(bytes.at(offset + i));
    }
    return DecodeConference(raw);
  }

  // Has to come after the conference file is written, since start-up reads that file or creates a
  // fresh one.
  void Start() { ASSERT_TRUE(app.StartUp()) << app.FatalMessage(); }
  // The headless console throws when the program wants a key and none is queued. That is turned
  // into a failure with the screen contents, so the test ends instead of hanging.
  void RunChooser() {
    try {
      app.Conferences().Run();
    } catch (const HeadlessKeysExhausted&) {
      ADD_FAILURE() << "the chooser waited for more keys\n" << console.Dump();
    }
  }
  // An answer at the chooser prompt.
  void Answer(const std::string& text) { console.Type(text).Key(key::kEnter); }
  // Rows count from 1, so 0 is free to mean that the text is nowhere on the screen.
  int FindRow(const std::string& text) const {
    for (int row = 1; row <= 25; ++row) {
      if (console.Row(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }

  // Members are built before the constructor's body runs and before a test writes its files, so
  // the conference file can only be taken in by StartUp.
  LmcfgApp app{dos};
};

// Follows the first conference from an empty file to the stored record, the copy in memory, the
// message base and its index.
TEST_F(ConferenceChooserTest, FirstAddOnAFreshFileAppendsOneRecord) {
  Start();
  // A fresh file is the record length and two zero bytes. The length 4 is given explicitly because
  // the literal contains zeros.
  EXPECT_EQ(ConferenceFile(), std::string("\xF4\x01\x00\x00", 4));
  console.Then([this] {
    EXPECT_EQ(console.Text(10, 20, 41), "Enter `A' to insert your first conference");
    EXPECT_EQ(console.Text(2, 18, 43), "Lumora Configuration & Setup Utility v4.11 ");
  });
  Answer("a");
  console.Then([this] {
    EXPECT_EQ(console.Text(2, 22, 37), "Editing Conference Configuration #  0");
  });
  // Enter goes from the name to the message path, and Esc leaves the screen and stores the
  // conference. Both texts are typed in small letters and stored in capitals.
  console.Type("main board").Key(key::kEnter).Type("c:\\msg\\main").Key(key::kEscape);
  console.Then([this] {
    EXPECT_EQ(console.Row(5).substr(0, 31), "     Conference # to Edit [0-0]");
  });
  // An empty answer leaves the chooser, so RunChooser returns.
  Answer("");
  RunChooser();
  // Nothing left in the queue shows that each key was taken and each queued check was really run.
  EXPECT_TRUE(console.ScriptDone());

  const std::string file = ConferenceFile();
  // 2 bytes of length and one record of 500: the two zero bytes of the fresh file do not remain in
  // front of the record.
  ASSERT_EQ(file.size(), 502u);
  EXPECT_EQ(file.substr(0, 2), "\xF4\x01");
  EXPECT_EQ(app.State().conferences.ConfCount(), 1);
  ConferenceRecord expected = Conference("MAIN BOARD", "C:\\MSG\\MAIN");
  // A first conference starts with 10 here, whereas the helper gives 20.
  expected.PubUploadLevel = 10;
  EXPECT_EQ(RecordOnFile(0), expected);
  // The copy of conference 0 kept in memory must follow the file.
  EXPECT_EQ(app.State().conferences.MainConfCopy(), expected);
  EXPECT_EQ(root.ReadFile("MSG/MAIN"), FreshMessageBase());
  EXPECT_EQ(FreshMessageBase().size(), 128u);
  // One message block takes 4096 bytes of index, all zero at first.
  EXPECT_EQ(root.ReadFile("MSG/MAIN.NDX"), std::string(4096, '\0'));
}

TEST_F(ConferenceChooserTest, PromptRangeAndANumberPastTheLastShowsTheChooserAgain) {
  WriteConferences({Conference("ZERO", "C:\\MSG\\ZERO"), Conference("ONE", "C:\\MSG\\ONE"),
                    Conference("TWO", "C:\\MSG\\TWO")});
  Start();
  console.Then([this] { EXPECT_EQ(TrimRight(console.Row(5)), kPrompt); });
  // With three conferences the highest number is 2, so 3 is the first one past the end.
  Answer("3");
  console.Then([this] {
    EXPECT_EQ(TrimRight(console.Row(5)), kPrompt) << "the chooser again";
    EXPECT_EQ(FindRow("Editing Conference"), 0);
  });
  Answer("2");
  console.Then([this] {
    EXPECT_EQ(console.Text(2, 22, 37), "Editing Conference Configuration #  2");
    EXPECT_EQ(console.Text(4, 23, 3), "TWO");
  });
  // Alt-C empties the name field; otherwise the new name would be typed over "TWO" and the rest of
  // the field.
  console.Key(key::kAltC).Type("third").Key(key::kEscape);
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
  // Record 2 starts at 1002 and its name lies 40 bytes in, filled with blanks to 25 characters.
  EXPECT_EQ(ConferenceFile().substr(1002 + 40, 25), "THIRD" + std::string(20, ' '));
  EXPECT_EQ(RecordOnFile(1).ConfName, "ONE");
}

// The mouse at the chooser: the wheel puts the next or previous conference
// number into the answer field (wrapping), a click on the field takes it,
// a click on a choice answers it; the wheel goes on through the listing.
TEST_F(ConferenceChooserTest, TheMouseAtTheChooser) {
  WriteConferences({Conference("ZERO", "C:\\MSG\\ZERO"), Conference("ONE", "C:\\MSG\\ONE"),
                    Conference("TWO", "C:\\MSG\\TWO")});
  // The prompt is on row 5, so only the column differs between these events.
  const auto at = [](key::MouseEvent event, int col) { return key::Mouse(event, 5, col); };
  Start();
  console.Key(at(key::MouseEvent::kWheelUp, 76))
      .Then([this] { EXPECT_EQ(console.Text(5, 76, 3), "2  ") << "up from nothing: the last"; })
      .Key(at(key::MouseEvent::kWheelDown, 76))
      .Then([this] { EXPECT_EQ(console.Text(5, 76, 3), "0  ") << "down past the last: the first"; })
      .Key(at(key::MouseEvent::kWheelDown, 76))
      .Key(at(key::MouseEvent::kClick, 20))  // the prompt's text: nothing
      .Then([this] {
        EXPECT_EQ(console.Text(5, 76, 3), "1  ");
        EXPECT_EQ(FindRow("Editing Conference"), 0);
      })
      .Key(at(key::MouseEvent::kClick, 77))  // the answer field
      .Then([this] { EXPECT_EQ(console.Text(2, 22, 37), "Editing Conference Configuration #  1"); })
      .Key(key::kEscape)
      .Key(at(key::MouseEvent::kClick, 65))  // <L>=List Confs.
      .Then([this] { EXPECT_GT(FindRow("Press a key to return to Conference Editor"), 0) << console.Dump(); })
      .Key(key::Mouse(key::MouseEvent::kWheelDown, 10, 10))
      .Then([this] { EXPECT_EQ(TrimRight(console.Row(5)), kPrompt) << "the chooser again"; })
      .Key(at(key::MouseEvent::kClick, 52));  // <Q>=Abort
  // The click on <Q>=Abort is the last event; the run returns without an empty answer.
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
  EXPECT_EQ(RecordOnFile(1).ConfName, "ONE");
}

struct AnswerCase {
  const char* name;
  std::string answer;
  // True when the second answer is taken as well, false when the first one already left the
  // chooser.
  bool chooserAgain;
};

class ChooserAnswerTest : public ConferenceChooserTest,
                          public ::testing::WithParamInterface<AnswerCase> {};

// After an answer the chooser either goes back to the main menu or asks
// again; asking again takes the second (empty) answer.
TEST_P(ChooserAnswerTest, GoesBackToTheMenuOrAsksAgain) {
  WriteConferences({Conference("ZERO", "C:\\MSG\\ZERO")});
  Start();
  Answer(GetParam().answer);
  // "X" is no number: it edits conference 0, left again with Esc.
  if (GetParam().answer == "X") console.Key(key::kEscape);
  Answer("");
  RunChooser();
  // If the first answer led back to the menu, the Enter of the second is still in the queue and
  // the script is not done.
  EXPECT_EQ(console.ScriptDone(), GetParam().chooserAgain);
}

// A negative number leaves the chooser like an empty answer, while 1, with conference 0 as the
// only one, is past the last and asks again.
INSTANTIATE_TEST_SUITE_P(Answers, ChooserAnswerTest,
                         ::testing::Values(AnswerCase{"Empty", "", false},
                                           AnswerCase{"Quit", "q", false},
                                           AnswerCase{"Negative", "-1", false},
                                           AnswerCase{"PastTheLast", "1", true},
                                           AnswerCase{"NoNumberIsZero", "X", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Seven conferences fill a page, so the eighth appears only after the question for more.
TEST_F(ConferenceChooserTest, ListingOfEightPausesAfterSeven) {
  std::vector<ConferenceRecord> conferences;
  for (int k = 0; k < 8; ++k) {
    conferences.push_back(Conference("CONF" + std::to_string(k), "C:\\MSG\\C" + std::to_string(k)));
  }
  // Conference 0 differs from the others in both flags, so the two pages show Yes and No for each
  // of them. Private is the reverse of the Public flag.
  conferences[0].Echo = 1;
  conferences[0].Public = 0;
  WriteConferences(conferences);
  Start();
  Answer("l");
  console.Then([this] {
    EXPECT_EQ(console.Text(1, 29, 23), "Your Conference Listing");
    const int row = FindRow("CONF0");
    ASSERT_GT(row, 0) << console.Dump();
    // The number and the name take the first 34 columns, so the label "Path:" begins in column 35
    // and the path itself in column 41.
    EXPECT_EQ(console.Text(row, 1, 40), " 0: CONF0                         Path: ");
    EXPECT_EQ(TrimRight(console.Row(row + 1)),
              "    Sec Lvl: 10    Private: Yes   Echoed : Yes");
    // Column 7 lies in the name and column 35 on the label "Path:". Values are drawn with
    // LabelAttr and labels with ValueAttr, whatever the names suggest.
    EXPECT_EQ(console.Attr(row, 7), app.State().colours.LabelAttr(15, 4)) << "values";
    EXPECT_EQ(console.Attr(row, 35), app.State().colours.ValueAttr(11, 1)) << "labels";
    EXPECT_GT(FindRow("CONF6"), 0);
    EXPECT_EQ(FindRow("CONF7"), 0);
    EXPECT_GT(FindRow("More? [Y,n] :"), 0);
  });
  console.Key(' ');
  console.Then([this] {
    const int row = FindRow("CONF7");
    ASSERT_GT(row, 0) << console.Dump();
    EXPECT_EQ(TrimRight(console.Row(row + 1)), "    Sec Lvl: 10    Private: No    Echoed : No");
    EXPECT_GT(FindRow("Press a key to return to Conference Editor"), 0);
  });
  console.Key(' ');
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
}

// A message path of the full 40 characters ends its line in column 80; the
// conference still takes three lines, so a page of seven fits above
// "More? [Y,n] :" and none of it scrolls away.
TEST_F(ConferenceChooserTest, FullWidthMessagePathsKeepThreeLinesPerConference) {
  std::vector<ConferenceRecord> conferences;
  for (int k = 0; k < 8; ++k) {
    std::string path = "C:\\MSG\\C" + std::to_string(k);
    // Filling up with X gives a visible last character: from column 41, 40 characters end exactly
    // in column 80.
    path.resize(kConferencePathWidth, 'X');
    conferences.push_back(Conference("CONF" + std::to_string(k), path));
  }
  WriteConferences(conferences);
  Start();
  Answer("l");
  console.Then([this] {
    EXPECT_EQ(FindRow("CONF0"), 3) << console.Dump();
    EXPECT_EQ(console.Text(3, 80, 1), "X");
    EXPECT_EQ(TrimRight(console.Row(4)), "    Sec Lvl: 10    Private: No    Echoed : No");
    // The listing starts on row 3 with three rows to a conference: 3 + 6 * 3 = 21. Conference 6
    // ends on row 23, and the question follows on row 24. An extra line break after column 80
    // would push these rows down.
    EXPECT_EQ(FindRow("CONF6"), 21);
    EXPECT_EQ(FindRow("More? [Y,n] :"), 24);
  });
  console.Key('n');
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
}

// The listing number follows its one blank directly, without padding.
TEST_F(ConferenceChooserTest, ListingNumberFollowsItsBlank) {
  std::vector<ConferenceRecord> conferences;
  // Eleven conferences put number 10, the first with two digits, on the second page.
  for (int k = 0; k < 11; ++k) {
    conferences.push_back(Conference("CONF" + std::to_string(k), "C:\\MSG\\C" + std::to_string(k)));
  }
  WriteConferences(conferences);
  Start();
  Answer("l");
  console.Then([this] { EXPECT_EQ(console.Text(3, 1, 10), " 0: CONF0 "); });
  console.Key(' ');
  console.Then([this] {
    const int row = FindRow("CONF10");
    ASSERT_GT(row, 0) << console.Dump();
    // The second digit moves the colon to column 4 and the name to column 6, one column further
    // right than on the first page.
    EXPECT_EQ(console.Text(row, 1, 11), " 10: CONF10");
    EXPECT_EQ(console.Attr(row, 2), app.State().colours.LabelAttr(15, 4)) << "the number is a value";
    EXPECT_EQ(console.Attr(row, 4), app.State().colours.ValueAttr(11, 1));
  });
  console.Key(' ');
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
}

TEST_F(ConferenceChooserTest, NoAtMoreEndsTheListing) {
  // Eight conferences are just enough to bring up the question for more; with seven there would be
  // no second page to refuse.
  WriteConferences(std::vector<ConferenceRecord>(8, Conference("SAME", "C:\\MSG\\SAME")));
  Start();
  Answer("L");
  console.Key('n');
  console.Then([this] {
    // After "n" the chooser comes back at once, without the closing pause of a listing read to its
    // end.
    EXPECT_EQ(FindRow("Press a key"), 0);
    EXPECT_GT(FindRow("Conference # to Edit [0-7]"), 0);
  });
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
}

TEST_F(ConferenceChooserTest, ListingWithoutConferencesPausesAndAsksAgain) {
  Start();
  SteadyTime asked{};
  // The time is taken just before Enter, the key that starts the pause.
  console.Type("L").Then([&] { asked = console.Time().Now(); }).Key(key::kEnter);
  // The note stays two seconds (36 timer ticks), then the chooser is back.
  console.Then([&] {
    // 36 ticks at about 18.2 a second are some 1978 milliseconds, so 1970 leaves a little room for
    // rounding.
    EXPECT_GE(console.Time().Now() - asked, std::chrono::milliseconds(1970));
    EXPECT_GT(FindRow("Enter `A' to insert your first conference"), 0);
  });
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
}

// A new conference takes over most settings of conference 0. Its name, directory index file and
// tail bytes start empty, and of the message path only the directory is kept.
TEST_F(ConferenceChooserTest, SecondConferenceIsPrefilledFromTheFirst) {
  ConferenceRecord main = Conference("MAIN", "C:\\MSG\\MAIN");
  main.DirIndexFile = "C:\\BBS\\DIRIDX";
  main.BltListFile = "C:\\BBS\\BLT.LST";
  main.PubUploadDir = "C:\\UP\\";
  main.Echo = 1;
  // A value other than zero shows that the tail is cleared for the new conference and not copied.
  main.Tail[0] = 0x55;
  WriteConferences({main});
  Start();
  Answer("A");
  console.Then([this] {
    EXPECT_EQ(console.Text(2, 22, 37), "Editing Conference Configuration #  1");
    EXPECT_EQ(console.Text(4, 23, 25), std::string(25, ' '));
    EXPECT_EQ(console.Text(5, 23, 8), "C:\\MSG\\ ");
    EXPECT_EQ(console.Text(20, 32, 30), std::string(30, ' '));
    EXPECT_EQ(console.Text(15, 49, 14), "C:\\BBS\\BLT.LST");
  });
  // The message path's cursor starts at its end.
  console.Type("second").Key(key::kEnter).Type("sub").Key(key::kEscape);
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());

  // Starting from the first record means that a setting not copied fails the comparison, apart
  // from the four members changed below.
  ConferenceRecord expected = main;
  expected.ConfName = "SECOND";
  expected.MsgBase = "C:\\MSG\\SUB";
  expected.DirIndexFile.clear();
  expected.Tail.fill(0);
  EXPECT_EQ(RecordOnFile(1), expected);
  // 2 + 2 * 500 bytes.
  EXPECT_EQ(ConferenceFile().size(), 1002u);
  EXPECT_TRUE(root.Exists("MSG/SUB.NDX"));
}

TEST_F(ConferenceChooserTest, RootMessageBaseIsRefusedAndTheScreenReopensOnTheMessagePath) {
  // "C:\MAIN" lies directly in the root directory, which is not accepted for a message base even
  // when it comes from the file and was not typed.
  WriteConferences({Conference("MAIN", "C:\\MAIN")});
  Start();
  Answer("0");
  console.Key(key::kEscape);  // leaves the screen from the first field
  console.Then([this] { EXPECT_GT(FindRow("Path in Question: C:\\"), 0) << console.Dump(); });
  // Any key is enough here to clear the message; only then does the screen open again.
  console.Key(' ');
  console.Then([this] {
    EXPECT_EQ(FindRow("Path in Question"), 0);
    EXPECT_EQ(console.Screen().Cursor().row, 5) << "on the message path";
    // The edit colour on the first column of the path shows that this field is active, not merely
    // that the cursor stands there.
    EXPECT_EQ(console.Attr(5, 23), app.State().colours.editColour);
  });
  console.Key(key::kAltC).Type("C:\\MSG\\MAIN").Key(key::kEscape);
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
  EXPECT_EQ(RecordOnFile(0).MsgBase, "C:\\MSG\\MAIN");
  EXPECT_FALSE(root.Exists("MAIN")) << "nothing is stored in the root";
  EXPECT_TRUE(root.Exists("MSG/MAIN"));
  EXPECT_TRUE(root.Exists("MSG/MAIN.NDX"));
}

TEST_F(ConferenceChooserTest, MessagePathNamingADirectoryIsSentBack) {
  // A directory already has the name that the message base needs, so no file can be created under
  // it.
  std::filesystem::create_directories(root.Path() / "MSG" / "MAIN");
  WriteConferences({Conference("MAIN", "C:\\MSG\\MAIN")});
  Start();
  Answer("0");
  console.Key(key::kEscape);
  console.Then([this] { EXPECT_EQ(console.Screen().Cursor().row, 5) << "on the message path"; });
  // The same directory is fine as a part of the path: the base and its index are then created
  // inside it.
  console.Key(key::kAltC).Type("C:\\MSG\\MAIN\\BASE").Key(key::kEscape);
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
  // The refused path must not leave an index behind.
  EXPECT_FALSE(root.Exists("MSG/MAIN.NDX"));
  EXPECT_TRUE(root.Exists("MSG/MAIN/BASE.NDX"));
}

// The number of message blocks before and after the edit.
struct IndexCase {
  const char* name;
  int from;
  int to;
};

class MessageIndexTest : public ConferenceChooserTest,
                         public ::testing::WithParamInterface<IndexCase> {};

// The index is cut or extended to 4096 bytes for each block, and the part common to both sizes
// must survive unchanged.
TEST_P(MessageIndexTest, IndexFollowsTheMessageBlocksKeepingItsContent) {
  const IndexCase& c = GetParam();
  ConferenceRecord main = Conference("MAIN", "C:\\MSG\\MAIN");
  main.MsgBlocks = static_cast<std::uint8_t>(c.from);
  WriteConferences({main});
  std::string index;
  // The letters repeat every 23 bytes, which does not divide 4096: block 0 starts with A and block
  // 1 with C. A block copied to the wrong place is therefore noticed.
  for (int i = 0; i < c.from * 4096; ++i) index.push_back(static_cast<char>('A' + i % 23));
  root.WriteFile("MSG/MAIN.NDX", index);
  root.WriteFile("MSG/MAIN", "existing message base");
  Start();
  Answer("0");
  // Round from the first field to the message blocks.
  console.Keys({key::kShiftTab, key::kShiftTab, '0' + c.to, key::kEscape});
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
  EXPECT_EQ(RecordOnFile(0).MsgBlocks, c.to);
  const std::string after = root.ReadFile("MSG/MAIN.NDX");
  ASSERT_EQ(after.size(), static_cast<std::size_t>(c.to) * 4096);
  // Both cases keep two blocks, 8192 bytes. When the index grows, only its size is checked beyond
  // that.
  const std::size_t kept = static_cast<std::size_t>(std::min(c.from, c.to)) * 4096;
  EXPECT_EQ(after.substr(0, kept), index.substr(0, kept));
  EXPECT_EQ(root.ReadFile("MSG/MAIN"), "existing message base") << "an existing base is kept";
}

INSTANTIATE_TEST_SUITE_P(Blocks, MessageIndexTest,
                         ::testing::Values(IndexCase{"FourToTwoCuts", 4, 2},
                                           IndexCase{"TwoToFourExtends", 2, 4}),
                         [](const auto& param) { return std::string(param.param.name); });

// The record and the index agree: a block count outside 1-8 on file is
// written back as 1, the size the index is given.
TEST_F(ConferenceChooserTest, MessageBlocksOutOfRangeOnFileBecomeOneInRecordAndIndex) {
  ConferenceRecord main = Conference("MAIN", "C:\\MSG\\MAIN");
  // 0 is just below the valid range.
  main.MsgBlocks = 0;
  WriteConferences({main});
  Start();
  Answer("0");
  // No field is touched: leaving the screen is enough to correct the record and create the index.
  console.Key(key::kEscape);
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
  EXPECT_EQ(RecordOnFile(0).MsgBlocks, 1);
  EXPECT_EQ(root.ReadFile("MSG/MAIN.NDX").size(), 4096u);
}

TEST_F(ConferenceChooserTest, AddWithAThousandAndTwentyFourConferencesGoesBackToTheMenu) {
  // The list is filled to its limit, so the add has to be refused before an editing screen opens.
  WriteConferences(std::vector<ConferenceRecord>(kMaxConferences, Conference("C", "C:\\MSG\\C")));
  Start();
  Answer("A");
  Answer("");  // left over: the menu is back, no second question
  RunChooser();
  // The second answer is still queued, which shows that the chooser was left right after the
  // first.
  EXPECT_FALSE(console.ScriptDone());
  EXPECT_EQ(ConferenceFile().size(), 2u + 500u * kMaxConferences);
}

// Up to 1000 conferences the prompt is as it always was, with the answer
// field on columns 78-80. Beyond, the field takes four places (so 1000-1023
// can be typed) and one blank before the choices keeps it on columns 77-80.
TEST_F(ConferenceChooserTest, AnswerFieldTakesTheHighestNumberAndStaysOnTheLine) {
  struct Case {
    int conferences;
    std::string prompt;
    int fieldColumn;
    std::string answer;  // the highest number
  };
  const Case cases[] = {
      {1000, "     Conference # to Edit [0-999]   (A)= Add Conf. <Q>=Abort <L>=List Confs.:", 78, "999"},
      {1001, "     Conference # to Edit [0-1000] (A)= Add Conf. <Q>=Abort <L>=List Confs.:", 77, "1000"},
      {1024, "     Conference # to Edit [0-1023] (A)= Add Conf. <Q>=Abort <L>=List Confs.:", 77, "1023"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conferences);
    std::vector<ConferenceRecord> conferences(static_cast<std::size_t>(c.conferences),
                                              Conference("C", "C:\\MSG\\C"));
    // Only the last record has a name of its own, so finding it on the screen proves that the
    // highest number was read in full and not cut to three digits.
    conferences.back().ConfName = "LAST";
    WriteConferences(conferences);
    // The number of conferences is taken in at start-up, so each case needs a program object of
    // its own.
    LmcfgApp run{dos};
    ASSERT_TRUE(run.StartUp()) << run.FatalMessage();
    console.Then([&] {
      const int row = FindRow("Conference # to Edit");
      ASSERT_GT(row, 0) << console.Dump();
      EXPECT_EQ(console.Row(row).substr(0, c.prompt.size()), c.prompt);
      // The check runs when the first key is wanted, with the cursor on the first place of the
      // answer field. The field ends in column 80 in each case: 78 + 3 - 1 and 77 + 4 - 1.
      EXPECT_EQ(dos.CursorCol(), c.fieldColumn);
      EXPECT_EQ(run.State().AnswerWidth, static_cast<int>(c.answer.size()));
    });
    Answer(c.answer);
    console.Then([&] {
      // The heading has 36 characters before the number, so the width grows with the digits of the
      // answer.
      EXPECT_EQ(console.Text(2, 22, 35 + static_cast<int>(c.answer.size()) + 1),
                "Editing Conference Configuration #  " + c.answer);
      EXPECT_EQ(console.Text(4, 23, 4), "LAST");
    });
    console.Key(key::kEscape);
    Answer("");
    // RunChooser works on the fixture's app, so the same guard against missing keys is repeated
    // here for the local object.
    try {
      run.Conferences().Run();
    } catch (const HeadlessKeysExhausted&) {
      ADD_FAILURE() << "the chooser waited for more keys\n" << console.Dump();
    }
    EXPECT_TRUE(console.ScriptDone());
  }
}

// PgDn after the last conference goes on with the first, and PgUp before the first goes to the
// last.
TEST_F(ConferenceChooserTest, PagingWrapsAroundTheConferences) {
  WriteConferences({Conference("ZERO", "C:\\MSG\\ZERO"), Conference("ONE", "C:\\MSG\\ONE"),
                    Conference("TWO", "C:\\MSG\\TWO")});
  Start();
  Answer("2");
  console.Key(key::kPgDn);
  console.Then([this] {
    EXPECT_EQ(console.Text(2, 22, 37), "Editing Conference Configuration #  0");
    EXPECT_EQ(console.Text(4, 23, 4), "ZERO");
    // EditIndex counts from 1 while the heading counts from 0, so conference 0 has index 1.
    EXPECT_EQ(app.Conferences().Editing().EditIndex, 1);
  });
  console.Key(key::kPgUp);
  console.Then([this] {
    EXPECT_EQ(console.Text(2, 22, 37), "Editing Conference Configuration #  2");
    EXPECT_EQ(console.Text(4, 23, 4), "TWO ");
  });
  console.Key(key::kEscape);
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
}

// Entries for a new conference that lack something needed for storing it.
struct DroppedAddCase {
  const char* name;
  std::string confName;
  std::string msgBase;
};

class DroppedAddTest : public ConferenceChooserTest,
                       public ::testing::WithParamInterface<DroppedAddCase> {};

// The add is given up without a message: the chooser returns with its invitation to add a first
// conference, as if nothing had been typed.
TEST_P(DroppedAddTest, AddIsDroppedWithoutAWord) {
  Start();
  Answer("A");
  // In the case without a name Type gets an empty text, so Enter leaves the name field blank.
  console.Type(GetParam().confName).Key(key::kEnter).Type(GetParam().msgBase).Key(key::kEscape);
  console.Then([this] { EXPECT_GT(FindRow("Enter `A' to insert your first conference"), 0); });
  Answer("");
  RunChooser();
  EXPECT_TRUE(console.ScriptDone());
  // Neither a record nor a changed header may remain from the dropped add.
  EXPECT_EQ(ConferenceFile(), std::string("\xF4\x01\x00\x00", 4));
  EXPECT_EQ(app.State().conferences.ConfCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Adds, DroppedAddTest,
    ::testing::Values(DroppedAddCase{"WithoutName", "", "C:\\MSG\\MAIN"},
                      DroppedAddCase{"WithoutDrive", "MAIN", "\\MSG\\MAIN"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ConferenceChooserTest, ConferenceFileWithRecordLengthZeroStopsTheProgram) {
  // The length 2 is given explicitly because a literal beginning with a zero byte would otherwise
  // make an empty string. A record length of 0 cannot divide the 500 bytes that follow into
  // records.
  std::string damaged = std::string("\x00\x00", 2) + std::string(500, 'x');
  root.WriteFile("BBS/LMCONF.@@@", damaged);
  // Text put on the screen before the run, so that its return afterwards can be checked.
  dos.PrintAt("the shell's screen", 3, 5, 0x07);
  // This key is there to remain unread: a menu would have taken it.
  console.Key(key::kEscape);
  // The whole program is run here, not just the chooser, because the refusal belongs to start-up
  // and shows in the exit code.
  EXPECT_NE(app.Run(), 0);
  // The message names the file with its full path, so the user can tell which one is damaged.
  EXPECT_NE(app.FatalMessage().find("C:\\BBS\\LMCONF.@@@"), std::string::npos)
      << app.FatalMessage();
  EXPECT_EQ(ConferenceFile(), damaged) << "the file is left as it was";
  EXPECT_EQ(console.Text(3, 5, 18), "the shell's screen") << "the screen is given back";
  EXPECT_FALSE(console.ScriptDone()) << "no menu was shown";
}

}  // namespace
}  // namespace lumora
