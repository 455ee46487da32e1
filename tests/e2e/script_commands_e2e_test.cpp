// The commands for scripts as a script runs them: the built programs in
// processes of their own, their exit codes, standard output and standard
// error, the lock held by another process, and a nightly run on a
// generated board.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "tests/support/board_fixture.h"
#include "tests/support/process_run.h"
#include "tools/board_generator.h"

// Starts lmrasm and lmcfg as child processes and compares what they say, how they exit and which
// bytes they leave on disk. The fixture generates a board below a temporary directory that stands
// for drive C:; its Lmrasm and Lmcfg go through Program, which fixes the environment, to
// ProgramWith, which builds the argument list. Tests that need a HOME or another working directory
// call ProgramWith themselves, and those that need a pipe, a redirection or a terminal start
// /bin/sh or script. Within a test the steps share one board, so later expectations rest on what
// earlier commands left there and the order of the calls matters.
extern char** environ;

namespace lumora {
namespace {

using Outcome = testing::ProcessOutcome;

// Runs a program in `dir` with the environment `env`; standard error goes
// to a file below `root`, so it is no terminal.
Outcome ProgramWith(const std::string& name, const std::vector<std::string>& args, std::vector<std::string> env,
                    const std::filesystem::path& root, const std::filesystem::path& dir) {
  // A bare name is a built program; a path is taken as it is.
  std::vector<std::string> argv = {name.front() == '/' ? name : std::string(LUMORA_BIN_DIR) + "/" + name};
  argv.insert(argv.end(), args.begin(), args.end());
  // The file lies beside BBS and not in it, so it does not become one of the board's files.
  return testing::RunProcess(argv, std::move(env), dir, root / "stderr.txt");
}

// Runs a program in `dir` with LUMORA_DRIVES mapping C: to `root`.
Outcome Program(const std::string& name, const std::vector<std::string>& args, const std::filesystem::path& root,
                const std::filesystem::path& dir) {
  // C:\BBS is thus root/BBS on the host. HOME is left out of this list, so a test that wants
  // settings from a lumora.toml has to pass its own list to ProgramWith.
  return ProgramWith(name, args, {"LUMORA_DRIVES=C=" + root.string(), "PATH=/usr/bin:/bin", "TERM=dumb"}, root, dir);
}

// gtest makes a new fixture object for each test, so a test may damage its board freely without
// touching the next one's.
class ScriptCommandsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both programs are required even for a test that runs one of them. The skip returns from
    // SetUp, and gtest then leaves out the test body.
    if (!std::filesystem::exists(std::string(LUMORA_BIN_DIR) + "/lmrasm") ||
        !std::filesystem::exists(std::string(LUMORA_BIN_DIR) + "/lmcfg")) {
      GTEST_SKIP() << "the programs are not built";
    }
    BoardShape shape;
    // Tests further down name this number: the index job reports 400 users and the backup list
    // shows a purge set of 400 users. Change them together.
    shape.users = 400;
    shape.conferences = 42;
    // Deleted users give the pack something to drop; without them the tests that expect a smaller
    // user file after it would fail.
    shape.deletedPercent = 10;
    ASSERT_TRUE(MakeBoard(root.Path(), shape).ok);
  }
  Outcome Lmrasm(const std::vector<std::string>& args) { return Program("lmrasm", args, root.Path(), root.Path()); }
  // The lmcfg commands here name no home directory, so the program is started inside BBS, while
  // lmrasm starts one level up and is told the board as an argument.
  Outcome Lmcfg(const std::vector<std::string>& args) { return Program("lmcfg", args, root.Path(), root.Path() / "BBS"); }
  testing::TempDir root;
};

TEST_F(ScriptCommandsEndToEndTest, ANightlyRunPacksPurgesAndFindsTheBoardSound) {
  // Taken before the pack, because this one size serves twice: the packed file must be smaller
  // than it and USERS.BAK must have exactly it.
  const std::size_t users = std::filesystem::file_size(root.Path() / "BBS/users");
  const Outcome pack = Lmrasm({"pack", "C:\\BBS"});
  EXPECT_EQ(pack.code, 0) << pack.err;
  // rfind with position 0 can match nowhere but at the start, so this asks whether the output
  // begins with the text. The same form is used throughout these tests.
  EXPECT_EQ(pack.out.rfind("Packed USERS: ", 0), 0u) << pack.out;
  EXPECT_EQ(pack.err, "") << "no progress bar when standard error is no terminal";
  EXPECT_LT(std::filesystem::file_size(root.Path() / "BBS/users"), users);
  EXPECT_EQ(std::filesystem::file_size(root.Path() / "BBS/USERS.BAK"), users);

  const Outcome purge = Lmrasm({"purge", "--before", "010195", "--below", "20", "C:\\BBS"});
  EXPECT_EQ(purge.code, 0) << purge.err;
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "BBS/users.old"));

  const Outcome check = Lmrasm({"check", "C:\\BBS"});
  EXPECT_EQ(check.code, 0) << check.out;
  const Outcome json = Lmrasm({"check", "--json", "C:\\BBS"});
  EXPECT_EQ(json.code, 0);
  EXPECT_NE(json.out.find("\"clean\":true"), std::string::npos) << json.out;

  // Damage that the check finds (3) and the repair mends (0).
  std::filesystem::remove(root.Path() / "BBS/pcbndx.S");
  // A plain check reports the missing index file and leaves it missing, which is why the repair
  // that follows still has something to rebuild.
  EXPECT_EQ(Lmrasm({"check", "C:\\BBS"}).code, 3);
  const Outcome repair = Lmrasm({"check", "--repair", "C:\\BBS"});
  EXPECT_EQ(repair.code, 0) << repair.out;
  EXPECT_NE(repair.out.find("repaired: rebuilt the index files"), std::string::npos) << repair.out;
}

TEST_F(ScriptCommandsEndToEndTest, AJobOfAnotherProcessHoldingTheLockStopsTheCommandWithExitCode1) {
  HostFileLock held;
  std::string heldBy;
  bool busy = false;
  // The test process takes the lock itself, so the programs, being other processes, find it held,
  // and the pid they must name is this one's getpid(). The name given here is the one expected in
  // their messages.
  ASSERT_TRUE(held.Acquire((root.Path() / "BBS/lumora.lck").string(), "nightly", 0, &heldBy, &busy));
  // Noted while the lock is held and before any command runs; the same time after the loop shows
  // that the refused jobs did not rewrite this index file.
  const auto index = std::filesystem::last_write_time(root.Path() / "BBS/pcbndx.A");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"index", "C:\\BBS"}, {"pack", "C:\\BBS"}, {"check", "--repair", "C:\\BBS"}}) {
    // With an index file gone the repair has something to write and so needs the lock. A sound
    // board would give it no such work.
    if (args[0] == "check") std::filesystem::remove(root.Path() / "BBS/pcbndx.Z");
    const Outcome run = Lmrasm(args);
    EXPECT_EQ(run.code, 1) << args[0];
    EXPECT_NE(run.err.find("The user files are in use by nightly (pid " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(std::filesystem::last_write_time(root.Path() / "BBS/pcbndx.A"), index);
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "BBS/USERS.BAK"));
  // lmcfg's import waits for the same lock and writes nothing.
  const Outcome exported = Lmcfg({"export", (root.Path() / "node.toml").string()});
  // The export succeeds although the lock is held; it has to, because the import below needs its
  // file.
  ASSERT_EQ(exported.code, 0) << exported.err;
  const Outcome import = Lmcfg({"import", (root.Path() / "node.toml").string()});
  EXPECT_EQ(import.code, 1);
  EXPECT_NE(import.err.find("lmcfg import: The user files are in use by nightly (pid " + std::to_string(getpid()) +
                            "); try again when it has finished. Nothing was written."),
            std::string::npos) << import.err;
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "BBS/SRCONFIG.OLD"));
  // The record of the job that holds the lock is its own: the check says
  // so and leaves it, and so does a repair.
  const std::string bbs = (root.Path() / "BBS").string();
  const std::string record = "LUMORA INTENT 1\njob pack\nstate prepare\nfile\t0\t" + bbs + "/users.tmp\t" + bbs +
                             "/USERS\t\t\nend 1\n";
  root.WriteFile("BBS/LMINTENT.$$$", record);
  root.WriteFile("BBS/users.tmp", "being written");
  const Outcome check = Lmrasm({"check", "C:\\BBS"});
  EXPECT_EQ(check.code, 3);
  EXPECT_NE(check.out.find("C:\\BBS\\LMINTENT.$$$: job in progress: a pack run by nightly (pid "), std::string::npos)
      << check.out;
  // The temporary file belongs to the running job's record, so the check must not report it as a
  // problem of its own.
  EXPECT_EQ(check.out.find("users.tmp"), std::string::npos) << check.out;
  EXPECT_EQ(Lmrasm({"check", "--repair", "C:\\BBS"}).code, 1);
  EXPECT_EQ(root.ReadFile("BBS/LMINTENT.$$$"), record);
  EXPECT_EQ(root.ReadFile("BBS/users.tmp"), "being written");
  // The record and the temporary file stay as they are; what changes is that nobody holds the
  // lock. The same record now counts as that of an interrupted job instead of one in progress, and
  // the repair may undo it.
  held.Release();
  // Free, the repair undoes it.
  const Outcome repair = Lmrasm({"check", "--repair", "C:\\BBS"});
  EXPECT_NE(repair.out.find("repaired: undid the interrupted pack by its record"), std::string::npos) << repair.out;
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "BBS/LMINTENT.$$$"));
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "BBS/users.tmp"));
  EXPECT_EQ(Lmrasm({"index", "C:\\BBS"}).code, 0);
}

TEST_F(ScriptCommandsEndToEndTest, OnATerminalAProgressBarIsDrawnOnStandardErrorAndClearedAtTheEnd) {
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "script (util-linux) is not installed";
  // script(1) runs the command on a terminal of its own and logs what it
  // writes there.
  const std::string log = (root.Path() / "typescript").string();
  // script hands this text to a shell, so the paths are in single quotes; unquoted, the backslash
  // of C:\BBS would be lost.
  const std::string command = "LUMORA_DRIVES='C=" + root.Path().string() + "' '" + std::string(LUMORA_BIN_DIR) +
                              "/lmrasm' index 'C:\\BBS'";
  // The leading slash makes ProgramWith take the path as it is. -e passes on the exit code of the
  // command, without which the check below would see that of script itself, and -q keeps script's
  // own start and end messages away.
  const Outcome run = Program("/usr/bin/script", {"-q", "-e", "-c", command, log}, root.Path(), root.Path());
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string written = root.ReadFile("typescript");
  EXPECT_NE(written.find("\rReading users ["), std::string::npos) << written;
  EXPECT_NE(written.find("\rWriting index files ["), std::string::npos) << written;
  // The carriage return goes back to the start of the line and ESC [ K erases to its end, so the
  // closing message replaces the bar instead of following it.
  EXPECT_NE(written.find("\r\x1b[KIndex files rebuilt for 400 users."), std::string::npos) << written;
}

TEST_F(ScriptCommandsEndToEndTest, UsageErrorsGiveExitCode2AndTheHelpNamesTheExitCodes) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
  };
  // The second case has a date but no --below; the third has --below, but 15 is no full date such
  // as 010195 or 1995-01-01. The others are an unknown option with and without a command, a
  // missing file and one argument too many.
  const std::vector<Case> usage = {
      {"lmrasm", {"purge", "C:\\BBS"}},
      {"lmrasm", {"purge", "--before", "011595", "C:\\BBS"}},
      {"lmrasm", {"purge", "--before", "15", "--below", "10", "C:\\BBS"}},
      {"lmrasm", {"check", "--fix", "C:\\BBS"}},
      {"lmrasm", {"--frobnicate"}},
      {"lmcfg", {"import"}},
      {"lmcfg", {"export", "a", "b"}},
  };
  for (const Case& c : usage) {
    // The std::string on one side makes this compare the text; two const char pointers would be
    // compared by address.
    const Outcome run = c.program == std::string("lmrasm") ? Lmrasm(c.args) : Lmcfg(c.args);
    EXPECT_EQ(run.code, 2) << c.program << " " << c.args[0] << ": " << run.err;
    EXPECT_NE(run.err, "");
  }
  const Outcome help = Lmrasm({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("lmrasm purge --below LEVEL [HOMEDIR] [--before DATE] [--inactive-days N]"),
            std::string::npos);
  EXPECT_NE(help.out.find("Exit codes: 0 success"), std::string::npos);
  EXPECT_NE(help.out.find("3 check found problems"), std::string::npos);
  EXPECT_NE(Lmcfg({"--help"}).out.find("lmcfg import FILE"), std::string::npos);
}

TEST_F(ScriptCommandsEndToEndTest, ExportToStandardOutputThenImportGivesBackTheFiles) {
  const std::string srconfig = root.ReadFile("BBS/SRCONFIG");
  const std::string conferences = root.ReadFile("BBS/LMCONF.@@@");
  const Outcome exported = Lmcfg({"export"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  // The output is saved unchanged as the import's input, so any message that export mixed into
  // standard output would end up in the TOML file.
  root.WriteFile("node.toml", exported.out);
  const Outcome imported = Lmcfg({"import", (root.Path() / "node.toml").string()});
  EXPECT_EQ(imported.code, 0) << imported.err;
  // The file keeps the board's spelling of its name.
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@"), conferences);

  root.WriteFile("bad.toml", "[modem_node]\nnode_count = 0\n[general_2]\nallow_aliases = 'perhaps'\n");
  const Outcome bad = Lmcfg({"import", (root.Path() / "bad.toml").string()});
  // The command line is right and the content of the file is wrong, hence 1 and not the 2 of a
  // usage error.
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("bad.toml:2: modem_node.node_count: "), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("bad.toml:4: general_2.allow_aliases: wants true or false"), std::string::npos) << bad.err;
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
}

TEST_F(ScriptCommandsEndToEndTest, TheCommandLineConventionsOfBothPrograms) {
  // Help for the program and for each command, the version.
  for (const char* flag : {"-h", "--help"}) {
    EXPECT_EQ(Lmrasm({flag}).out.rfind("Lumora Sysop Maintenance Utility", 0), 0u);
    const Outcome purge = Lmrasm({"purge", flag});
    EXPECT_EQ(purge.code, 0);
    EXPECT_EQ(purge.out.rfind("Usage: lmrasm purge --below LEVEL [HOMEDIR] [--before DATE] [--inactive-days N]", 0),
              0u)
        << purge.out;
    const Outcome import = Lmcfg({"import", flag});
    EXPECT_EQ(import.code, 0);
    EXPECT_EQ(import.out.rfind("Usage: lmcfg import FILE [--dry-run]\n", 0), 0u) << import.out;
  }
  for (const char* flag : {"-V", "--version"}) {
    EXPECT_EQ(Lmrasm({flag}).out.rfind("lmrasm (Lumora Sysop Maintenance Utility) ", 0), 0u);
    EXPECT_EQ(Lmcfg({flag}).out.rfind("lmcfg (Lumora Configuration & Setup Utility) ", 0), 0u);
  }
  // A misspelt command word and a word too many: exit 2, saying so, and
  // nothing read or written.
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* said;
  };
  // The last case has no command word: C:\BBS is taken as the home directory and the word after it
  // is the one too many. Its expected text therefore names no command.
  const std::vector<Case> wrong = {
      {"lmrasm", {"pakc"}, "lmrasm: unknown command 'pakc'"},
      {"lmrasm", {"frobnicate"}, "lmrasm: unknown command 'frobnicate'"},
      {"lmcfg", {"exprot"}, "lmcfg: unknown command 'exprot'"},
      {"lmrasm", {"check", "C:\\BBS", "C:\\OTHER"}, "lmrasm check: The following argument was not expected: C:\\OTHER"},
      {"lmrasm", {"C:\\BBS", "extra"}, "not expected: extra"},
  };
  for (const Case& c : wrong) {
    const Outcome run = c.program == std::string("lmrasm") ? Lmrasm(c.args) : Lmcfg(c.args);
    EXPECT_EQ(run.code, 2) << c.args[0];
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }

  // The home directory as a host path inside a drive, and one on no drive.
  const Outcome host = Lmrasm({"check", (root.Path() / "BBS").string()});
  // The host path lies below the directory mapped to C:, so the program turns it into C:\BBS and
  // reports it in that form.
  EXPECT_EQ(host.code, 0) << host.out << host.err;
  EXPECT_NE(host.out.find("No problems found in the board of C:\\BBS."), std::string::npos) << host.out;
  const Outcome outside = Lmrasm({"check", "/nonexistent/BBS"});
  EXPECT_EQ(outside.code, 2);
  EXPECT_NE(outside.err.find("lies on no drive"), std::string::npos) << outside.err;

  // - is standard output for export; a failed write there is exit 1.
  const Outcome dash = Lmcfg({"export", "-"});
  EXPECT_EQ(dash.code, 0);
  EXPECT_EQ(dash.out, Lmcfg({"export"}).out);
  // Lmcfg runs inside BBS, so an export that took the dash for a file name would have left the
  // file here.
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "BBS/-"));
  // - is standard input for import.
  const std::string shell = "LUMORA_DRIVES='C=" + root.Path().string() + "' '" + std::string(LUMORA_BIN_DIR);
  root.WriteFile("node.toml", dash.out);
  // Named so in what it says, also as /dev/stdin and from a pipe.
  for (const std::string& input : {std::string("- <../node.toml"), std::string("/dev/stdin <../node.toml"),
                                   std::string("/dev/stdin")}) {
    // The first two inputs bring their own redirection. The third is the bare /dev/stdin and gets
    // the file through cat and a pipe, so standard input is then no regular file. The command runs
    // after cd BBS, which makes ../node.toml the file in root.
    const std::string command = (input == "/dev/stdin" ? "cat ../node.toml | " : "") + shell + "/lmcfg' import " + input;
    const Outcome fromInput = Program("/bin/sh", {"-c", "cd BBS && " + command}, root.Path(), root.Path());
    EXPECT_EQ(fromInput.code, 0) << command << ": " << fromInput.err;
    EXPECT_EQ(fromInput.out.rfind("Imported (standard input): SRCONFIG written to C:\\BBS", 0), 0u)
        << command << ": " << fromInput.out;
  }
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "BBS/-"));
  // On Linux a write to /dev/full fails as on a full disk. The board is sound and the export
  // valid, so the exit code 1 can come from nothing but the failed output.
  if (std::filesystem::exists("/dev/full")) {
    for (const std::string& command : {shell + "/lmrasm' check 'C:\\BBS' >/dev/full",
                                       shell + "/lmcfg' export - >/dev/full"}) {
      const Outcome full = Program("/bin/sh", {"-c", "cd BBS && " + command}, root.Path(), root.Path());
      EXPECT_EQ(full.code, 1) << command;
      EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;
    }
  }
}

TEST_F(ScriptCommandsEndToEndTest, AnImportDryRunWritesNothingAndARealOneMakesABackupSetFirst) {
  const std::string srconfig = root.ReadFile("BBS/SRCONFIG");
  std::string text = Lmcfg({"export"}).out;
  // The newline in front ties the match to the start of a line, so a longer key that ends in
  // node_count is not hit.
  const std::size_t at = text.find("\nnode_count = ");
  ASSERT_NE(at, std::string::npos);
  // The search for the end starts at at + 1 to pass over the newline just matched. The old line
  // goes together with its leading newline, which the new text brings back, and the newline after
  // it stays.
  text.replace(at, text.find('\n', at + 1) - at, "\nnode_count = 7");
  root.WriteFile("node.toml", text);
  const std::string file = (root.Path() / "node.toml").string();

  const Outcome dry = Lmcfg({"import", "--dry-run", file});
  EXPECT_EQ(dry.code, 0) << dry.err;
  // The text is the board's own export with one value of SRCONFIG changed, so the conferences must
  // come out as 0 changed and 0 added.
  EXPECT_NE(dry.out.find("no error; SRCONFIG would change, 0 conferences changed, 0 added; nothing was written."),
            std::string::npos)
      << dry.out;
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
  EXPECT_FALSE(root.Exists("BBS/SRCONFIG.OLD"));

  // Written after the dry run and read through the HOME passed below; backups_kept is what makes
  // the real import save a backup set first.
  root.WriteFile("home/.config/lumora/lumora.toml", "backups_kept = 2\n");
  const Outcome real = ProgramWith("lmcfg", {"import", file},
                                   {"LUMORA_DRIVES=C=" + root.Path().string(), "HOME=" + (root.Path() / "home").string()},
                                   root.Path(), root.Path() / "BBS");
  EXPECT_EQ(real.code, 0) << real.err;
  EXPECT_EQ(real.out.rfind("Backup ", 0), 0u) << real.out;
  EXPECT_NE(root.ReadFile("BBS/SRCONFIG"), srconfig);
  // This run has no HOME and so no lumora.toml, yet it lists the set that the import made.
  const Outcome list = Lmrasm({"restore", "--list", "C:\\BBS"});
  EXPECT_NE(list.out.find("  import  "), std::string::npos) << list.out;
}

// The night as cron runs it: no environment but HOME, the working
// directory outside the board, everything else from lumora.toml.
TEST_F(ScriptCommandsEndToEndTest, ABoardSetUpOnlyThroughLumoraTomlRunsItsNightlyJobFile) {
  // The values are in TOML's single quotes, where a backslash is an ordinary character, so C:\BBS
  // needs no doubling in the file.
  root.WriteFile("home/.config/lumora/lumora.toml",
                 "home_dir = 'C:\\BBS'\nlog_file = '" + (root.Path() / "lmrasm.log").string() +
                     "'\nbackups_kept = 3\n[drives]\nC = '" + root.Path().string() + "'\n");
  root.WriteFile("nightly.toml",
                 "[[step]]\njob = 'check'\nrepair = true\n"
                 "[[step]]\njob = 'purge'\nbefore = '1995-01-01'\nbelow = 20\n"
                 "[[step]]\njob = 'pack'\n"
                 "[[step]]\njob = 'backup'\nkeep = 3\n");
  // LUMORA_DRIVES is left out on purpose: the drive, the home directory and the log file must come
  // from the lumora.toml below HOME. Starting in / keeps the working directory from helping.
  const std::vector<std::string> cron = {"HOME=" + (root.Path() / "home").string(), "PATH=/usr/bin:/bin"};
  const std::string job = (root.Path() / "nightly.toml").string();
  const auto run = [&](const std::vector<std::string>& args) { return ProgramWith("lmrasm", args, cron, root.Path(), "/"); };

  // A dry run says what would go and changes nothing.
  const std::string users = root.ReadFile("BBS/users");
  const Outcome dry = run({"run", "--dry-run", job});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.out.find("Dry run of the pack: "), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("(dry run, nothing written)"), std::string::npos) << dry.out;
  EXPECT_EQ(root.ReadFile("BBS/users"), users);
  EXPECT_FALSE(root.Exists("BBS/BACKUP"));
  EXPECT_FALSE(root.Exists("BBS/USERS.BAK"));

  const Outcome night = run({"run", job});
  ASSERT_EQ(night.code, 0) << night.out << night.err;
  for (const char* step : {"step 1/4 check: ok", "step 2/4 purge: ok", "step 3/4 pack: ok", "step 4/4 backup: ok"}) {
    EXPECT_NE(night.out.find(step), std::string::npos) << night.out;
  }
  EXPECT_LT(root.ReadFile("BBS/users").size(), users.size());
  // One timestamped line per step, and one for the run.
  const std::string log = root.ReadFile("lmrasm.log");
  // Four steps and the run itself make five. The dry run used the same settings and log file
  // before, so this count also shows that it logged nothing.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    // 2026-12-21T03:15:02+00:00 lmrasm[4711]: ...
    ASSERT_GT(line.size(), 26u);
    EXPECT_TRUE(line[4] == '-' && line[7] == '-' && line[10] == 'T' && line[13] == ':' && line[22] == ':') << line;
    EXPECT_NE(line.find(" lmrasm["), std::string::npos) << line;
  }
  EXPECT_NE(log.find("step 3/4 pack C:\\BBS: ok: Backup "), std::string::npos) << log;
  EXPECT_NE(log.find(" | Packed USERS: "), std::string::npos) << log;

  // The backups: the pack and the purge made one each (backups_kept), the
  // backup step the third; restore brings back what a set took.
  const Outcome list = run({"restore", "--list"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3) << list.out;
  // The purge is step 2 and the pack step 3, so the purge's set was taken while the user file
  // still had its 400 users.
  EXPECT_NE(list.out.find("  purge  400 users\n"), std::string::npos) << list.out;
  // A line of the list starts with the name of its set, up to the first space. The first line must
  // be the purge's set, the oldest, since restoring it has to give back the user file from before
  // the night.
  const std::string first = list.out.substr(0, list.out.find(' '));
  const Outcome restore = run({"restore", first});
  EXPECT_EQ(restore.code, 0) << restore.err;
  EXPECT_EQ(root.ReadFile("BBS/users"), users);
  EXPECT_EQ(run({"check"}).code, 0);
  // The restore leaves a set of its own in the list, marked with its name like those of the other
  // jobs.
  EXPECT_NE(run({"restore", "--list"}).out.find("  restore  "), std::string::npos);

  // An error in the job file names the file and line, and nothing runs.
  root.WriteFile("broken.toml", "[[step]]\njob = 'pack'\n[[step]]\njob = 'purge'\nbelow = 10\n");
  const Outcome broken = run({"run", (root.Path() / "broken.toml").string()});
  EXPECT_EQ(broken.code, 2);
  EXPECT_NE(broken.err.find("broken.toml:3: step 2: the purge wants one of"), std::string::npos) << broken.err;
  EXPECT_EQ(root.ReadFile("BBS/users"), users);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(ScriptCommandsEndToEndTest, UserCommandsFromTheCommandLineChangeWhatTheyNameAndMoveEveryByte) {
  const std::filesystem::path usersFile = root.Path() / "BBS/users";
  const std::string before = FileBytes(usersFile);
  // Records are 400 bytes long, so offset 400 is the second one, and its first 25 bytes are the
  // name padded with spaces. The index of the last character that is no space, plus one, is the
  // length without the padding.
  const std::string name = before.substr(400, 25).substr(0, before.substr(400, 25).find_last_not_of(' ') + 1);

  const Outcome show = Lmrasm({"user", "show", name, "--json", "--home", "C:\\BBS"});
  ASSERT_EQ(show.code, 0) << show.err;
  // Record numbers count from 1: the record at offset 400 is number 2, the same one that #2 names
  // below.
  EXPECT_NE(show.out.find("\"record\": 2,"), std::string::npos) << show.out;

  // One byte, and a value with a minus sign is a value, not an option.
  const Outcome set = Lmrasm({"user", "set", "#2", "level=50", "time_used=-5", "--home", "C:\\BBS"});
  ASSERT_EQ(set.code, 0) << set.err;
  std::string expected = before;
  // The level is the single byte at offset 107 of the record.
  expected[400 + 107] = 50;
  // time_used is a signed 16-bit number at offset 183, low byte first: -5 is 0xFFFB, stored as FB
  // and then FF.
  expected[400 + 183] = static_cast<char>(0xFB);
  expected[400 + 184] = static_cast<char>(0xFF);
  // The whole file is compared, so a byte changed in any other field or record fails too.
  // EXPECT_TRUE keeps a failure from printing both files.
  EXPECT_TRUE(FileBytes(usersFile) == expected);
  // 999 does not fit the one byte of the level. It must be refused as a usage error, not cut down
  // to its low byte, and the file must stay as it was.
  const Outcome refused = Lmrasm({"user", "set", "#2", "level=999", "--home", "C:\\BBS"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("level: a security level is 0-255"), std::string::npos) << refused.err;
  EXPECT_TRUE(FileBytes(usersFile) == expected);

  // Two --where before the assignment, and a dry run that writes nothing.
  const Outcome dry = Lmrasm({"users", "set", "--where", "level<20", "--where", "!deleted", "level=21", "--dry-run",
                              "--home", "C:\\BBS"});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_NE(dry.out.find("would change; nothing was written"), std::string::npos) << dry.out;
  EXPECT_TRUE(FileBytes(usersFile) == expected);
  const Outcome list = Lmrasm({"users", "list", "--where", "level<20", "--fields", "record,level", "--csv",
                               "--home", "C:\\BBS"});
  EXPECT_EQ(list.code, 0) << list.err;
  EXPECT_EQ(list.out.rfind("record,level\n", 0), 0u) << list.out;

  const std::string file = (root.Path() / "users.json").string();
  // Exported after the change to #2 and before its deletion, so the import must undo the deletion
  // and keep level 50 and the time of -5, byte for byte as in expected.
  ASSERT_EQ(Lmrasm({"users", "export", file, "--home", "C:\\BBS"}).code, 0);
  ASSERT_EQ(Lmrasm({"user", "delete", "#2", "--home", "C:\\BBS"}).code, 0);
  const Outcome import = Lmrasm({"users", "import", file, "--home", "C:\\BBS"});
  EXPECT_EQ(import.code, 0) << import.err;
  EXPECT_TRUE(FileBytes(usersFile) == expected);

  // An unknown word after user and a --where without its condition are both errors of usage, found
  // without a --home being given.
  EXPECT_EQ(Lmrasm({"user", "frobnicate", "#2"}).code, 2);
  EXPECT_EQ(Lmrasm({"users", "list", "--where"}).code, 2);
}

}  // namespace
}  // namespace lumora
