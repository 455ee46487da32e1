// lmrasm's commands for scripts on the headless console over boards in a
// temporary drive: they leave exactly the files the menu items leave, they
// refuse bad arguments before touching anything, they stop while another
// job holds the lock, and the board check finds and mends what it says.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/board_date.h"
#include "common/job_lock.h"
#include "common/settings.h"
#include "common/user_records.h"
#include "maint/lmrasm_app.h"
#include "maint/pack_screen.h"
#include "maint/purge_screen.h"
#include "maint/script_commands.h"
#include "maint/user_file_purge.h"
#include "maint/user_file_sets.h"
#include "maint/user_file_rewrite.h"
#include "common/file_transaction.h"
#include "common/replace_file.h"
#include "tests/support/board_fixture.h"
#include "tests/support/user_bytes.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

using testing::BoardTest;

using testing::Padded;
using testing::User;

std::string IndexEntry(int record, const std::string& name) { return testing::IndexEntryBytes(record, name); }

class ScriptCommandsTest : public BoardTest {
 protected:
  // A whole board in C:\<dir>: a configuration with every directory it
  // names present, `conferences` conferences with their message bases,
  // the users with their co-sysop records.
  void MakeBoard(const std::string& dir, const std::vector<std::string>& users, int conferences = 3) {
    Settings s;
    s.MainDir = "C:\\" + dir;
    ApplyDefaults(s, "C:\\" + dir);
    s.UserIndexDir = "C:\\" + dir + "\\";
    s.CoSysopFile = "C:\\" + dir + "\\COSYSOP";
    root.WriteFile(dir + "/srconfig", WriteSettingsText(s));
    for (const char* sub : {"WORK", "HELP", "SECMSG", "HOLD"}) {
      std::filesystem::create_directories(root.Path() / dir / sub);
    }
    std::string conf("\xF4\x01", 2);
    for (int k = 0; k < conferences; ++k) {
      std::string record(500, ' ');
      record.replace(0, 40, Padded("C:\\" + dir + "\\MSG" + std::to_string(k), 40));
      record[285] = 1;
      conf += record;
      root.WriteFile(dir + "/MSG" + std::to_string(k), std::string(128, ' '));
      root.WriteFile(dir + "/MSG" + std::to_string(k) + ".NDX", std::string(4096, '\0'));
    }
    root.WriteFile(dir + "/lmconf.@@@", conf);
    std::string file, coSysop;
    for (std::size_t i = 0; i < users.size(); ++i) {
      file += users[i];
      coSysop += std::string(128, static_cast<char>('a' + i));
    }
    root.WriteFile(dir + "/USERS", file);
    root.WriteFile(dir + "/COSYSOP", coSysop);
  }
  // The users of users_ in C:\B with 45 conferences: lmextusr record n
  // holds the digit n - 1 throughout, the index is built. Returns the
  // width of an lmextusr record.
  std::size_t MakeSoundBoard() {
    MakeBoard("B", users_, 45);
    const std::size_t width = ExtUserLayoutFor(45).L;
    std::string ext;
    for (std::size_t i = 0; i < users_.size(); ++i) ext += std::string(width, static_cast<char>('0' + i));
    root.WriteFile("B/lmextusr", ext);
    EXPECT_EQ(Command({"index", "C:\\B"}), 0);
    return width;
  }
  int Command(const std::vector<std::string>& words) {
    out.str("");
    err.str("");
    ScriptStreams streams{out, err, false};
    const std::string& command = words[0];
    const std::string home = words.back();
    if (command == "index") return RunIndexCommand(dos, home, streams);
    if (command == "pack") return RunPackCommand(dos, home, streams);
    if (command == "purge") return RunPurgeCommand(dos, home, words[1], words[2], streams);
    const bool repair = std::find(words.begin(), words.end(), "--repair") != words.end();
    const bool json = std::find(words.begin(), words.end(), "--json") != words.end();
    return RunCheckCommand(dos, home, repair, json, streams);
  }
  // Runs the menu with the keys given, then "8".
  void Menu(const std::string& home, std::initializer_list<int> keys) {
    console.Keys(keys);
    console.Key('8');
    LmrasmOptions options;
    options.commandTail = home;
    options.replaceProgram = [](const std::vector<std::string>&) { return 2; };
    options.functions.packUsers = [](LmrasmApp& app) { PackUserFile(app); };
    options.functions.purgeUsers = [](LmrasmApp& app) { PurgeUsers(app); };
    LmrasmApp app(dos, std::move(options));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  }
  std::map<std::string, std::string> Files(const std::string& dir) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() / dir)) {
      if (entry.is_regular_file() && entry.path().filename() != "srconfig" &&
          entry.path().filename() != "lumora.lck") {
        files[entry.path().filename().string()] = root.ReadFile(dir + "/" + entry.path().filename().string());
      }
    }
    return files;
  }
  // The names of the files that differ between two boards (empty: none);
  // their conference files name their own directories.
  std::string Differences(const std::string& a, const std::string& b) const {
    auto fa = Files(a), fb = Files(b);
    fa.erase("lmconf.@@@");
    fb.erase("lmconf.@@@");
    std::string names;
    for (const auto& [name, bytes] : fa) {
      if (!fb.count(name) || fb.at(name) != bytes) names += name + " ";
    }
    for (const auto& [name, bytes] : fb) {
      if (!fa.count(name)) names += name + " ";
    }
    return names;
  }
  std::ostringstream out, err;
  const std::vector<std::string> users_ = {User("ALICE", 'N', "921231", 5), User("BOB", 'Y', "930101", 0),
                                           User("CAROL", 'N', "921231", 10), User("ANNE")};
};

TEST_F(ScriptCommandsTest, EachCommandLeavesExactlyTheFilesItsMenuItemLeaves) {
  struct Case {
    std::vector<int> keys;
    std::vector<std::string> command;
  };
  const std::vector<Case> cases = {
      {{'2', 13}, {"index", "C:\\B"}},
      {{'3', 'y', 13}, {"pack", "C:\\B"}},
      {{'4', '0', '1', '0', '1', '9', '3', 13, '1', '0', 13, 'y', 13}, {"purge", "010193", "10", "C:\\B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0]);
    std::filesystem::remove_all(root.Path() / "A");
    std::filesystem::remove_all(root.Path() / "B");
    MakeBoard("A", users_, 45);
    MakeBoard("B", users_, 45);
    const ExtUserLayout layout = ExtUserLayoutFor(45);
    std::string ext;
    for (std::size_t i = 0; i < users_.size(); ++i) ext += std::string(layout.L, static_cast<char>('0' + i));
    root.WriteFile("A/lmextusr", ext);
    root.WriteFile("B/lmextusr", ext);

    for (const int key : c.keys) console.Key(key);
    Menu("C:\\A", {});
    EXPECT_EQ(Command(c.command), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Differences("A", "B"), "");
    EXPECT_GT(Files("B").size(), 26u);
  }
  // The last case was the purge: ALICE went, the index follows.
  EXPECT_EQ(root.ReadFile("B/pcbndx.A"), IndexEntry(3, "ANNE"));
  EXPECT_EQ(out.str(),
            "Purged USERS: 3 of 4 users kept, 1 removed (last call before 1993-01-01 and level below 10; old USERS "
            "kept as users.old).\n"
                       "Index files rebuilt for 3 users.\n");
}

TEST_F(ScriptCommandsTest, PurgeRefusesADateOrLevelItCannotTakeAndTouchesNothing) {
  MakeBoard("B", users_);
  const auto before = Files("B");
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"13", "10"}, {"133193", "10"}, {"010093", "10"}, {"01/15/93", "10"}, {"0115931", "10"},
      {"011593", "256"}, {"011593", "ten"}, {"011593", ""}, {"011593", "-1"}};
  for (const auto& [date, level] : bad) {
    SCOPED_TRACE(date + " " + level);
    EXPECT_EQ(Command({"purge", date, level, "C:\\B"}), kExitUsage);
    EXPECT_NE(err.str().find("lmrasm purge: --"), std::string::npos);
  }
  EXPECT_TRUE(Files("B") == before);
}

// A two-digit year is placed in its century: on 2026-12-21, --before 122125
// removes the callers of 1995, 1999 and January 2025 and keeps those of the
// last year; YYYY-MM-DD and a number of days before today say the same.
TEST_F(ScriptCommandsTest, PurgeComparesDatesWithTheirCenturyInEachFormOfTheCutOff) {
  const CalendarDate lastYear = DaysBefore(Today(), 365);
  const CalendarDate recent = DaysBefore(Today(), 10);
  const std::vector<std::string> users = {
      User("OLD NINETYFIVE", 'N', "950614", 5), User("OLD NINETYNINE", 'N', "991231", 5),
      User("JANUARY", 'N', StoredDateText(DaysBefore(lastYear, 20)), 5),
      User("RECENT", 'N', StoredDateText(recent), 5)};
  const std::string cutoff = IsoDateText(lastYear);
  const std::string mmddyy = cutoff.substr(5, 2) + cutoff.substr(8, 2) + cutoff.substr(2, 2);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--before", mmddyy}, {"--before", cutoff}, {"--inactive-days", "365"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    MakeBoard("B", users);
    out.str("");
    err.str("");
    ScriptStreams streams{out, err, false};
    const bool days = args[0] == "--inactive-days";
    ASSERT_EQ(RunPurgeCommand(dos, "C:\\B", days ? "" : args[1], "10", streams, days ? args[1] : ""), kExitSuccess)
        << err.str();
    EXPECT_EQ(root.ReadFile("B/USERS"), users[3]);
  }
}

TEST_F(ScriptCommandsTest, PurgeRefusesAnImpossibleCutOffBeforeTouchingAnything) {
  MakeBoard("B", users_);
  const auto before = Files("B");
  struct Case {
    const char *before, *days;
  };
  for (const Case& c : {Case{"023125", ""}, Case{"2025-02-30", ""}, Case{"2025-13-01", ""}, Case{"", ""},
                        Case{"122125", "30"}, Case{"", "x"}, Case{"", "-3"}, Case{"", "1000000"}}) {
    SCOPED_TRACE(std::string(c.before) + "/" + c.days);
    out.str("");
    err.str("");
    ScriptStreams streams{out, err, false};
    EXPECT_EQ(RunPurgeCommand(dos, "C:\\B", c.before, "10", streams, c.days), kExitUsage);
    EXPECT_NE(err.str().find("lmrasm purge: --"), std::string::npos) << err.str();
  }
  EXPECT_TRUE(Files("B") == before);
}

// A USERS that is there but cannot be read is a failure of every job,
// named with its reason, and nothing is written: no empty index files, no
// backup, no temporary.
TEST_F(ScriptCommandsTest, AJobOverAUserFileThatCannotBeReadFailsSayingWhyAndWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a directory", [](const std::filesystem::path& users) { std::filesystem::create_directory(users); },
       "cannot be read: it is a directory"},
      {"a link to nothing",
       [](const std::filesystem::path& users) { std::filesystem::create_symlink(users.parent_path() / "GONE", users); },
       "cannot be read: it is a link to a file that does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root.Path() / "B");
    MakeBoard("B", users_);
    ASSERT_EQ(Command({"index", "C:\\B"}), kExitSuccess);
    std::filesystem::remove(root.Path() / "B/USERS");
    c.spoil(root.Path() / "B/USERS");
    const auto before = Files("B");
    for (const std::vector<std::string>& command : {std::vector<std::string>{"index", "C:\\B"},
                                                    {"pack", "C:\\B"}, {"purge", "010193", "10", "C:\\B"}}) {
      SCOPED_TRACE(command[0]);
      EXPECT_EQ(Command(command), kExitFailure);
      EXPECT_NE(err.str().find(std::string("C:\\B\\users ") + c.reason), std::string::npos) << err.str();
      EXPECT_EQ(out.str(), "");
      EXPECT_TRUE(Files("B") == before);
      EXPECT_FALSE(root.Exists("B/LMINTENT.$$$"));
    }
    EXPECT_EQ(Command({"check", "C:\\B"}), kExitProblems);
    EXPECT_NE(out.str().find(std::string("C:\\B\\users: ") + c.reason), std::string::npos) << out.str();
  }
}

// What a killed job left without a record (its temporaries) is removed
// under the lock before the next job starts, and said so; a link to an old
// file is left for the check.
TEST_F(ScriptCommandsTest, AJobRemovesTheTemporariesAKilledJobLeftAndSaysSo) {
  MakeBoard("B", users_);
  root.WriteFile("B/users.tmp", "half a USERS");
  root.WriteFile("B/lmextusr.$$$", std::string(4096, 'x'));
  root.WriteFile("B/USERS~", "an old USERS");
  ASSERT_EQ(Command({"index", "C:\\B"}), kExitSuccess) << err.str();
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
            "Left over from an interrupted job and removed: lmextusr.$$$, users.tmp.");
  EXPECT_FALSE(root.Exists("B/users.tmp"));
  EXPECT_FALSE(root.Exists("B/lmextusr.$$$"));
  EXPECT_TRUE(root.Exists("B/USERS~"));
}

// A job record that cannot be written is named as the job record, with
// the reason, whichever job wanted it; nothing is changed.
TEST_F(ScriptCommandsTest, AJobRecordThatCannotBeWrittenIsNamedAsSuch) {
  MakeBoard("B", users_);
  ASSERT_EQ(Command({"index", "C:\\B"}), kExitSuccess);
  std::filesystem::create_directory(root.Path() / "B/LMINTENT.TMP");
  const auto before = Files("B");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"index", "C:\\B"}, {"pack", "C:\\B"}, {"purge", "010193", "10", "C:\\B"}}) {
    SCOPED_TRACE(command[0]);
    EXPECT_EQ(Command(command), kExitFailure);
    EXPECT_EQ(err.str().rfind("lmrasm: Unable to write the job record C:\\B\\LMINTENT.$$$: access denied", 0), 0u)
        << err.str();
    EXPECT_TRUE(Files("B") == before);
  }
}

// What a repair cannot mend it says, with the file and the reason, and
// the problem stays (exit code 3).
TEST_F(ScriptCommandsTest, ARepairSaysWhatItCouldNotMendAndWhy) {
  MakeSoundBoard();
  root.WriteFile("B/pcbndx.C", "");
  std::filesystem::create_directory(root.Path() / "B/pcbndx.A$");
  EXPECT_EQ(Command({"check", "--repair", "C:\\B"}), kExitProblems);
  EXPECT_NE(err.str().find("lmrasm check: could not rebuild the index files: Unable to write the index file "
                           "C:\\B\\pcbndx.A$: access denied"),
            std::string::npos)
      << err.str();
  EXPECT_NE(out.str().find("C:\\B\\pcbndx.C: does not list CAROL"), std::string::npos) << out.str();
}

TEST_F(ScriptCommandsTest, AJobWhileAnotherHoldsTheLockSaysWhoAndChangesNothing) {
  MakeBoard("B", users_);
  const auto before = Files("B");
  UserFilesLock other;
  ASSERT_TRUE(other.Acquire(dos, "C:\\B", "lmcfg"));
  const std::string who = "in use by lmcfg (pid " + std::to_string(::getpid()) + ")";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"index", "C:\\B"}, {"pack", "C:\\B"}, {"purge", "010193", "10", "C:\\B"}}) {
    SCOPED_TRACE(command[0]);
    EXPECT_EQ(Command(command), kExitFailure);
    EXPECT_NE(err.str().find(who), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
  }
  // The menu's pack says the same on screen and comes back to the menu.
  Menu("C:\\B", {'3', 'y', 13});
  EXPECT_TRUE(Files("B") == before);
  other.Release();
  EXPECT_EQ(Command({"pack", "C:\\B"}), kExitSuccess) << err.str();
}

TEST_F(ScriptCommandsTest, TheMenuShowsWhoHoldsTheLock) {
  MakeBoard("B", users_);
  UserFilesLock other;
  ASSERT_TRUE(other.Acquire(dos, "C:\\B", "lmcfg"));
  console.Keys({'3', 'y'});
  console.Then([&] {
    EXPECT_NE(console.Dump().find("The user files are in use by lmcfg"), std::string::npos) << console.Dump();
    EXPECT_NE(console.Dump().find("Nothing was changed."), std::string::npos);
  });
  Menu("C:\\B", {13});
  EXPECT_FALSE(root.Exists("B/USERS.BAK"));
}

TEST(ProgressBarTest, DrawsOnATerminalAtMostTenTimesASecondAndNothingElsewhere) {
  std::ostringstream terminal, file;
  {
    ProgressBar bar(terminal, true), quiet(file, false);
    for (int i = 1; i <= 100000; ++i) {
      bar.Update("Reading users", i, 100000);
      quiet.Update("Reading users", i, 100000);
    }
    bar.Update("Writing index files", 1, 26);
  }
  EXPECT_EQ(file.str(), "");
  const std::string drawn = terminal.str();
  // The first draw, the last of the phase, the new phase; a fast machine
  // may add a few more on the clock, never one per record.
  const auto draws = std::count(drawn.begin(), drawn.end(), '\r');
  EXPECT_GE(draws, 4);
  EXPECT_LT(draws, 100);
  EXPECT_NE(drawn.find("\rReading users [" + std::string(30, '#') + "] 100000/100000"), std::string::npos);
  EXPECT_NE(drawn.find("\rWriting index files [#"), std::string::npos);
  // The line is cleared at the end.
  EXPECT_EQ(drawn.substr(drawn.size() - 4), "\r\x1b[K");
}

TEST_F(ScriptCommandsTest, CheckOfASoundBoardFindsNothing) {
  MakeBoard("B", users_, 45);
  root.WriteFile("B/lmextusr", std::string(users_.size() * ExtUserLayoutFor(45).L, '\0'));
  ASSERT_EQ(Command({"index", "C:\\B"}), 0);
  EXPECT_EQ(Command({"check", "C:\\B"}), kExitSuccess) << out.str();
  EXPECT_EQ(out.str(), "No problems found in the board of C:\\B.\n");
  EXPECT_EQ(Command({"check", "--json", "C:\\B"}), kExitSuccess);
  EXPECT_EQ(out.str(), "{\"version\":1,\"home\":\"C:\\\\B\",\"clean\":true,\"problems\":[],\"repaired\":[]}\n");
}

TEST_F(ScriptCommandsTest, CheckOfAGeneratedBoardFindsNothingAndItsRepairChangesNothing) {
  // Record numbers above 255 and names in every letter; 45 conferences
  // give an extended file.
  BoardShape shape;
  shape.users = 700;
  shape.conferences = 45;
  ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  const auto before = Files("BBS");
  EXPECT_EQ(Command({"check", "C:\\BBS"}), kExitSuccess) << out.str();
  EXPECT_EQ(Command({"check", "--repair", "C:\\BBS"}), kExitSuccess) << out.str();
  EXPECT_TRUE(Files("BBS") == before);
}

TEST_F(ScriptCommandsTest, CheckAboveSixteenBitRecordNumbersNamesOnlyTheEntryThatIsWrong) {
  // Records 65,536 and 131,072 are kept as 0 in the index. A real fault in
  // the letter file of record 65,536 must not make their entries count as
  // wrong too.
  BoardShape shape;
  shape.users = 131072 + 10;
  shape.conferences = 3;
  ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  EXPECT_EQ(Command({"check", "C:\\BBS"}), kExitSuccess) << out.str();

  const std::string held = BoardUserName(shape, 65536);
  const std::string file = std::string("BBS/pcbndx.") + held[0];
  std::string index = root.ReadFile(file);
  ASSERT_EQ(index.size() % 27, 0u);
  // The first entry of another user, made to point at record 1 (SYSOP).
  std::size_t damaged = 0;
  while (damaged < index.size() / 27 && (index[damaged * 27] == 0 && index[damaged * 27 + 1] == 0)) ++damaged;
  ASSERT_LT(damaged, index.size() / 27);
  const std::string name = TrimRight(index.substr(damaged * 27 + 2, 25));
  index[damaged * 27] = 1;
  index[damaged * 27 + 1] = 0;
  root.WriteFile(file, index);

  EXPECT_EQ(Command({"check", "C:\\BBS"}), kExitProblems);
  EXPECT_EQ(out.str(), "C:\\BBS\\pcbndx." + std::string(1, held[0]) + ": entry " + std::to_string(damaged + 1) + " (" +
                           name + ") points at record 1, which holds SYSOP\n");
  // Two more such entries after it: counted, in the plural.
  for (std::size_t more = damaged + 1, left = 2; left > 0; ++more) {
    if (index[more * 27] == 0 && index[more * 27 + 1] == 0) continue;
    index[more * 27] = 1;
    index[more * 27 + 1] = 0;
    --left;
  }
  root.WriteFile(file, index);
  EXPECT_EQ(Command({"check", "C:\\BBS"}), kExitProblems);
  EXPECT_NE(out.str().find("which holds SYSOP (and 2 more such entries)\n"), std::string::npos) << out.str();
  EXPECT_EQ(Command({"check", "--repair", "C:\\BBS"}), kExitSuccess) << out.str();
  EXPECT_EQ(Command({"check", "C:\\BBS"}), kExitSuccess) << out.str();
}

// One damage per case: what the check says about it, and whether the
// repair mends it.
struct Damage {
  const char* name;
  std::function<void(testing::TempDir&)> apply;
  std::string line;  // expected problem line
  bool mended;
  std::string code;  // the problem's code in the JSON
};

void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

class CheckDamageTest : public ScriptCommandsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(CheckDamageTest, IsFoundOnOneLineAndMendedWhenItSafelyCan) {
  MakeSoundBoard();
  GetParam().apply(root);

  EXPECT_EQ(Command({"check", "C:\\B"}), kExitProblems);
  EXPECT_EQ(out.str(), GetParam().line + "\n");
  EXPECT_EQ(Command({"check", "--json", "C:\\B"}), kExitProblems);
  EXPECT_NE(out.str().find("\"clean\":false"), std::string::npos);
  EXPECT_EQ(out.str().rfind("{\"version\":1,", 0), 0u) << out.str();
  EXPECT_NE(out.str().find("{\"code\":\"" + GetParam().code + "\",\"file\":"), std::string::npos) << out.str();

  const int repaired = Command({"check", "--repair", "C:\\B"});
  if (GetParam().mended) {
    EXPECT_EQ(repaired, kExitSuccess) << out.str();
    EXPECT_EQ(out.str().rfind("repaired: ", 0), 0u) << out.str();
    EXPECT_EQ(Command({"check", "C:\\B"}), kExitSuccess) << out.str();
  } else {
    EXPECT_EQ(repaired, kExitProblems);
    EXPECT_EQ(out.str(), GetParam().line + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, CheckDamageTest,
    ::testing::Values(
        Damage{"IndexEntryOnTheWrongRecord",
               [](testing::TempDir& d) { d.WriteFile("B/pcbndx.A", IndexEntry(1, "ALICE") + IndexEntry(2, "ANNE")); },
               "C:\\B\\pcbndx.A: entry 2 (ANNE) points at record 2, which holds BOB", true, "index-wrong-entry"},
        Damage{"UserMissingFromItsLetter",
               [](testing::TempDir& d) { d.WriteFile("B/pcbndx.C", ""); },
               "C:\\B\\pcbndx.C: does not list CAROL", true, "index-missing-user"},
        Damage{"IndexFileMissing",
               [](testing::TempDir& d) { std::filesystem::remove(d.Path() / "B/pcbndx.B"); },
               "C:\\B\\pcbndx.B: is missing; 1 user cannot be found by name", true, "index-missing"},
        Damage{"ExtendedFileTooNarrow",
               [](testing::TempDir& d) {
                 d.WriteFile("B/lmextusr", std::string(4 * ExtUserLayoutFor(41).L, '\x01'));
               },
               "C:\\B\\lmextusr: records are 7 bytes wide, for 41 conferences; LMCONF.@@@ has 45 (23 bytes needed)",
               true, "extended-record-width"},
        Damage{"CoSysopFileShort",
               [](testing::TempDir& d) { d.WriteFile("B/COSYSOP", std::string(256, 'x')); },
               "C:\\B\\COSYSOP: holds 2 records for 4 users in USERS", true, "cosysop-records"},
        Damage{"LeftoverOfAPack", [](testing::TempDir& d) { d.WriteFile("B/users.tmp", "x"); },
               "C:\\B\\users.tmp: is left over: temporary USERS of an interrupted pack or purge", true, "leftover"},
        // Found whatever the case it is stored in.
        Damage{"LeftoverInOtherCase", [](testing::TempDir& d) { d.WriteFile("B/PCBNDX.Q~", "x"); },
               "C:\\B\\pcbndx.Q~: is left over: link to the old index file kept by an interrupted index rebuild", true,
               "leftover"},
        // A file that is there but cannot be read is never "missing",
        // and nothing is mended over it.
        Damage{"UsersIsADirectory",
               [](testing::TempDir& d) {
                 std::filesystem::remove(d.Path() / "B/USERS");
                 std::filesystem::create_directory(d.Path() / "B/USERS");
               },
               "C:\\B\\users: cannot be read: it is a directory", false, "users-unreadable"},
        Damage{"UsersIsALinkToNothing",
               [](testing::TempDir& d) {
                 std::filesystem::remove(d.Path() / "B/USERS");
                 std::filesystem::create_symlink(d.Path() / "B/GONE", d.Path() / "B/USERS");
               },
               "C:\\B\\users: cannot be read: it is a link to a file that does not exist", false, "users-unreadable"},
        Damage{"IndexFileIsADirectory",
               [](testing::TempDir& d) {
                 std::filesystem::remove(d.Path() / "B/pcbndx.B");
                 std::filesystem::create_directory(d.Path() / "B/pcbndx.B");
               },
               "C:\\B\\pcbndx.B: cannot be read: it is a directory", false, "index-unreadable"},
        Damage{"ConferenceHeader",
               [](testing::TempDir& d) {
                 std::string conf = d.ReadFile("B/lmconf.@@@");
                 conf[0] = static_cast<char>(0x90);
                 d.WriteFile("B/lmconf.@@@", conf);
               },
               "C:\\B\\LMCONF.@@@: header gives the record length 400, not 500", false, "conferences-record-length"},
        Damage{"PartialUserRecord",
               [](testing::TempDir& d) { d.WriteFile("B/USERS", d.ReadFile("B/USERS") + "xx"); },
               "C:\\B\\users: ends in a partial user record of 2 bytes", false, "users-partial-record"},
        Damage{"MessageIndexSize",
               [](testing::TempDir& d) { d.WriteFile("B/MSG1.NDX", std::string(100, '\0')); },
               "C:\\B\\MSG1.NDX: holds 100 bytes, not 1 blocks of 4096 (message index of conference 1)", false, "message-index-size"},
        Damage{"ListFileMissing",
               [](testing::TempDir& d) {
                 std::string conf = d.ReadFile("B/lmconf.@@@");
                 conf.replace(2 + 500 + 408, 12, "C:\\B\\BLT.LST");
                 d.WriteFile("B/lmconf.@@@", conf);
               },
               "C:\\B\\BLT.LST: does not exist (bulletin list of conference 1)", false, "list-file-missing"},
        Damage{"DirectoryMissing",
               [](testing::TempDir& d) { std::filesystem::remove_all(d.Path() / "B/HOLD"); },
               "C:\\B\\HOLD: does not exist (HoldDir, SRCONFIG line 36)", false, "directory-missing"}),
    [](const ::testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

// A pack on C:\B killed (a child process that ends itself) at `where`:
// while it writes its new files, or between its renames (lmextusr and the
// co-sysop file already the new ones, USERS not yet).
enum class KilledAt { kWriting, kRenaming };

void KillAPack(Dos& dos, KilledAt where) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UserFileRewriter rewriter(dos, PackFileSet(dos, {"C:\\B", "C:\\B\\COSYSOP"}, 45),
                              [](Dos& d, std::string_view source, std::string_view target) {
                                if (source.find("users.tmp") != std::string_view::npos) ::_exit(0);
                                return RenameOver(d, source, target);
                              });
    FileTransaction transaction(dos, "C:\\B", "pack");
    rewriter.AddTo(transaction);
    if (!transaction.Begin() || !rewriter.Open()) ::_exit(1);
    const RecordObserver observe = [&](const UserRecord&, bool, std::int64_t written) {
      if (where == KilledAt::kWriting && written == 2) ::_exit(0);
    };
    if (!rewriter.Copy(PackKeeps, observe)) ::_exit(1);
    (void)rewriter.Swap(transaction);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ScriptCommandsTest, AnInterruptedPackIsFoundByItsRecordAndFinishedOrUndoneByTheRepair) {
  struct Case {
    KilledAt where;
    const char* line;      // the check's problem line
    const char* repaired;  // the repair's first line
    std::vector<int> users;  // the records of users_ afterwards
  };
  const Case cases[] = {
      {KilledAt::kWriting, "C:\\B\\LMINTENT.$$$: is left over: the record of an interrupted pack (the repair undoes it)",
       "repaired: undid the interrupted pack by its record: the files are as they were", {0, 1, 2, 3}},
      {KilledAt::kRenaming,
       "C:\\B\\LMINTENT.$$$: is left over: the record of an interrupted pack (the repair finishes it)",
       "repaired: finished the interrupted pack by its record: the new files are in place", {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove_all(root.Path() / "B");
    const std::size_t width = MakeSoundBoard();
    KillAPack(dos, c.where);
    ASSERT_TRUE(root.Exists("B/LMINTENT.$$$"));

    // One line: the files of the job are out of step by design, and its
    // temporaries are its own.
    EXPECT_EQ(Command({"check", "C:\\B"}), kExitProblems);
    EXPECT_EQ(out.str(), std::string(c.line) + "\n");
    EXPECT_EQ(Command({"check", "--repair", "C:\\B"}), kExitSuccess) << out.str();
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), c.repaired) << out.str();

    std::string users, coSysop, ext;
    for (const int i : c.users) {
      users += users_[static_cast<std::size_t>(i)];
      coSysop += std::string(128, static_cast<char>('a' + i));
      ext += std::string(width, static_cast<char>('0' + i));
    }
    EXPECT_EQ(root.ReadFile("B/USERS"), users);
    EXPECT_EQ(root.ReadFile("B/COSYSOP"), coSysop);
    EXPECT_EQ(root.ReadFile("B/lmextusr"), ext);
    // The pack's index files were not in its transaction: the repair
    // rebuilt them after finishing it.
    EXPECT_EQ(root.ReadFile("B/pcbndx.A"),
              c.users.size() == 3 ? IndexEntry(1, "ALICE") + IndexEntry(3, "ANNE")
                                  : IndexEntry(1, "ALICE") + IndexEntry(4, "ANNE"));
    for (const char* gone : {"LMINTENT.$$$", "users.tmp", "cosys.$$$", "lmextusr.$$$", "cosys.bk$", "lmextusr.bk$"}) {
      EXPECT_FALSE(root.Exists(std::string("B/") + gone)) << gone;
    }
    EXPECT_EQ(Command({"check", "C:\\B"}), kExitSuccess) << out.str();
  }
}

TEST_F(ScriptCommandsTest, AJobFromAScriptFinishesAnInterruptedOneFirstAndSaysSo) {
  // A pack killed between its renames, then the nightly pack: it must not
  // build its files over the interrupted job's (USERS old, COSYSOP new).
  const std::size_t width = MakeSoundBoard();
  KillAPack(dos, KilledAt::kRenaming);
  EXPECT_EQ(Command({"pack", "C:\\B"}), kExitSuccess) << err.str();
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "An interrupted pack was finished: the new files are in place.");
  EXPECT_EQ(root.ReadFile("B/USERS"), users_[0] + users_[2] + users_[3]);
  EXPECT_EQ(root.ReadFile("B/COSYSOP"), std::string(128, 'a') + std::string(128, 'c') + std::string(128, 'd'));
  EXPECT_EQ(root.ReadFile("B/lmextusr"), std::string(width, '0') + std::string(width, '2') + std::string(width, '3'));
  EXPECT_EQ(Command({"check", "C:\\B"}), kExitSuccess) << out.str();
}

TEST_F(ScriptCommandsTest, TheRecordOfAJobAnotherProgramRunsIsLeftAloneByTheCheckAndByTheStart) {
  MakeSoundBoard();
  KillAPack(dos, KilledAt::kWriting);  // its record and temporaries stand for a pack still running
  const auto before = Files("B");
  UserFilesLock other;
  ASSERT_TRUE(other.Acquire(dos, "C:\\B", "lmcfg"));
  const std::string who = "lmcfg (pid " + std::to_string(::getpid()) + ")";

  EXPECT_EQ(Command({"check", "C:\\B"}), kExitProblems);
  EXPECT_EQ(out.str(), "C:\\B\\LMINTENT.$$$: job in progress: a pack run by " + who +
                           "; check again when it has finished\n");
  // The repair refuses as every job does under the lock, and still says
  // what the check found.
  EXPECT_EQ(Command({"check", "--repair", "C:\\B"}), kExitFailure);
  EXPECT_NE(err.str().find("The user files are in use by " + who), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("job in progress"), std::string::npos) << out.str();
  // The menu's start says who runs it and leaves the record alone.
  console.Then([&] {
    EXPECT_NE(console.Dump().find("A pack is running in " + who + "; its job record was left alone."),
              std::string::npos)
        << console.Dump();
  });
  Menu("C:\\B", {13});
  EXPECT_TRUE(Files("B") == before);

  // Once the lock is free the start undoes the job.
  other.Release();
  console.Then([&] {
    EXPECT_NE(console.Dump().find("An interrupted pack was undone"), std::string::npos) << console.Dump();
  });
  Menu("C:\\B", {13});
  EXPECT_FALSE(root.Exists("B/LMINTENT.$$$"));
  EXPECT_FALSE(root.Exists("B/users.tmp"));
}

TEST_F(ScriptCommandsTest, RepairWidensTheExtendedFileKeepingEveryOldByte) {
  MakeBoard("B", users_, 45);
  const ExtUserLayout narrow = ExtUserLayoutFor(41), wide = ExtUserLayoutFor(45);
  std::string ext;
  for (std::size_t i = 0; i < users_.size(); ++i) ext += std::string(narrow.L, static_cast<char>('1' + i));
  root.WriteFile("B/lmextusr", ext);
  ASSERT_EQ(Command({"index", "C:\\B"}), 0);
  EXPECT_EQ(Command({"check", "--repair", "C:\\B"}), kExitSuccess) << out.str();
  const std::string widened = root.ReadFile("B/lmextusr");
  ASSERT_EQ(widened.size(), users_.size() * wide.L);
  for (std::size_t i = 0; i < users_.size(); ++i) {
    // The old value block first, then zeros for the added conferences.
    EXPECT_EQ(widened.substr(i * wide.L, 4), std::string(4, static_cast<char>('1' + i)));
    EXPECT_EQ(widened.substr(i * wide.L + 4, 16), std::string(16, '\0'));
  }
}

}  // namespace
}  // namespace lumora
