// Menu items 3 and 4 of lmrasm run on the headless console over a board in
// a temporary drive: the questions, the answers that cancel, the resulting
// user files and index files byte for byte, and failures shown on screen
// with the live files untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maint/lmrasm_app.h"
#include "maint/pack_screen.h"
#include "maint/purge_screen.h"
#include "tests/support/board_fixture.h"
#include "tests/support/user_bytes.h"

namespace lumora {
namespace {

using testing::BoardTest;

using testing::Padded;
using testing::User;

std::string IndexEntry(int record, const std::string& name) { return testing::IndexEntryBytes(record, name); }
// Makes a record of 128 equal letters, a different letter for each number: CoSysop(1) is all b,
// CoSysop(2) all c. After a pack or purge the letter therefore tells which user a record belonged
// to.
std::string CoSysop(int i) { return std::string(128, static_cast<char>('a' + i)); }

// Here the home directory and the main directory are both C:\BBS, so every file of the board is
// found in one place. Tests write the board, queue keys and checks, and call Run() last.
class PackPurgeTest : public BoardTest {
 protected:
  PackPurgeTest() {
    std::vector<std::string> lines(143, "");
    lines[2] = "C:\\BBS";
    lines[134] = "C:\\BBS\\";
    lines[137] = "C:\\BBS\\COSYSOP";
    std::string srconfig;
    for (const std::string& line : lines) srconfig += line + "\r\n";
    root.WriteFile("BBS/srconfig", srconfig);
    Conferences(12);
  }
  void Conferences(int count) {
    // The two header bytes, low byte first, are 0x01F4 = 500, the length of each conference record
    // that follows. Twelve conferences thus make a file of 2 + 12 * 500 = 6002 bytes. A second
    // call replaces the file.
    root.WriteFile("BBS/lmconf.@@@", std::string("\xF4\x01", 2) + std::string(static_cast<std::size_t>(count) * 500, ' '));
  }
  // Writes both files in the same order, so record n of USERS and record n of COSYSOP belong to
  // the same user. The tests check that removing a user keeps the two in step.
  void Board(const std::vector<std::string>& users) {
    std::string file, coSysop;
    for (std::size_t i = 0; i < users.size(); ++i) {
      file += users[i];
      coSysop += CoSysop(static_cast<int>(i + 1));
    }
    root.WriteFile("BBS/USERS", file);
    root.WriteFile("BBS/COSYSOP", coSysop);
  }
  // Runs lmrasm with the keys scripted so far followed by "8" (exit).
  void Run() {
    // The exit key goes in last, so anything queued after Run() would come too late. It also
    // proves that a job returned to the menu: a job still waiting for an answer would take the 8
    // itself.
    console.Key('8');
    LmrasmOptions options;
    options.commandTail = "C:\\BBS";
    options.replaceProgram = [](const std::vector<std::string>&) { return 2; };
    options.functions.packUsers = [](LmrasmApp& app) { PackUserFile(app); };
    options.functions.purgeUsers = [](LmrasmApp& app) { PurgeUsers(app); };
    options.backupsKept = backupsKept;
    LmrasmApp app(dos, std::move(options));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  }
  // The backup sets of the board, by folder name.
  std::vector<std::string> BackupSets() const {
    // A missing BACKUP folder counts as no sets; iterating over it would throw. The order of the
    // names is not defined, so callers compare the number of sets or use the only one.
    std::vector<std::string> sets;
    if (!root.Exists("BBS/BACKUP")) return sets;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() / "BBS/BACKUP")) {
      sets.push_back(entry.path().filename().string());
    }
    return sets;
  }
  // Copied into the options by Run(), so a test has to set it before that call.
  int backupsKept = 0;
  void Type(const std::string& text) { console.Type(text); }
  // The check runs later, inside Run(). Locals captured by reference must still exist then, which
  // holds for those of the test body but not for a loop variable.
  void Check(std::function<void()> check) { console.Then(std::move(check)); }
  std::string File(const std::string& name) const { return root.ReadFile("BBS/" + name); }
  std::string Screen() const { return console.Dump(); }
};

// The second argument of User() is the deletion flag, so only BOB goes. ANNE moves from record 3
// to record 2, and her COSYSOP record and index entry must move with her.
TEST_F(PackPurgeTest, PackRemovesTheDeletedUserAndTheIndexPointsToTheNewRecordNumbers) {
  const std::vector<std::string> users = {User("ALICE"), User("BOB", 'Y'), User("ANNE")};
  Board(users);
  console.Key('3');
  Check([&] {
    EXPECT_EQ(console.Text(17, 9, 64), "Packing 'PERMANENTLY' removes deleted users from the USERS file.");
    EXPECT_EQ(console.Text(19, 22, 45), "Pack the 'USERS' file!  Are you sure (N, y)? ");
    EXPECT_EQ(console.Attr(17, 9), 0x1E);
  });
  console.Key('y');
  Check([&] { EXPECT_NE(Screen().find("Indexing Completed!"), std::string::npos) << Screen(); });
  // The rebuild waits for a key after its closing message; without this one it would swallow the 8
  // that Run() adds.
  console.Key(13);  // the index rebuild's key
  Run();

  EXPECT_EQ(File("USERS"), users[0] + users[2]);
  EXPECT_EQ(File("COSYSOP"), CoSysop(1) + CoSysop(3));
  // The backups hold the files as they were before the pack, including the deleted user. The last
  // two checks of this test make sure that no work file is left beside them.
  EXPECT_EQ(File("USERS.BAK"), users[0] + users[1] + users[2]);
  EXPECT_EQ(File("Cosys.bak"), CoSysop(1) + CoSysop(2) + CoSysop(3));
  EXPECT_EQ(File("pcbndx.A"), IndexEntry(1, "ALICE") + IndexEntry(2, "ANNE"));
  EXPECT_EQ(File("pcbndx.B"), "");
  EXPECT_FALSE(root.Exists("BBS/users.tmp"));
  EXPECT_FALSE(root.Exists("BBS/cosys.$$$"));
}

// The parameter is a key code and not a string, so that Enter and Escape can be given like the
// letters.
class PackAnswerTest : public PackPurgeTest, public ::testing::WithParamInterface<int> {};

TEST_P(PackAnswerTest, AnyAnswerButYLeavesEveryFileAlone) {
  const std::vector<std::string> users = {User("ALICE"), User("BOB", 'Y')};
  Board(users);
  // The answer is a single key without Enter. After it the program must be back at the menu, with
  // neither a pack nor an index rebuild having started.
  console.Keys({'3', GetParam()});
  Run();
  EXPECT_EQ(File("USERS"), users[0] + users[1]);
  EXPECT_FALSE(root.Exists("BBS/USERS.BAK"));
  EXPECT_FALSE(root.Exists("BBS/users.tmp"));
  EXPECT_FALSE(root.Exists("BBS/pcbndx.A"));
}

// 13 is Enter, which accepts the offered N, and 27 is Escape.
INSTANTIATE_TEST_SUITE_P(Answers, PackAnswerTest, ::testing::Values('n', 'N', 13, ' ', 27));

TEST_F(PackPurgeTest, PackThatCannotOpenItsFilesGivesUpAfterFiveTriesAndSaysSo) {
  Board({User("ALICE"), User("BOB", 'Y')});
  // Without the conference data file the opening phase cannot finish.
  std::filesystem::remove(root.Path() / "BBS/lmconf.@@@");
  // Taken from the console's clock before the run. Five attempts have four pauses between them, so
  // at least 4 * 18 * 54 = 3888 ms must have passed when the message appears. A timer tick lasts
  // about 55 ms; 54 leaves a little room for rounding.
  const auto start = console.Time().Now();
  console.Keys({'3', 'y'});
  Check([&] {
    EXPECT_EQ(console.Text(20, 20, 47), "Unable to Access 'USERS' file!! Packing Aborted");
    EXPECT_EQ(console.Attr(20, 20), 0x4F);
    // Four pauses of 18 ticks between the five attempts.
    EXPECT_GE(console.Time().Now() - start, std::chrono::milliseconds(4 * 18 * 54));
  });
  console.Key(13);
  Run();
  EXPECT_EQ(File("USERS"), User("ALICE") + User("BOB", 'Y'));
  EXPECT_FALSE(root.Exists("BBS/users.tmp"));
  EXPECT_FALSE(root.Exists("BBS/cosys.$$$"));
  EXPECT_FALSE(console.Tones().empty());
}

TEST_F(PackPurgeTest, PackWhoseBackupCannotBeWrittenSaysSoAndChangesNoUserFile) {
  Board({User("ALICE"), User("BOB", 'Y')});
  // Writing a file below USERS.BAK turns that name into a directory, so no backup file can be
  // created under it. The pack must stop there, before it replaces USERS or COSYSOP.
  root.WriteFile("BBS/USERS.BAK/occupied", "a directory in the backup's place");
  console.Keys({'3', 'y'});
  Check([&] {
    EXPECT_EQ(console.Text(20, 3, 37), "Unable to write the backup C:\\BBS\\USE");
    EXPECT_EQ(console.Text(21, 3, 29), "The user files are unchanged.");
  });
  console.Key(13);
  Run();
  EXPECT_EQ(File("USERS"), User("ALICE") + User("BOB", 'Y'));
  EXPECT_EQ(File("COSYSOP"), CoSysop(1) + CoSysop(2));
  EXPECT_FALSE(root.Exists("BBS/pcbndx.A"));
}

// With 41 conferences each user also has a record in lmextusr, here seven bytes long. Removing
// ALICE has to drop the first record of all three files, so that BOB is record 1 everywhere.
TEST_F(PackPurgeTest, PackWithFortyOneConferencesRewritesTheExtendedFileInStep) {
  Conferences(41);
  Board({User("ALICE", 'Y'), User("BOB")});
  root.WriteFile("BBS/lmextusr", "1111111" "2222222");
  console.Keys({'3', 'y', 13});
  Run();
  EXPECT_EQ(File("USERS"), User("BOB"));
  EXPECT_EQ(File("COSYSOP"), CoSysop(2));
  EXPECT_EQ(File("lmextusr"), "2222222");
  EXPECT_EQ(File("pcbndx.B"), IndexEntry(1, "BOB"));
}

// Both conditions must hold for a user to go: last call before 1 January 1993 and level below 10.
// Both comparisons are strict, so a call on the day itself or a level of exactly 10 keeps the
// user. The deletion flag plays no part here; that is the work of the pack.
TEST_F(PackPurgeTest, PurgeAsksForDateAndLevelAndRemovesOldLowLevelUsersInAllFiles) {
  const std::vector<std::string> users = {
      User("ALICE", 'N', "921231", 5),   // before the cut-off, low level: removed
      User("BOB", 'Y', "930101", 0),     // on the cut-off day, deleted: stays
      User("CAROL", 'N', "921231", 10),  // level to keep: stays
  };
  Board(users);
  console.Key('4');
  Check([&] {
    EXPECT_EQ(console.Text(3, 34, 11), "Purge Users");
    EXPECT_EQ(console.Attr(3, 34), 0x4F);
    // Printed from column 22, the first line runs on into row 6.
    EXPECT_EQ(console.Text(5, 22, 59), "This will delete all users who have called prior to a date ");
    EXPECT_EQ(console.Text(6, 1, 11), "you specify");
    EXPECT_EQ(console.Attr(5, 22), 0x0E);
    EXPECT_EQ(console.Text(7, 1, 70), "It will exclude users with a security level equal to or greater than a");
    EXPECT_EQ(console.Text(11, 1, 22), "Enter it as (mmddyy)? ");
  });
  // Date and level are each ended by Enter; the confirmation that follows takes a single key.
  Type("010193\r10\r");
  Check([&] {
    EXPECT_EQ(console.Text(12, 1, 43), "Enter lowest security level to keep? 10    ");
    // The year with its century.
    EXPECT_EQ(console.Text(14, 1, 62), "Purge all users who last called prior to 01 Jan 1993 and whose");
    // The text before the date is 41 characters long, so the date fills columns 42 to 52. Column
    // 43 lies inside it and has the highlight; column 54 is already the following word in the
    // normal colour.
    EXPECT_EQ(console.Attr(14, 43), 0x4F);
    EXPECT_EQ(console.Attr(14, 54), 0x0E);
    EXPECT_EQ(console.Text(15, 1, 24), "level is less than 10 ? ");
  });
  console.Key('y');
  console.Key(13);  // the index rebuild's key
  Run();

  EXPECT_EQ(File("USERS"), users[1] + users[2]);
  EXPECT_EQ(File("COSYSOP"), CoSysop(2) + CoSysop(3));  // former user 3 is record 2
  // The purge keeps the old users under a name of its own, users.old. It must not create
  // USERS.BAK, the pack's backup, and it leaves no work copy of COSYSOP behind.
  EXPECT_EQ(File("users.old"), users[0] + users[1] + users[2]);
  EXPECT_EQ(File("pcbndx.A"), "");
  EXPECT_EQ(File("pcbndx.B"), IndexEntry(1, "BOB"));
  EXPECT_EQ(File("pcbndx.C"), IndexEntry(2, "CAROL"));
  EXPECT_FALSE(root.Exists("BBS/cosys.bk$"));
  EXPECT_FALSE(root.Exists("BBS/USERS.BAK"));
}

// A date that names no real day is refused and asked for again on the same
// line before anything else is asked; a two-digit year 00-79 is of this
// century, so 12/21/25 purges the callers of the 1990s.
TEST_F(PackPurgeTest, PurgeRefusesAnImpossibleDateAndComparesDatesWithTheirCentury) {
  // The records hold the date as yymmdd. With two digits alone, 95 would be later than 25 and
  // ALICE would stay; with the century, 1995 and 1999 lie before 2025, while 260301 means 2026 and
  // is kept.
  const std::vector<std::string> users = {
      User("ALICE", 'N', "950614", 5),  // 1995: removed
      User("BOB", 'N', "991231", 5),    // 1999: removed
      User("CAROL", 'N', "260301", 5),  // 2026: stays
  };
  Board(users);
  console.Key('4');
  // 31 February has the full six digits but is no day of the calendar. Such a date is asked for
  // again, whereas a date of fewer digits cancels the purge.
  Type("023125\r");
  Check([&] {
    EXPECT_EQ(console.Text(11, 1, 22), "Enter it as (mmddyy)? ");
    EXPECT_EQ(console.Text(11, 23, 6), "      ");
    EXPECT_EQ(console.Text(12, 1, 19), "That is no date: en");
    EXPECT_FALSE(console.Tones().empty());
  });
  // Starts with the date again, because the refusal emptied the field and nothing after it has
  // been asked yet.
  Type("122125\r10\r");
  Check([&] {
    EXPECT_EQ(console.Text(12, 1, 43), "Enter lowest security level to keep? 10    ");
    EXPECT_EQ(console.Text(14, 1, 52), "Purge all users who last called prior to 21 Dec 2025");
  });
  console.Key('y');
  console.Key(13);
  Run();
  EXPECT_EQ(File("USERS"), users[2]);
  EXPECT_EQ(File("users.old"), users[0] + users[1] + users[2]);
}

// A level to keep outside 0-255 is refused and asked for again on the same
// line; the purge then goes on with the level finally given.
TEST_F(PackPurgeTest, PurgeRefusesALevelOutside0To255AndAsksAgain) {
  const std::vector<std::string> users = {
      User("ALICE", 'N', "921231", 5),   // removed at level 10
      User("CAROL", 'N', "921231", 10),  // stays at level 10 (300 would remove her)
  };
  Board(users);
  console.Key('4');
  Type("010193\r");
  for (const char* refused : {"300\r", "-5\r"}) {
    Type(refused);
    // The pointer is captured by value because the check runs in Run(), after the loop has ended
    // and its variable is gone.
    Check([&, refused] {
      EXPECT_EQ(console.Text(12, 1, 43), "Enter lowest security level to keep?       ") << refused;
      EXPECT_EQ(console.Text(13, 1, 57), "Security levels run from 0 to 255; enter the level again.") << refused;
    });
  }
  Type("10\r");
  Check([&] {
    EXPECT_EQ(console.Text(12, 1, 40), "Enter lowest security level to keep? 10 ");
    // The complaint on row 13 has to disappear once a valid level is entered, or it would remain
    // above the confirmation question.
    EXPECT_EQ(TrimRight(console.Row(13)), "");
    EXPECT_EQ(console.Text(15, 1, 24), "level is less than 10 ? ");
  });
  console.Key('y');
  console.Key(13);  // the index rebuild's key
  Run();
  EXPECT_EQ(File("USERS"), users[1]);
  EXPECT_EQ(File("COSYSOP"), CoSysop(2));
}

// In the typed keys, \r is Enter and \b is Backspace.
struct CancelCase {
  const char* typed;  // the keys after "4"
  const char* why;
};

class PurgeCancelTest : public PackPurgeTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(PurgeCancelTest, NothingHappens) {
  // Last called in 1980 and at level 0, this user would be removed by the date and level in the
  // last case. Unchanged files therefore mean that the purge was cancelled, and not that it found
  // nobody.
  const std::vector<std::string> users = {User("ALICE", 'N', "800101", 0)};
  Board(users);
  console.Key('4');
  Type(GetParam().typed);
  Run();
  EXPECT_EQ(File("USERS"), users[0]) << GetParam().why;
  EXPECT_FALSE(root.Exists("BBS/users.old")) << GetParam().why;
  EXPECT_FALSE(root.Exists("BBS/pcbndx.A")) << GetParam().why;
}

// A complete date has six digits. Seven typed and two taken back leave fewer than six, whether or
// not the field accepted the seventh. The last case fills in everything and stops only at the
// question.
INSTANTIATE_TEST_SUITE_P(Answers, PurgeCancelTest,
                         ::testing::Values(CancelCase{"01019\r", "a date of five characters"},
                                           CancelCase{"0101933\b\b\r", "seven typed, two taken back"},
                                           CancelCase{"010193\r\r", "an empty level"},
                                           CancelCase{"010193\r10\rn", "no at the confirmation"}));

// The directory in the place of users.old makes the backup fail after the confirmation, the last
// moment at which the job can stop without having changed anything.
TEST_F(PackPurgeTest, PurgeWhoseUsersOldCannotBeWrittenSaysSoAndChangesNothing) {
  const std::vector<std::string> users = {User("ALICE", 'N', "800101", 0), User("BOB")};
  Board(users);
  root.WriteFile("BBS/users.old/occupied", "a directory in the backup's place");
  console.Key('4');
  Type("010193\r10\ry");
  Check([&] { EXPECT_EQ(console.Text(21, 3, 29), "The user files are unchanged."); });
  console.Key(13);
  Run();
  EXPECT_EQ(File("USERS"), users[0] + users[1]);
  EXPECT_EQ(File("COSYSOP"), CoSysop(1) + CoSysop(2));
}

// The pack and the purge from the menu, as from a script: with backups
// kept a backup set of the board's files comes first, and a job that
// would remove nobody replaces neither the user files nor their backups
// (it says so, and the index is rebuilt as after every pack).
struct MenuJobCase {
  // Used in three ways: to find the job in BACKUP.TXT, in failure messages, and as the suffix of
  // the test name. GoogleTest accepts only letters, digits and underscores there.
  const char* job;
  std::vector<int> keys;        // from the menu item to the confirmation
  const char* backup;           // the old USERS kept by the job
};

class MenuJobTest : public PackPurgeTest, public ::testing::WithParamInterface<MenuJobCase> {};

TEST_P(MenuJobTest, MakesABackupSetFirstWhenBackupsAreKept) {
  // Chosen so that pack and purge give the same result. BOB goes in the pack because he is marked
  // deleted, and in the purge because 1980 is before the cut-off and his level 0 is below 10.
  // ALICE meets neither condition.
  const std::vector<std::string> users = {User("ALICE", 'N', "260101", 5), User("BOB", 'Y', "800101", 0)};
  Board(users);
  backupsKept = 2;
  for (const int key : GetParam().keys) console.Key(key);
  Check([&] { EXPECT_EQ(BackupSets().size(), 1u) << "made before the index rebuild"; });
  console.Key(13);  // the index rebuild's key
  Run();
  EXPECT_EQ(File("USERS"), users[0]);
  EXPECT_EQ(File(GetParam().backup), users[0] + users[1]);
  // Fatal, because the next line takes the first set by its index.
  ASSERT_EQ(BackupSets().size(), 1u);
  const std::string set = "BBS/BACKUP/" + BackupSets()[0];
  EXPECT_NE(root.ReadFile(set + "/BACKUP.TXT").find(GetParam().job), std::string::npos);
  // The names of the files inside the set are left open: the test passes if one of them has
  // exactly the former contents of USERS.
  bool usersKept = false;
  for (const auto& entry : std::filesystem::directory_iterator(root.Path() / set)) {
    usersKept = usersKept || root.ReadFile(set + "/" + entry.path().filename().string()) == users[0] + users[1];
  }
  EXPECT_TRUE(usersKept) << "the set holds USERS as it was before the " << GetParam().job;
}

TEST_P(MenuJobTest, ABackupSetThatCannotBeMadeStopsTheJobBeforeAnyFileIsReplaced) {
  const std::vector<std::string> users = {User("ALICE", 'N', "260101", 5), User("BOB", 'Y', "800101", 0)};
  Board(users);
  backupsKept = 2;
  // A plain file has the name of the folder, so no set can be created below it. With sets asked
  // for, the job must not go on without one; the job's own backup and the index must be missing
  // too.
  root.WriteFile("BBS/BACKUP", "a file where the folder of the sets goes");
  for (const int key : GetParam().keys) console.Key(key);
  Check([&] {
    EXPECT_EQ(console.Text(21, 3, 29), "The user files are unchanged.") << Screen();
    EXPECT_FALSE(console.Tones().empty());
  });
  console.Key(13);
  Run();
  EXPECT_EQ(File("USERS"), users[0] + users[1]);
  EXPECT_FALSE(root.Exists("BBS/" + std::string(GetParam().backup)));
  EXPECT_FALSE(root.Exists("BBS/pcbndx.A"));
}

TEST_P(MenuJobTest, AJobThatWouldRemoveNobodyReplacesNoUserFileNorItsBackupsAndSaysSo) {
  // Nobody is marked deleted, and both last calls in 2026 are after the purge's cut-off of 1
  // January 1993, so neither job has anyone to remove.
  const std::vector<std::string> users = {User("ALICE", 'N', "260101", 5), User("CAROL", 'N', "260301", 5)};
  Board(users);
  backupsKept = 2;
  // This text is recognisable and could not come from either job. If it is still there afterwards,
  // a run without effect has not overwritten the last useful backup.
  root.WriteFile("BBS/" + std::string(GetParam().backup), "the backup of the last job that removed someone");
  for (const int key : GetParam().keys) console.Key(key);
  Check([&] {
    EXPECT_EQ(console.Text(20, 3, 32), "No user to remove among 2 users:") << Screen();
    EXPECT_EQ(console.Text(21, 3, 51), "the user files and their backups were not replaced.");
  });
  // Two keys are needed in this test: this one dismisses the message, and the next one ends the
  // index rebuild that follows it.
  console.Key(13);
  Check([&] { EXPECT_NE(Screen().find("Indexing Completed!"), std::string::npos) << Screen(); });
  console.Key(13);
  Run();
  EXPECT_EQ(File("USERS"), users[0] + users[1]);
  EXPECT_EQ(File(GetParam().backup), "the backup of the last job that removed someone");
  EXPECT_FALSE(root.Exists("BBS/Cosys.bak"));
  EXPECT_TRUE(BackupSets().empty()) << "nothing to keep a set for";
  EXPECT_EQ(File("pcbndx.A"), IndexEntry(1, "ALICE"));
}

// Both lists stop at the confirmation, so each test adds the keys for the screens it expects next.
// The purge types 010193, Enter, 10, Enter and y, one key at a time; 13 is Enter.
INSTANTIATE_TEST_SUITE_P(
    Jobs, MenuJobTest,
    ::testing::Values(MenuJobCase{"pack", {'3', 'y'}, "USERS.BAK"},
                      MenuJobCase{"purge", {'4', '0', '1', '0', '1', '9', '3', 13, '1', '0', 13, 'y'}, "users.old"}),
    [](const ::testing::TestParamInfo<MenuJobCase>& param) { return std::string(param.param.job); });

// Checks both ends of the range and the number just beyond each: 0 and 13 give an empty text
// instead of reading outside the months.
TEST(MonthAbbreviation, OnlyTheTwelveMonthsHaveOne) {
  EXPECT_EQ(MonthAbbreviation(1), "Jan");
  EXPECT_EQ(MonthAbbreviation(12), "Dec");
  EXPECT_EQ(MonthAbbreviation(0), "");
  EXPECT_EQ(MonthAbbreviation(13), "");
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

TEST_F(PackPurgeTest, AnExtendedFileNarrowerThanTheConferencesNeedIsRefusedAndNoUserIsTouched) {
  // 46 conferences need 27-byte extended records; the file holds 23-byte ones
  // (lmcfg added a conference and was not saved).
  Conferences(46);
  const std::vector<std::string> users = {User("ALICE"), User("BOB", 'Y')};
  Board(users);
  // The file is 2 * 23 = 46 bytes long, one record for each of the two users, but 46 conferences
  // need 27 bytes per user. Reading it at the wider size would mix the data of neighbouring users.
  root.WriteFile("BBS/lmextusr", std::string(2 * 23, 'e'));
  // For each item the script holds only the menu key and the key that dismisses the message. The
  // refusal must therefore come before the question that pack and purge normally ask; a question
  // would take the 13 as its answer and the checks would fail.
  for (const int item : {'1', '3', '4'}) {
    console.Key(item);
    Check([&] {
      EXPECT_NE(Screen().find("lmextusr holds 23-byte records, but 46 conferences need 27."), std::string::npos)
          << Screen();
      EXPECT_NE(Screen().find("run LMCFG and save to widen it"), std::string::npos);
    });
    console.Key(13);
  }
  Run();
  EXPECT_EQ(File("USERS"), users[0] + users[1]);
  EXPECT_EQ(File("lmextusr"), std::string(2 * 23, 'e'));
}

}  // namespace
}  // namespace lumora
