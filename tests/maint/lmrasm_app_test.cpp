// lmrasm on the headless console: start-up from its home directory, the
// main menu keys, the index rebuild, the editor definitions, items 6 and 7,
// and the failure screen when the user files cannot be opened.
#include "maint/lmrasm_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <cerrno>

#include "maint/editor_definitions.h"
#include "maint/user_index.h"
#include "platform/keys.h"
#include "tests/support/maint_fixture.h"

namespace lumora {
namespace {

using testing::MakeUser;

// Shared by the menu tests. A test first queues keys and screen checks on the console and adjusts
// options, then calls RunApp(), which plays the queue to its end. Because the queue is played in
// order, a check has to be queued before the key that changes the screen it looks at.
class LmrasmTest : public testing::MaintBoardTest {
 protected:
  // Items 1, 3 and 4 are replaced by functions that only note their item number in calls, so a
  // test sees which items ran and in which order. The command tail ends in a backslash on purpose;
  // the home directory test relies on that form.
  LmrasmTest() {
    options.commandTail = "C:\\BBS\\";
    options.functions.editUsers = [this](LmrasmApp&) { calls.push_back(1); };
    options.functions.packUsers = [this](LmrasmApp&) { calls.push_back(3); };
    options.functions.purgeUsers = [this](LmrasmApp&) { calls.push_back(4); };
    // Stands in for the system call that would replace the running process. It notes the arguments
    // and returns an error number, so the application takes its "could not be started" path and
    // the test process lives on.
    options.replaceProgram = [this](const std::vector<std::string>& argv) {
      replaced.push_back(argv);
      return ENOEXEC;
    };
    // The first key arrives after start-up, so it is not type-ahead.
    console.Pause(Millis(1));
  }
  // Builds a new application from the current options and copies its results into the fixture,
  // because the application is gone when this returns. A test may call it more than once; calls
  // and replaced are not cleared in between.
  int RunApp(bool readsEveryKey = true) {
    LmrasmApp app(dos, options);
    const int code = app.Run();
    end = app.End();
    written = app.State().console.Written();
    // A key left over means the program ended earlier than the test intended. Runs that fail
    // before the menu pass false to skip this check.
    if (readsEveryKey) {
      EXPECT_TRUE(console.ScriptDone()) << console.Dump();
    }
    return code;
  }
  std::vector<std::uint8_t> Index(char letter) const {
    return ReadBytes(std::string("DATA/pcbndx.") + letter);
  }
  LmrasmOptions options;
  std::vector<int> calls;
  std::vector<std::vector<std::string>> replaced;
  LmrasmEnd end = LmrasmEnd::kExit;
  std::string written;
};

// Text() takes row, column and length, and Attr() takes row and column. The attributes are PC text
// colours: 0x4F is bright white on red, 0x1F bright white on blue. In the code page of the PC, the
// bytes 0x18 and 0x19 in the hint line are the up and down arrows.
TEST_F(LmrasmTest, TheMenuShowsItsItemsAndTheExitSequenceEndsWithZero) {
  console.Then([this] {
    EXPECT_EQ(console.Text(1, 19, 38), "Lumora v4.11 Sysop Maintenance Utility");
    EXPECT_EQ(console.Text(7, 25, 36), "[1] Edit Users                      ");
    EXPECT_EQ(console.Attr(7, 25), 0x4F) << "the selected item is highlighted";
    EXPECT_EQ(console.Attr(8, 25), 0x1F);
    EXPECT_EQ(console.Text(14, 25, 30), "[8] Exit Sysop Utility Program");
    EXPECT_EQ(console.Text(16, 14, 23), "Use \x18 \x19  or press # key");
    EXPECT_NE(console.Row(25).find(std::string(kLmrasmNotice)), std::string::npos);
    EXPECT_EQ(console.Attr(25, 1), 0x4F);
  });
  console.Key('8');
  EXPECT_EQ(RunApp(), 0);
  EXPECT_EQ(end, LmrasmEnd::kExit);
  // Compares the whole output stream, so the exit sequence and one line end must be all that a
  // plain visit to the menu writes there.
  EXPECT_EQ(written, std::string(kAnsiExit) + "\r\n");
}

// Each case is a complete visit to the menu, so its keys must end by leaving it: with 8, with F1,
// or with Enter while item 8 is selected. Leaving adds nothing to calls.
TEST_F(LmrasmTest, MenuKeysChooseTheItems) {
  struct Case {
    const char* why;
    std::vector<int> keys;
    std::vector<int> calls;
  };
  // Item 1 is on row 7, so a click on row 10 means item 4 (7 + 3), while column 70 and row 16 lie
  // outside the items. In the wheel case the selection goes 1, 2, 3, 4 and back to 3, which Enter
  // then runs. In the case with three Downs the selection is on 4 when the digit 1 runs item 1;
  // the Enter that follows runs item 1 again, because the returning menu starts at the top.
  const Case cases[] = {
      {"a digit dispatches at once", {'3', '8'}, {3}},
      {"9 and 0 do nothing", {'9', '0', '4', '8'}, {4}},
      {"Down twice and Enter", {key::kDown, key::kDown, key::kEnter, '8'}, {3}},
      {"Up on item 1 selects item 8", {key::kUp, key::kEnter}, {}},
      {"Down on item 8 wraps to item 1",
       {key::kUp, key::kDown, key::kEnter, '8'}, {1}},
      {"F1 leaves like item 8", {key::kF1}, {}},
      {"the selection starts at 1 each time", {key::kDown, key::kDown, key::kDown, '1', key::kEnter, '8'}, {1, 1}},
      {"a click on item 4", {key::Mouse(key::MouseEvent::kClick, 10, 30), '8'}, {4}},
      {"a click beside the items does nothing",
       {key::Mouse(key::MouseEvent::kClick, 10, 70), key::Mouse(key::MouseEvent::kClick, 16, 30), '3', '8'},
       {3}},
      {"the wheel moves the selection",
       {key::Mouse(key::MouseEvent::kWheelDown, 1, 1), key::Mouse(key::MouseEvent::kWheelDown, 1, 1),
        key::Mouse(key::MouseEvent::kWheelDown, 1, 1), key::Mouse(key::MouseEvent::kWheelUp, 1, 1),
        key::kEnter, '8'},
       {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    calls.clear();
    // The mouse acts on the menu once it is shown (a click typed ahead of
    // it is nothing).
    if (key::IsMouse(c.keys.front())) console.Pause(Millis(1));
    for (int k : c.keys) console.Key(k);
    EXPECT_EQ(RunApp(), 0);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(end, LmrasmEnd::kExit);
    // The pause queued by the constructor serves the first run only. Without a new one, the first
    // key of the next case would count as type-ahead, which follows other rules.
    console.Pause(Millis(1));
  }
}

// The replacement editor reads six keys without waiting: the five letters of the name and the
// Enter after them. They must already be in the keyboard buffer when the function starts, since
// the script itself supplies only the two menu keys.
TEST_F(LmrasmTest, ItemOneTypesSysopAheadForTheUserEditor) {
  std::string typed;
  options.functions.editUsers = [&typed](LmrasmApp& app) {
    for (int i = 0; i < 6; ++i) typed.push_back(static_cast<char>(app.GetDos().ReadKeyNoWait()));
  };
  console.Keys({'1', '8'});
  RunApp();
  EXPECT_EQ(typed, "SYSOP\r");
}

TEST_F(LmrasmTest, KeysTypedDuringAFunctionAreDiscardedButTypeAheadAtStartActs) {
  options.functions.packUsers = [this](LmrasmApp& app) {
    calls.push_back(3);
    app.GetDos().StuffKey('4');  // typed while the pack ran
  };
  console.Keys({'3', '8'});
  RunApp();
  // If the stuffed 4 had survived the return to the menu, item 4 would have run as well and calls
  // would be {3, 4}.
  EXPECT_EQ(calls, std::vector<int>{3});

  calls.clear();
  console.TypedAhead({'4'});
  console.Key('8');
  RunApp();
  EXPECT_EQ(calls, std::vector<int>{4}) << "the key typed while loading acts on the first menu";
}

// The application's state exists only while RunApp() is running, so the values are picked up
// inside the function of item 3 and compared afterwards. The home directory is expected without
// the trailing backslash given on the command line.
TEST_F(LmrasmTest, HomeDirectoryHoldsTheConfigurationAndLineThreeTheUsers) {
  // C:\BBS\ (trailing backslash) holds srconfig and lmconf.@@@; the users
  // come from C:\DATA, line 3.
  WriteConferences({{"MAIN", 0, true}, {"SECOND", 20, false}});
  WriteUsers({MakeUser("SYSOP", 110)});
  std::int32_t count = 0;
  int confCount = 0;
  std::string home;
  options.functions.packUsers = [&](LmrasmApp& app) {
    count = app.State().users.UserCount();
    confCount = app.ConfCount();
    home = app.State().HomeDir;
  };
  console.Keys({'3', '8'});
  RunApp();
  EXPECT_EQ(home, "C:\\BBS");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(confCount, 2);
}

TEST_F(LmrasmTest, AMissingMainDirectoryShowsTheFailureScreenAndEnds) {
  std::filesystem::remove_all(root.Path() / "DATA");
  // The failure comes before the menu, so there is no exit key to queue, and the process code is 1
  // instead of 0.
  EXPECT_EQ(RunApp(/*readsEveryKey=*/false), 1);
  EXPECT_EQ(end, LmrasmEnd::kUserFilesFailed);
  EXPECT_EQ(console.Text(12, 10, 68),
            "Unable to open user file!  Ensure no other programs are accessing it");
  EXPECT_EQ(console.Attr(12, 10), 0x74);
  EXPECT_EQ(console.Text(13, 10, 34), "at this time and run LMRASM again.");
  EXPECT_EQ(console.Tones(), std::vector<int>{9}) << "the warning tune";
  EXPECT_EQ(console.Attr(20, 1), 0x07);
}

// The five users get the records 1 to 5 in the order written. In A, ALBERT (5) precedes ALICE (2),
// so the order is by name and not by record. The caller that begins with a digit and the
// lower-case alan appear in none of the files, as the exact comparisons of A and B and the empty C
// to Z show.
TEST_F(LmrasmTest, IndexFilesHoldTheUsersByInitialInNameOrder) {
  WriteUsers({MakeUser("BOB", 10), MakeUser("ALICE", 10), MakeUser("alan", 10),
              MakeUser("1ST CALLER", 10), MakeUser("ALBERT", 10, /*deleted=*/true)});
  console.Key('2');
  console.Then([this] {
    EXPECT_EQ(console.Text(10, 10, 62),
              "Indexing: A B C D E F G H I J K L M N O P Q R S T U V W X Y Z ");
    EXPECT_EQ(console.Text(12, 31, 19), "Indexing Completed!");
  });
  console.Keys({key::kEnter, '8'});
  RunApp();
  // Builds an expected entry of 27 bytes: the record number in two bytes, low byte first, then the
  // name padded with blanks to 25. The high byte is fixed at 0, so this helper serves record
  // numbers up to 255 only.
  auto entry = [](int record, const std::string& name) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(record), 0};
    std::string padded = name;
    padded.resize(25, ' ');
    bytes.insert(bytes.end(), padded.begin(), padded.end());
    return bytes;
  };
  std::vector<std::uint8_t> a = entry(5, "ALBERT");  // deleted users are indexed
  const std::vector<std::uint8_t> alice = entry(2, "ALICE");
  a.insert(a.end(), alice.begin(), alice.end());
  EXPECT_EQ(Index('A'), a);
  EXPECT_EQ(Index('B'), entry(1, "BOB"));
  // A letter without users must still have its file, with length zero; existence is therefore
  // checked apart from the contents.
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    EXPECT_TRUE(root.Exists(std::string("DATA/pcbndx.") + letter)) << letter;
    EXPECT_TRUE(Index(letter).empty()) << letter;
  }
  EXPECT_NE(written.find(std::string(kAnsiIndexColour)), std::string::npos);
  EXPECT_NE(written.find(std::string(kAnsiPromptColour)), std::string::npos);
}

TEST_F(LmrasmTest, TheRebuildsScreensReachTheTerminalAsTheyAreDrawn) {
  WriteUsers({MakeUser("BOB", 10), MakeUser("ALICE", 10), MakeUser("CAROL", 10)});
  // What the sysop would have seen at each update of the terminal.
  std::vector<std::string> seen;
  // Texts such as the reading counter are overwritten within the same run, so the final screen
  // cannot prove that they were ever shown. Rows 10 and 25 are collected at every update instead;
  // the bar between them keeps a search from matching across the two rows.
  console.OnPresent([&] { seen.push_back(console.Row(10) + "|" + console.Row(25)); });
  console.Keys({'2', key::kEnter, '8'});
  RunApp();
  const auto shown = [&](const std::string& text) {
    return std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(shown("Reading 3 Users >>>")) << "before the user file is read";
  EXPECT_TRUE(shown("Reading 3 Users >>> 3 ")) << "the counter at its end";
  EXPECT_TRUE(shown("Sorting User Index Files"));
  EXPECT_TRUE(shown("Indexing: A ")) << "the letters appear one by one";
  EXPECT_TRUE(shown("Indexing: A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "));
}

// The editor function only sets the flag and the initial in the shared state. The rebuild happens
// on the return to the menu, so the Enter in the script answers the rebuild's closing prompt and
// not a menu item.
TEST_F(LmrasmTest, TheMenuRebuildsTheIndexFirstWhenTheEditorAskedForIt) {
  WriteUsers({MakeUser("ZED", 10)});
  options.functions.editUsers = [](LmrasmApp& app) {
    app.State().IndexNeeded = true;
    app.State().AddedInitials = "Z";
  };
  console.Keys({'1', key::kEnter, '8'});
  RunApp();
  EXPECT_EQ(Index('Z').size(), 27u);
}

// 40000 is 0x9C40, stored low byte first as 0x40, 0x9C. Taken as a signed 16-bit number it is
// 40000 - 65536 = -25536, so a reader has to treat the field as unsigned to get the record back.
TEST(UserIndexTest, RecordNumbersAreStoredAsTheirLow16Bits) {
  IndexEntry high;
  high.Record = 40000;
  high.Name.fill(' ');
  high.Name[0] = 'Q';
  const auto files = BuildIndexFiles({high});
  ASSERT_EQ(files['Q' - 'A'].size(), 27u);
  EXPECT_EQ(files['Q' - 'A'][0], 0x40);
  EXPECT_EQ(files['Q' - 'A'][1], 0x9C);
  EXPECT_EQ(static_cast<std::int16_t>(0x9C40), -25536) << "reads back negative as signed";
}

TEST_F(LmrasmTest, EditorDefinitionsAreFoundAndWrittenToLmrasmCfg) {
  struct Case {
    const char* why;
    std::string typed;
    std::string stored;
  };
  // Creates a file on the host and sets or withholds its execute permission. The contents do not
  // matter, because these tests never start an editor.
  auto program = [this](const std::string& relative, bool executable = true) {
    root.WriteFile(relative, "#!/bin/sh\n");
    ::chmod((root.Path() / relative).c_str(), executable ? 0755 : 0644);
  };
  program("TOOLS/ED.EXE");
  // Two spellings: upper-casing would find the other one.
  program("TOOLS/ed2");
  program("TOOLS/ED2");
  program("TOOLS/NOTES.EXE", false);
  program("DATA/PAINT.COM");
  // A host program that every system has on PATH.
  const std::string sh = "sh";
  // The stored line is the typed one with its first word resolved. For "c:\tools\ed /n" the
  // program is found as ED.EXE, so the path is upper-cased and the extension added, while "/n" is
  // copied as typed. With ed2 and ED2 both on a case-sensitive host, upper-casing would name the
  // other file, so the typed spelling stays.
  const Case cases[] = {
      {"the .EXE beside the name", "C:\\TOOLS\\ED", "C:\\TOOLS\\ED.EXE"},
      {"a DOS path is upper-cased", "c:\\tools\\ed", "C:\\TOOLS\\ED.EXE"},
      {"upper-cased only where it finds the same file", "c:\\tools\\ed2", "c:\\tools\\ed2"},
      {"an .EXE name is kept even if missing", "C:\\NOWHERE\\X.EXE", "C:\\NOWHERE\\X.EXE"},
      {"nothing found: empty", "C:\\NOWHERE\\X", ""},
      {"a file that cannot run is no program", "C:\\TOOLS\\NOTES", ""},
      {"no directory: looked up in the main directory", "paint", "PAINT.COM"},
      {"blanks at both ends go", "  paint  ", "PAINT.COM"},
      {"only the program is checked; arguments keep their case",
       "c:\\tools\\ed /n -c \"set ff=dos\"", "C:\\TOOLS\\ED.EXE /n -c \"set ff=dos\""},
      {"a host program on PATH keeps its spelling", sh, sh},
      {"with arguments", sh + " -c \"set ff=dos\"", sh + " -c \"set ff=dos\""},
      {"a quoted program", "\"C:\\TOOLS\\ED\" x", "\"C:\\TOOLS\\ED\".EXE x"},
      {"a program that is not found blanks the whole line", "nosuchprogram -x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    console.Key('5');
    console.Then([this] { EXPECT_EQ(console.Text(18, 5, 26), "Path/Name of Text Editor: "); });
    // The file written by the previous case fills the fields again, so Alt-C has to empty each one
    // before typing; otherwise the new text would join the old.
    console.Key(key::kAltC);
    console.Type(c.typed);
    console.Keys({key::kEnter, key::kAltC});
    console.Type("C:\\TOOLS\\ED");
    console.Keys({key::kEnter, '8'});
    RunApp();
    // Both lines are always written, an empty one for a program that was not found. That keeps the
    // graphics editor on the second line whatever happens to the first.
    EXPECT_EQ(root.ReadFile("DATA/LMRASM.CFG"), c.stored + "\r\nC:\\TOOLS\\ED.EXE\r\n");
    console.Pause(Millis(1));
  }
}

TEST_F(LmrasmTest, EditorFieldsEditInPlaceAndShowTheirHelp) {
  root.WriteFile("DATA/LMRASM.CFG", "C:\\TOOLS\\ED.EXE\r\nC:\\PAINT.EXE\r\n");
  console.Key('5');
  console.Then([this] {
    // The path has 15 characters and the field is 35 wide, hence the 20 blanks: the highlighted
    // field is filled to its full width.
    EXPECT_EQ(console.Text(18, 31, 35), "C:\\TOOLS\\ED.EXE" + std::string(20, ' '));
    EXPECT_EQ(console.Attr(18, 31), 0x4F);
    EXPECT_EQ(console.Text(23, 32, 17), "Press F1 for Help");
  });
  console.Key(key::kF1);
  console.Then([this] { EXPECT_EQ(console.Text(4, 30, 18), " User File Editor "); });
  // Escape closes only the help window; the field stays open, and End then moves behind the
  // existing text so that the typing appends to it.
  console.Keys({key::kEscape, key::kEnd});
  console.Type(" -x");
  console.Key(key::kEnter);
  // Alt-R brings back the line the field had on entry; Esc ends the field.
  console.Keys({key::kAltC, key::kAltR, key::kEscape, '8'});
  RunApp();
  EXPECT_EQ(root.ReadFile("DATA/LMRASM.CFG"), "C:\\TOOLS\\ED.EXE -x\r\nC:\\PAINT.EXE\r\n");
}

// A click on the other line ends the line being edited (checked as Enter
// leaves it) and goes there; the lines after it follow again.
TEST_F(LmrasmTest, AClickOnAnEditorLineGoesThere) {
  root.WriteFile("DATA/LMRASM.CFG", "C:\\TOOLS\\ED.EXE\r\nC:\\PAINT.EXE\r\n");
  console.Key('5');
  console.Keys({key::kEnd}).Type(" -a");
  console.Key(key::Mouse(key::MouseEvent::kClick, 20, 40));  // the graphics line
  console.Then([this] {
    EXPECT_EQ(console.Text(20, 5, 29), "Path/Name of Graphics Editor:");
    EXPECT_EQ(console.Attr(20, 34), 0x4F) << "the graphics line is edited";
  });
  console.Key(key::Mouse(key::MouseEvent::kClick, 18, 31));  // back to the text line
  console.Then([this] { EXPECT_EQ(console.Attr(18, 31), 0x4F) << console.Dump(); });
  // Adding the b after coming back gives " -ab" in the file, which shows that the first edit was
  // kept when the click left the line.
  console.Keys({key::kEnd}).Type("b");
  console.Key(key::Mouse(key::MouseEvent::kClick, 12, 5));  // no line there: as Enter
  console.Then([this] { EXPECT_EQ(console.Attr(20, 34), 0x4F) << "on to the graphics line"; });
  console.Keys({key::kEnter, '8'});
  RunApp();
  EXPECT_EQ(root.ReadFile("DATA/LMRASM.CFG"), "C:\\TOOLS\\ED.EXE -ab\r\nC:\\PAINT.EXE\r\n");
}

TEST_F(LmrasmTest, EditorDefinitionsThatCannotBeWrittenSaySoAndLeaveTheOldFileWhole) {
  root.WriteFile("DATA/LMRASM.CFG", "C:\\TOOLS\\ED.EXE\r\nC:\\PAINT.EXE\r\n");
  std::filesystem::create_directories(root.Path() / "DATA/LMRASM.$$$");  // where the new file would go
  console.Key('5');
  console.Keys({key::kEnd});
  console.Type(" -x");
  // One Enter for each of the two fields; the attempt to save follows the second. The later Enter
  // dismisses the message, and the menu must then still be usable.
  console.Keys({key::kEnter, key::kEnter});
  console.Then([this] {
    EXPECT_NE(console.Dump().find("Unable to write C:\\DATA\\LMRASM.CFG: the editors were not saved!"),
              std::string::npos)
        << console.Dump();
  });
  console.Keys({key::kEnter, '8'});
  RunApp();
  EXPECT_EQ(root.ReadFile("DATA/LMRASM.CFG"), "C:\\TOOLS\\ED.EXE\r\nC:\\PAINT.EXE\r\n");
}

// The script holds no 8: when item 5 was chosen by a key typed before the menu, the program ends
// by itself after the second field. No configuration existed, so two empty lines are stored.
TEST_F(LmrasmTest, ItemFiveChosenByTypeAheadEndsTheProgramAfterwards) {
  console.TypedAhead({'5'});
  console.Keys({key::kEnter, key::kEnter});
  EXPECT_EQ(RunApp(), 0);
  EXPECT_EQ(end, LmrasmEnd::kAfterEditorDefinitions);
  EXPECT_EQ(root.ReadFile("DATA/LMRASM.CFG"), "\r\n\r\n");
}

TEST_F(LmrasmTest, ItemsSixAndSevenReplaceTheProgramOrSayWhyNot) {
  // lmcfg in the home directory; no lmfiler anywhere.
  root.WriteFile("BBS/LMCFG.EXE", "#!/bin/sh\n");
  ::chmod((root.Path() / "BBS/LMCFG.EXE").c_str(), 0755);
  std::string dirAtExec;
  // The directory is noted inside the callback because the application changes back once the start
  // has failed; afterwards only the main directory could be seen.
  options.replaceProgram = [&](const std::vector<std::string>& argv) {
    replaced.push_back(argv);
    dirAtExec = dos.CurrentDir("");
    return ENOEXEC;
  };
  console.Key('6');
  console.Then([this] { EXPECT_NE(console.Row(10).find("LMCFG could not be started"), std::string::npos); });
  console.Keys({key::kEnter, '7'});
  console.Then([this] { EXPECT_NE(console.Row(10).find("LMFILER was not found"), std::string::npos); });
  console.Keys({key::kEnter, '8'});
  RunApp();
  // Item 7 finds no program, so it must not reach the callback at all. The check is fatal because
  // the next line reads the first element.
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0][0], (root.Path() / "BBS/LMCFG.EXE").string());
  EXPECT_EQ(dirAtExec, "\\BBS") << "the started program runs in the home directory";
  EXPECT_EQ(dos.CurrentDir(""), "\\DATA") << "back in the main directory afterwards";
}

// An empty function stands for an item without an implementation. Choosing it must show a message
// and return to the menu instead of calling the empty function.
TEST_F(LmrasmTest, ThePlaceholdersSayTheyAreNotAvailableYet) {
  options.functions.packUsers = nullptr;
  console.Key('3');
  console.Then([this] { EXPECT_NE(console.Row(10).find("is not available yet"), std::string::npos); });
  console.Keys({key::kEnter, '8'});
  RunApp();
}

}  // namespace
}  // namespace lumora
