// The commands for scripts as a script runs them: the built programs in
// processes of their own, their exit codes, standard output and standard
// error, the lock held by another process, and a nightly run on a
// generated board.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "tests/support/board_fixture.h"
#include "tools/board_generator.h"

extern char** environ;

namespace lumora {
namespace {

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Runs a program in `dir` with LUMORA_DRIVES mapping C: to `root`;
// standard error goes to a file, so it is no terminal.
Outcome Program(const std::string& name, const std::vector<std::string>& args, const std::filesystem::path& root,
            const std::filesystem::path& dir) {
  // A bare name is a built program; a path is taken as it is.
  std::vector<std::string> argv = {name.front() == '/' ? name : std::string(LUMORA_BIN_DIR) + "/" + name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  for (std::string& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  std::vector<std::string> env = {"LUMORA_DRIVES=C=" + root.string(), "PATH=/usr/bin:/bin", "TERM=dumb"};
  std::vector<char*> cenv;
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  int outPipe[2];
  Outcome run;
  if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
  const std::string errFile = (root / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  if (spawned == 0) {
    run.out = ReadAll(outPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(outPipe[0]);
  const int errFd = open(errFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (errFd >= 0) {
    run.err = ReadAll(errFd);
    close(errFd);
  }
  return run;
}

class ScriptCommandsEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(std::string(LUMORA_BIN_DIR) + "/lmrasm") ||
        !std::filesystem::exists(std::string(LUMORA_BIN_DIR) + "/lmcfg")) {
      GTEST_SKIP() << "the programs are not built";
    }
    BoardShape shape;
    shape.users = 400;
    shape.conferences = 42;
    shape.deletedPercent = 10;
    ASSERT_TRUE(MakeBoard(root.Path(), shape).ok);
  }
  Outcome Lmrasm(const std::vector<std::string>& args) { return Program("lmrasm", args, root.Path(), root.Path()); }
  Outcome Lmcfg(const std::vector<std::string>& args) { return Program("lmcfg", args, root.Path(), root.Path() / "BBS"); }
  testing::TempDir root;
};

TEST_F(ScriptCommandsEndToEndTest, ANightlyRunPacksPurgesAndFindsTheBoardSound) {
  const std::size_t users = std::filesystem::file_size(root.Path() / "BBS/users");
  const Outcome pack = Lmrasm({"pack", "C:\\BBS"});
  EXPECT_EQ(pack.code, 0) << pack.err;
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
  EXPECT_EQ(Lmrasm({"check", "C:\\BBS"}).code, 3);
  const Outcome repair = Lmrasm({"check", "--repair", "C:\\BBS"});
  EXPECT_EQ(repair.code, 0) << repair.out;
  EXPECT_NE(repair.out.find("repaired: rebuilt the index files"), std::string::npos) << repair.out;
}

TEST_F(ScriptCommandsEndToEndTest, AJobOfAnotherProcessHoldingTheLockStopsTheCommandWithExitCode1) {
  HostFileLock held;
  std::string heldBy;
  bool busy = false;
  ASSERT_TRUE(held.Acquire((root.Path() / "BBS/lumora.lck").string(), "nightly", 0, &heldBy, &busy));
  const auto index = std::filesystem::last_write_time(root.Path() / "BBS/pcbndx.A");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"index", "C:\\BBS"}, {"pack", "C:\\BBS"}, {"check", "--repair", "C:\\BBS"}}) {
    if (args[0] == "check") std::filesystem::remove(root.Path() / "BBS/pcbndx.Z");
    const Outcome run = Lmrasm(args);
    EXPECT_EQ(run.code, 1) << args[0];
    EXPECT_NE(run.err.find("The user files are in use by nightly (pid " + std::to_string(getpid()) + ")"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(std::filesystem::last_write_time(root.Path() / "BBS/pcbndx.A"), index);
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "BBS/USERS.BAK"));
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
  EXPECT_EQ(check.out.find("users.tmp"), std::string::npos) << check.out;
  EXPECT_EQ(Lmrasm({"check", "--repair", "C:\\BBS"}).code, 1);
  EXPECT_EQ(root.ReadFile("BBS/LMINTENT.$$$"), record);
  EXPECT_EQ(root.ReadFile("BBS/users.tmp"), "being written");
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
  const std::string command = "LUMORA_DRIVES='C=" + root.Path().string() + "' '" + std::string(LUMORA_BIN_DIR) +
                              "/lmrasm' index 'C:\\BBS'";
  const Outcome run = Program("/usr/bin/script", {"-q", "-e", "-c", command, log}, root.Path(), root.Path());
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string written = root.ReadFile("typescript");
  EXPECT_NE(written.find("\rReading users ["), std::string::npos) << written;
  EXPECT_NE(written.find("\rWriting index files ["), std::string::npos) << written;
  EXPECT_NE(written.find("\r\x1b[KIndex files rebuilt for 400 users."), std::string::npos) << written;
}

TEST_F(ScriptCommandsEndToEndTest, UsageErrorsGiveExitCode2AndTheHelpNamesTheExitCodes) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
  };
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
    const Outcome run = c.program == std::string("lmrasm") ? Lmrasm(c.args) : Lmcfg(c.args);
    EXPECT_EQ(run.code, 2) << c.program << " " << c.args[0] << ": " << run.err;
    EXPECT_NE(run.err, "");
  }
  const Outcome help = Lmrasm({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("lmrasm purge --before MMDDYY --below LEVEL [HOMEDIR]"), std::string::npos);
  EXPECT_NE(help.out.find("Exit codes: 0 success"), std::string::npos);
  EXPECT_NE(help.out.find("3 check found problems"), std::string::npos);
  EXPECT_NE(Lmcfg({"--help"}).out.find("lmcfg import FILE"), std::string::npos);
}

TEST_F(ScriptCommandsEndToEndTest, ExportToStandardOutputThenImportGivesBackTheFiles) {
  const std::string srconfig = root.ReadFile("BBS/SRCONFIG");
  const std::string conferences = root.ReadFile("BBS/LMCONF.@@@");
  const Outcome exported = Lmcfg({"export"});
  ASSERT_EQ(exported.code, 0) << exported.err;
  root.WriteFile("node.toml", exported.out);
  const Outcome imported = Lmcfg({"import", (root.Path() / "node.toml").string()});
  EXPECT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(root.ReadFile("BBS/srconfig"), srconfig);
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@"), conferences);

  root.WriteFile("bad.toml", "[modem_node]\nnode_count = 0\n[general_2]\nallow_aliases = 'perhaps'\n");
  const Outcome bad = Lmcfg({"import", (root.Path() / "bad.toml").string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("bad.toml:2: modem_node.node_count: "), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("bad.toml:4: general_2.allow_aliases: wants true or false"), std::string::npos) << bad.err;
  EXPECT_EQ(root.ReadFile("BBS/srconfig"), srconfig);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

std::string FileBytes(const std::filesystem::path& path) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    bytes = ReadAll(fd);
    close(fd);
  }
  return bytes;
}

TEST_F(ScriptCommandsEndToEndTest, UserCommandsFromTheCommandLineChangeWhatTheyNameAndMoveEveryByte) {
  const std::filesystem::path usersFile = root.Path() / "BBS/users";
  const std::string before = FileBytes(usersFile);
  const std::string name = before.substr(400, 25).substr(0, before.substr(400, 25).find_last_not_of(' ') + 1);

  const Outcome show = Lmrasm({"user", "show", name, "--json", "--home", "C:\\BBS"});
  ASSERT_EQ(show.code, 0) << show.err;
  EXPECT_NE(show.out.find("\"record\": 2,"), std::string::npos) << show.out;

  // One byte, and a value with a minus sign is a value, not an option.
  const Outcome set = Lmrasm({"user", "set", "#2", "level=50", "time_used=-5", "--home", "C:\\BBS"});
  ASSERT_EQ(set.code, 0) << set.err;
  std::string expected = before;
  expected[400 + 107] = 50;
  expected[400 + 183] = static_cast<char>(0xFB);
  expected[400 + 184] = static_cast<char>(0xFF);
  EXPECT_TRUE(FileBytes(usersFile) == expected);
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
  ASSERT_EQ(Lmrasm({"users", "export", file, "--home", "C:\\BBS"}).code, 0);
  ASSERT_EQ(Lmrasm({"user", "delete", "#2", "--home", "C:\\BBS"}).code, 0);
  const Outcome import = Lmrasm({"users", "import", file, "--home", "C:\\BBS"});
  EXPECT_EQ(import.code, 0) << import.err;
  EXPECT_TRUE(FileBytes(usersFile) == expected);

  EXPECT_EQ(Lmrasm({"user", "frobnicate", "#2"}).code, 2);
  EXPECT_EQ(Lmrasm({"users", "list", "--where"}).code, 2);
}

}  // namespace
}  // namespace lumora
