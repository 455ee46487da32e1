// lmrasm's user commands on a generated board in a temporary drive: a
// change touches exactly the bytes it names, a value a field does not
// take changes nothing, a list selects exactly the users its conditions
// hold for, and an export read back by an import gives every byte back,
// also of records full of bytes no screen shows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/job_lock.h"
#include "common/user_records.h"
#include "maint/user_commands.h"
#include "maint/user_transfer.h"
#include "maint/user_where.h"
#include "common/file_transaction.h"
#include "tests/support/board_fixture.h"
#include "tests/support/crash_harness.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

class UserCommandsTest : public testing::BoardTest {
 protected:
  void SetUp() override {
    BoardShape shape;
    shape.users = 300;
    shape.conferences = 50;  // an extended user file
    ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  }

  // Runs one command; out and err hold what it wrote.
  int Run(int (*command)(Dos&, const UserCommandArgs&, ScriptStreams&), UserCommandArgs args) {
    out.str("");
    err.str("");
    args.home = "C:\\BBS";
    ScriptStreams streams{out, err, false};
    return command(dos, args, streams);
  }

  int Delete(const std::string& target, bool deleted) {
    out.str("");
    err.str("");
    UserCommandArgs args{.home = "C:\\BBS", .target = target};
    ScriptStreams streams{out, err, false};
    return RunUserDelete(dos, args, deleted, streams);
  }

  // Every file of the board directory (not the subdirectories), by name.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() / "BBS")) {
      if (entry.is_regular_file() && entry.path().filename() != "lumora.lck") {
        files[entry.path().filename().string()] = root.ReadFile("BBS/" + entry.path().filename().string());
      }
    }
    return files;
  }
  std::string Users() const { return root.ReadFile("BBS/users"); }
  std::uint8_t Level(const std::string& users, int record) const {
    return static_cast<std::uint8_t>(users[static_cast<std::size_t>(record - 1) * 400 + 107]);
  }
  std::string Name(const std::string& users, int record) const {
    std::string name = users.substr(static_cast<std::size_t>(record - 1) * 400, 25);
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }

  std::ostringstream out, err;
};

TEST_F(UserCommandsTest, ShowGivesTheRecordFoundByNameAndHidesThePassword) {
  const std::string users = Users();
  const std::string name = Name(users, 7);
  ASSERT_EQ(Run(RunUserShow, {.target = name, .json = true}), kExitSuccess) << err.str();
  const auto shown = nlohmann::json::parse(out.str());
  EXPECT_EQ(shown["record"], 7);
  EXPECT_EQ(shown["name"], name);
  EXPECT_EQ(shown["level"], Level(users, 7));
  EXPECT_EQ(shown["password"], "********");
  EXPECT_EQ(shown["conferences"].size(), 50u);

  ASSERT_EQ(Run(RunUserShow, {.target = "#7", .json = true, .showPassword = true}), kExitSuccess);
  EXPECT_EQ(nlohmann::json::parse(out.str())["password"],
            users.substr(6 * 400 + 49, users.substr(6 * 400 + 49, 12).find_last_not_of(' ') + 1));

  // A part of a name is no name: the editor's lookup is only a hint.
  EXPECT_EQ(Run(RunUserShow, {.target = name.substr(0, 3)}), kExitFailure);
  EXPECT_NE(err.str().find("the editor's lookup finds"), std::string::npos) << err.str();
  EXPECT_EQ(Run(RunUserShow, {.target = "#301"}), kExitFailure);
}

// The index keeps only the low 16 bits of a record number: above 65,535
// users a name still leads to its own record.
TEST_F(UserCommandsTest, ANameIsFoundOnABoardOfMoreThan65535Users) {
  BoardShape shape;
  shape.users = 70'000;
  shape.conferences = 6;
  ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  const std::string users = Users();
  for (const int record : {65'536, 65'537, 69'999}) {
    ASSERT_EQ(Run(RunUserShow, {.target = Name(users, record), .json = true}), kExitSuccess) << err.str();
    EXPECT_EQ(nlohmann::json::parse(out.str())["record"], record);
  }
}

TEST_F(UserCommandsTest, SetChangesTheOneByteAndRefusesWhatTheFieldDoesNotTake) {
  const auto before = Files();
  const std::string name = Name(before.at("users"), 12);
  ASSERT_EQ(Run(RunUserSet, {.target = name, .assignments = {"level=50"}}), kExitSuccess) << err.str();
  auto after = Files();
  for (const auto& [file, bytes] : before) {
    if (file == "users") continue;
    EXPECT_EQ(after.at(file), bytes) << file;
  }
  std::string expected = before.at("users");
  expected[11 * 400 + 107] = 50;
  EXPECT_EQ(after.at("users"), expected);

  struct Refusal {
    std::string assignment;
    std::string says;
  };
  for (const Refusal& r : std::vector<Refusal>{
           {"level=999", "level: a security level is 0-255"},
           {"uploads=40000", "uploads: a count above 32000 is stored as 32000"},
           {"time_used=5000", "time_used: minutes outside -200 to 1000"},
           {"times_called=40000", "times_called: at most 32767 calls"},
           {"screen_lines=300", "screen_lines: a number from 0 to 255"},
           {"last_called=2025-02-30", "last_called: a date such as"},
           {"city=" + std::string(30, 'X'), "city: at most 24 characters"},
           {"deleted=maybe", "deleted: Y or N"},
           {"registered=50", "registered: conference numbers 0-49"},
           {"kept_93=00", "is no FIELD=VALUE"},
           {"levle=5", "is no FIELD=VALUE"},
       }) {
    // The good change first: a refusal changes nothing at all.
    EXPECT_EQ(Run(RunUserSet, {.target = "#12", .assignments = {"level=60", r.assignment}}), kExitUsage)
        << r.assignment;
    EXPECT_NE(err.str().find(r.says), std::string::npos) << err.str();
    EXPECT_EQ(Files(), after) << r.assignment;
  }
}

TEST_F(UserCommandsTest, SetFollowsTheEditorsRulesAndKeepsTheIndexInStep) {
  // Deleting takes the level to 0, as Alt-D does; undeleting keeps it.
  ASSERT_EQ(Delete("#20", true), kExitSuccess) << err.str();
  std::string users = Users();
  EXPECT_EQ(users[19 * 400 + 224], 'Y');
  EXPECT_EQ(Level(users, 20), 0);
  ASSERT_EQ(Delete("#20", false), kExitSuccess) << err.str();
  EXPECT_EQ(Users()[19 * 400 + 224], 'N');

  // A new name is found at once, through the index, and the old one is gone.
  const std::string old = Name(Users(), 30);
  ASSERT_EQ(Run(RunUserSet, {.target = "#30", .assignments = {"name=zachary quinn", "last_called=12/31/99"}}),
            kExitSuccess) << err.str();
  EXPECT_EQ(Name(Users(), 30), "ZACHARY QUINN");
  EXPECT_EQ(Users().substr(29 * 400 + 87, 6), "991231");
  ASSERT_EQ(Run(RunUserShow, {.target = "Zachary Quinn"}), kExitSuccess) << err.str();
  EXPECT_EQ(out.str().rfind("User #30 of 300\n", 0), 0u) << out.str();
  EXPECT_EQ(Run(RunUserShow, {.target = old}), kExitFailure);

  // A password from standard input, kept out of the process list.
  std::istringstream typed("secret1\n");
  ASSERT_EQ(Run(RunUserSet, {.target = "#30", .assignments = {"password=-"}, .input = &typed}), kExitSuccess)
      << err.str();
  EXPECT_EQ(Users().substr(29 * 400 + 49, 12), "SECRET1     ");
  EXPECT_EQ(out.str().find("SECRET1"), std::string::npos) << out.str();
  EXPECT_EQ(Run(RunUserSet, {.target = "#30", .assignments = {"password=-"}}), kExitUsage);

  // A user added is found by name and has a co-sysop and extended record.
  const auto coSysopSize = root.ReadFile("BBS/COSYSOP.BIT").size();
  ASSERT_EQ(Run(RunUserAdd, {.target = "NEW CALLER", .assignments = {"level=10", "city=BOSTON, MA"}}),
            kExitSuccess) << err.str();
  ASSERT_EQ(Run(RunUserShow, {.target = "NEW CALLER", .json = true}), kExitSuccess) << err.str();
  const auto added = nlohmann::json::parse(out.str());
  EXPECT_EQ(added["record"], 301);
  EXPECT_EQ(added["level"], 10);
  EXPECT_EQ(added["deleted"], "N");
  EXPECT_EQ(Users().size(), 301u * 400);
  EXPECT_EQ(root.ReadFile("BBS/COSYSOP.BIT").size(), std::max<std::size_t>(coSysopSize, 301 * 128));
}

TEST_F(UserCommandsTest, ListSelectsExactlyTheUsersEveryConditionHoldsFor) {
  const std::string users = Users();
  ASSERT_EQ(Run(RunUsersList, {.where = {"level<20", "!deleted"}, .json = true}), kExitSuccess) << err.str();
  const auto listed = nlohmann::json::parse(out.str());
  std::vector<int> expected;
  for (int r = 1; r <= 300; ++r) {
    if (Level(users, r) < 20 && users[static_cast<std::size_t>(r - 1) * 400 + 224] != 'Y') expected.push_back(r);
  }
  std::vector<int> got;
  for (const auto& row : listed) got.push_back(row["record"]);
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(expected.empty());

  // Dates compare with their century: 99 is before 2000.
  ASSERT_EQ(Run(RunUsersList, {.where = {"last_called<2000-01-01"}, .fields = "record,last_called", .csv = true}),
            kExitSuccess);
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "record,last_called");
  while (std::getline(lines, line)) EXPECT_EQ(line.substr(line.find(',') + 1, 2), "19") << line;

  // The plain list stands in columns: the record number ends in column 7
  // and the last call date, after names of every length, begins where the
  // line above has it (users never called have no date and are passed over).
  ASSERT_EQ(Run(RunUsersList, {.fields = "record,level,name,last_called"}), kExitSuccess);
  std::istringstream plain(out.str());
  std::size_t dateColumn = 0;
  int dated = 0;
  while (std::getline(plain, line)) {
    EXPECT_EQ(line.find(' ', line.find_first_not_of(' ')), 7u) << line;
    if (line.size() < 10 || line[line.size() - 3] != '-') continue;
    if (dated++ == 0) dateColumn = line.size() - 10;
    EXPECT_EQ(line.size() - 10, dateColumn) << line;
  }
  EXPECT_GT(dated, 100);

  EXPECT_EQ(Run(RunUsersList, {.where = {"level<<20"}}), kExitUsage);
  EXPECT_NE(err.str().find("level is compared with a whole number"), std::string::npos) << err.str();
  EXPECT_EQ(Run(RunUsersList, {.fields = "record,nmae"}), kExitUsage);
}

TEST_F(UserCommandsTest, UsersSetChangesEveryMatchOnceAndTheDryRunNothing) {
  const auto before = Files();
  ASSERT_EQ(Run(RunUsersSet, {.assignments = {"level=25"}, .where = {"level<20"}, .dryRun = true}), kExitSuccess);
  EXPECT_NE(out.str().find("would change; nothing was written"), std::string::npos) << out.str();
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Run(RunUsersSet, {.assignments = {"level=25"}}), kExitUsage);  // no --where

  ASSERT_EQ(Run(RunUsersSet, {.assignments = {"level=25"}, .where = {"level<20"}}), kExitSuccess) << err.str();
  const std::string users = Users();
  for (int r = 1; r <= 300; ++r) {
    const std::uint8_t old = Level(before.at("users"), r);
    EXPECT_EQ(Level(users, r), old < 20 ? 25 : old) << r;
  }
  // A refusal in any matching user changes none of them.
  const auto changed = Files();
  EXPECT_EQ(Run(RunUsersSet, {.assignments = {"uploads=99999"}, .where = {"record>=1"}}), kExitUsage);
  EXPECT_EQ(Files(), changed);
}

// Records full of bytes no screen shows, and of values their text forms do
// not hold (a fraction in an MBF double, a date that is no date, a NUL in
// a name, a deleted mark that is neither Y nor N, a short co-sysop file).
class UserTransferTest : public UserCommandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UserTransferTest, ExportThenImportGivesEveryByteBack) {
  std::string users = Users();
  std::string ext = root.ReadFile("BBS/lmextusr");
  std::mt19937 random(7);
  for (int r : {3, 4, 150}) {
    for (std::size_t i = 0; i < 400; ++i) users[static_cast<std::size_t>(r - 1) * 400 + i] = static_cast<char>(random());
  }
  users.replace(9 * 400, 5, std::string("AB\0C ", 5));
  users[10 * 400 + 224] = ' ';
  users.replace(11 * 400 + 87, 6, "123199");  // MMDDYY-like, no YYMMDD date
  const std::size_t width = ext.size() / 300;
  for (std::size_t i = 0; i < width; ++i) ext[4 * width + i] = static_cast<char>(random());
  root.WriteFile("BBS/users", users);
  root.WriteFile("BBS/lmextusr", ext);
  // The co-sysop file ends inside record 299.
  std::string coSysop = root.ReadFile("BBS/COSYSOP.BIT");
  root.WriteFile("BBS/COSYSOP.BIT", coSysop.substr(0, 298 * 128 + 60));
  // A name a spreadsheet would take for a formula.
  users.replace(13 * 400, 25, "=HYPERLINK(\"X\")          ");
  root.WriteFile("BBS/users", users);
  // The index in step with the names written.
  ScriptStreams streams{out, err, false};
  ASSERT_EQ(RunIndexCommand(dos, "C:\\BBS", streams), kExitSuccess) << err.str();

  const bool json = GetParam();
  const std::string file = (root.Path() / (json ? "users.json" : "users.csv")).string();
  ASSERT_EQ(Run(RunUsersExport, {.file = file}), kExitSuccess) << err.str();
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  if (!json) {
    EXPECT_NE(root.ReadFile("users.csv").find("'=HYPERLINK"), std::string::npos);
  }

  // "-" is standard output, and standard input for the import.
  if (!json) {
    ASSERT_EQ(Run(RunUsersExport, {.file = "-", .csv = true}), kExitSuccess) << err.str();
    EXPECT_EQ(out.str(), root.ReadFile("users.csv"));
  }

  // Every user changed, then the export brings them all back.
  const auto before = Files();
  ASSERT_EQ(Run(RunUsersSet, {.assignments = {"level=1", "co_sysop=1"}, .where = {"record>=1"}}), kExitSuccess)
      << err.str();
  ASSERT_NE(Files(), before);
  std::istringstream input(root.ReadFile(json ? "users.json" : "users.csv"));
  ASSERT_EQ(Run(RunUsersImport, {.file = json ? file : "-", .input = &input}), kExitSuccess) << err.str();
  const auto after = Files();
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.at(name) == bytes) << name;
  EXPECT_EQ(after.size(), before.size());
}

std::string FormatName(const ::testing::TestParamInfo<bool>& format) { return format.param ? "Json" : "Csv"; }
INSTANTIATE_TEST_SUITE_P(JsonAndCsv, UserTransferTest, ::testing::Bool(), FormatName);

TEST_F(UserCommandsTest, ImportChecksEveryValueAndWritesAllOrNothing) {
  const std::string file = (root.Path() / "users.csv").string();
  ASSERT_EQ(Run(RunUsersExport, {.file = file}), kExitSuccess) << err.str();
  std::string csv = root.ReadFile("users.csv");
  const auto before = Files();
  struct Damage {
    std::string from, to, says;
  };
  // Row 250 only: the users before it were written to the temporaries.
  const std::size_t row = [&] {
    std::size_t at = 0;
    for (int i = 0; i < 250; ++i) at = csv.find('\n', at) + 1;
    return at;
  }();
  const std::string line = csv.substr(row, csv.find('\n', row) - row);
  for (const Damage& d : std::vector<Damage>{
           {"250,", "251,", "record 251 out of order"},
           {",N,", ",Q,", "deleted: Y or N"},
       }) {
    std::string damaged = line;
    const std::size_t at = d.from == "250," ? 0 : damaged.rfind(d.from);
    ASSERT_NE(at, std::string::npos) << line;
    damaged.replace(at, d.from.size(), d.to);
    root.WriteFile("users.csv", csv.substr(0, row) + damaged + csv.substr(row + line.size()));
    EXPECT_EQ(Run(RunUsersImport, {.file = file}), kExitUsage) << d.says;
    EXPECT_NE(err.str().find("user 250: "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(d.says), std::string::npos) << err.str();
    EXPECT_EQ(Files(), before);
  }
  root.WriteFile("users.csv", "record,name,level\n");
  EXPECT_EQ(Run(RunUsersImport, {.file = file}), kExitUsage);
  EXPECT_NE(err.str().find("holds no user"), std::string::npos) << err.str();
  root.WriteFile("users.csv", "record,name,levle\n1,A,2\n");
  EXPECT_EQ(Run(RunUsersImport, {.file = file}), kExitUsage);
  EXPECT_NE(err.str().find("\"levle\""), std::string::npos) << err.str();
  EXPECT_EQ(Files(), before);
}

TEST_F(UserCommandsTest, WithBackupsKeptAnImportMakesABackupSetFirst) {
  const std::string file = (root.Path() / "users.csv").string();
  ASSERT_EQ(Run(RunUsersExport, {.file = file}), kExitSuccess) << err.str();
  const std::string users = Users();
  ScriptStreams streams{out, err, false};
  streams.backupsKept = 2;
  UserCommandArgs args{.home = "C:\\BBS", .file = file};
  ASSERT_EQ(RunUsersImport(dos, args, streams), kExitSuccess) << err.str();
  EXPECT_NE(out.str().find("Backup "), std::string::npos) << out.str();
  bool found = false;
  for (const auto& set : std::filesystem::recursive_directory_iterator(root.Path() / "BBS" / "BACKUP")) {
    if (set.is_regular_file() && root.ReadFile(std::filesystem::relative(set.path(), root.Path()).string()) == users) {
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

// A large file is read in stretches of records on several threads: the
// users come back in their order, and an error names the right user.
TEST_F(UserCommandsTest, ALargeImportKeepsTheOrderAndNamesTheUserOfAnError) {
  BoardShape shape;
  shape.users = 20'000;
  shape.conferences = 50;
  ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  const std::string file = (root.Path() / "users.csv").string();
  ASSERT_EQ(Run(RunUsersExport, {.file = file}), kExitSuccess) << err.str();
  const auto before = Files();
  ASSERT_EQ(Run(RunUsersSet, {.assignments = {"level=1"}, .where = {"record>=1"}}), kExitSuccess) << err.str();
  ASSERT_EQ(Run(RunUsersImport, {.file = file}), kExitSuccess) << err.str();
  EXPECT_TRUE(Files() == before);

  std::string csv = root.ReadFile("users.csv");
  std::size_t row = 0;
  for (int i = 0; i < 17'000; ++i) row = csv.find('\n', row) + 1;
  csv.replace(row, csv.find(',', row) - row, "1");  // record 1 again
  root.WriteFile("users.csv", csv);
  EXPECT_EQ(Run(RunUsersImport, {.file = file}), kExitUsage);
  EXPECT_NE(err.str().find("user 17000: record 1 out of order"), std::string::npos) << err.str();
  EXPECT_TRUE(Files() == before);
}

TEST_F(UserCommandsTest, AChangeWaitsForNoOtherJob) {
  UserFilesLock other;
  ASSERT_TRUE(other.Acquire(dos, "C:\\BBS", "lmcfg"));
  const auto before = Files();
  EXPECT_EQ(Run(RunUserSet, {.target = "#1", .assignments = {"level=3"}}), kExitFailure);
  EXPECT_NE(err.str().find("lmcfg"), std::string::npos) << err.str();
  EXPECT_EQ(Files(), before);
  // Reading needs no lock.
  EXPECT_EQ(Run(RunUserShow, {.target = "#1"}), kExitSuccess);
}

// A change of the user files and the index (a new name, co-sysop rights
// and registrations beyond conference 40) stopped before any file
// operation, or with any one of them failing, leaves every file old or
// every file new once the next start has finished or undone it.
TEST_F(UserCommandsTest, AChangeStoppedOrFailingAnywhereLeavesAllFilesOldOrAllNew) {
  std::vector<std::string> files = {"users", "COSYSOP.BIT", "lmextusr"};
  for (char c = 'A'; c <= 'Z'; ++c) files.push_back(std::string("pcbndx.") + c);
  const auto leftovers = [this]() -> std::string {
    for (const auto& [name, bytes] : testing::Snapshot(root.Path() / "BBS")) {
      if (name.starts_with("LMINTENT") || name.back() == '$' || name.back() == '~') return "left behind: " + name;
    }
    return "";
  };
  for (const FaultAction action : {FaultAction::kStop, FaultAction::kFail}) {
    const testing::StoppingPointRun run = testing::RunAtEveryStoppingPoint(
        root.Path() / "BBS", files,
        [&] {
          Run(RunUserSet, {.target = "#5", .assignments = {"name=CHANGED NAME", "co_sysop=1", "registered=0 45"}});
        },
        [&] {
          RecoverInterruptedJob(dos, "C:\\BBS");
          dos.ClearError();
        },
        leftovers, action);
    for (const std::string& fault : run.faults) ADD_FAILURE() << fault;
    EXPECT_GT(run.stoppingPoints, 20);
    EXPECT_GT(run.oldStates, 0);
    EXPECT_GT(run.newStates, 0);
  }
}

// A JSON export is cut into its users without parsing them; what is not
// laid out as an export is left to the parser of the whole text.
TEST(JsonExportSplitTest, CutsTheUsersArrayAndLeavesTheRestWhole) {
  struct Case {
    std::string text;
    bool split;
    std::vector<std::string> users;
    std::string rest;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"format": "x", "users": [{"a": 1}, {"b": "}],\"["} ], "v": 2})", true,
            {R"({"a": 1})", R"({"b": "}],\"["})"}, R"({"format": "x", "users": [], "v": 2})"},
           {R"({"users": []})", true, {}, R"({"users": []})"},
           {R"({"x": {"users": [1]}, "users": [ 7 , [1,2] ]})", true, {"7", "[1,2]"},
            R"({"x": {"users": [1]}, "users": []})"},
           {R"({"note": "users", "users": [{},]})", true, {"{}", ""}, R"({"note": "users", "users": []})"},
           {R"({"users": [{}], "users": [{}]})", false, {}, ""},
           {R"({"users": {"a": 1}})", false, {}, ""},
           {R"({"users": [{"a": "1}]})", false, {}, ""},
           {R"({"users": [{"a": 1}})", false, {}, ""},
           {R"({"us\u0065rs": [{}]})", false, {}, ""},
       }) {
    const auto parts = SplitJsonExport(c.text);
    ASSERT_EQ(parts.has_value(), c.split) << c.text;
    if (!parts) continue;
    EXPECT_EQ(std::vector<std::string>(parts->users.begin(), parts->users.end()), c.users) << c.text;
    EXPECT_EQ(parts->rest, c.rest) << c.text;
  }
}

TEST_F(UserCommandsTest, AJsonImportNamesTheUserThatIsNoJsonAndChangesNothing) {
  const std::string file = (root.Path() / "users.json").string();
  ASSERT_EQ(Run(RunUsersExport, {.file = file}), kExitSuccess) << err.str();
  const std::string json = root.ReadFile("users.json");
  const auto before = Files();
  std::size_t at = 0;
  for (int i = 0; i < 120; ++i) at = json.find("\n{", at + 1);
  for (const auto& [damaged, says] : std::vector<std::pair<std::string, std::string>>{
           {json.substr(0, at + 1) + "{\"level\": }" + json.substr(json.find('}', at) + 1), "user 120: not JSON"},
           {json.substr(0, at + 1) + "{\"levle\": 1}" + json.substr(json.find('}', at) + 1), "user 120: no field"},
           {json.substr(0, at + 1) + "{\"level\": 1.5}" + json.substr(json.find('}', at) + 1), "user 120: level: a value of the wrong kind"},
           {json.substr(0, at + 1) + "{\"level\": 999}" + json.substr(json.find('}', at) + 1), "user 120: level"},
           {json.substr(0, json.rfind(']')), "not JSON"},
       }) {
    root.WriteFile("users.json", damaged);
    EXPECT_NE(Run(RunUsersImport, {.file = file}), kExitSuccess) << says;
    EXPECT_NE(err.str().find(says), std::string::npos) << err.str();
    EXPECT_EQ(Files(), before);
  }
}

TEST(UserConditionTest, ParsesWhatTheManualShowsAndNamesWhatIsWrong) {
  struct Case {
    const char* expression;
    bool ok;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{
           {"level<20", true, ""},
           {" level <= 20 ", true, ""},
           {"last_called<2025-01-01", true, ""},
           {"last_called>=010199", true, ""},
           {"last_called=", true, ""},
           {"deleted", true, ""},
           {"!deleted", true, ""},
           {"deleted=n", true, ""},
           {"name~WILSON", true, ""},
           {"registered~3 4", true, ""},
           {"record!=1", true, ""},
           {"level", false, "level is compared with a whole number"},
           {"level~2", false, "level is compared with a whole number"},
           {"last_called<2025-13-01", false, "a date such as"},
           {"deleted<3", false, "takes no operator but"},
           {"remainder=00", false, "cannot be compared"},
           {"nmae~X", false, "no field \"nmae\""},
           {"", false, "no field"},
       }) {
    std::string error;
    const auto condition = ParseUserCondition(c.expression, error);
    EXPECT_EQ(condition.has_value(), c.ok) << c.expression << ": " << error;
    if (!c.ok) {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.expression << ": " << error;
    }
  }
}

}  // namespace
}  // namespace lumora
