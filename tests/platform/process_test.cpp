/*
 * Checks how programs are run, replaced and looked up, and how DOS-style arguments become host
 * paths. The run tests start real shells through RunProgram with a HeadlessConsole, and where the
 * exit status is not enough, the child writes what it saw into a TempDir file that the test reads
 * afterwards. The lookup and path tests build small directory trees and compare results against
 * tables. PATH and signal handlers belong to the whole process, so tests that change them put them
 * back before the next test runs.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/drives.h"
#include "platform/headless_console.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using lumora::testing::TempDir;
namespace fs = std::filesystem;

// The file gets a valid script body either way, so only the permission bits decide whether it can
// be run.
void MakeExecutable(const TempDir& dir, const std::string& name, bool executable = true) {
  dir.WriteFile(name, "#!/bin/sh\nexit 0\n");
  fs::permissions(dir.Path() / name,
                  executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

// PATH for the length of a test.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    // The old value is copied into a string before setenv, because the pointer from getenv may not
    // survive the change.
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(RunProgramTest, ArgumentsReachTheProgramVerbatim) {
  TempDir dir;
  HeadlessConsole console;
  const std::string out = (dir.Path() / "args.txt").string();
  const std::string marker = (dir.Path() / "pwned").string();
  const std::vector<std::string> tricky = {
      "; touch " + marker, "$(touch " + marker + ")", "`touch " + marker + "`",
      "a b  c", "*", "| cat", "&& exit 3", "'\"\\", "",
  };
  // The shell here is only the program that prints its arguments; the
  // arguments themselves are never read by a shell.
  std::vector<std::string> argv = {"/bin/sh", "-c", "for a; do printf '[%s]\\n' \"$a\"; done > \"$0\"",
                                   out};
  // After -c and the script, the shell takes the next argument as $0, here the output file, and
  // the rest as $1 onward. "for a" walks those, so the empty last argument must still print as
  // "[]".
  argv.insert(argv.end(), tricky.begin(), tricky.end());

  const ProgramRun run = RunProgram(console, argv);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(console.ReleaseCount(), 1);

  std::string expected;
  for (const std::string& arg : tricky) expected += "[" + arg + "]\n";
  EXPECT_EQ(dir.ReadFile("args.txt"), expected);
  // The marker would appear only if something had evaluated one of the touch strings as shell
  // code.
  EXPECT_FALSE(fs::exists(marker));
}

TEST(RunProgramTest, ReportsExitCodesAndProgramsThatCannotStart) {
  HeadlessConsole console;
  ProgramRun run = RunProgram(console, {"/bin/sh", "-c", "exit 7"});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.exitCode, 7);

  // The shell sends SIGTERM to itself, so it ends by a signal instead of an exit code, and the
  // result must say which one.
  run = RunProgram(console, {"/bin/sh", "-c", "kill -TERM $$"});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.signal, SIGTERM);

  run = RunProgram(console, {"/nonexistent/editor", "file"});
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.error, ENOENT);

  TempDir dir;
  // The file exists but has no execute bit, so the error must be EACCES, distinct from the ENOENT
  // of a missing path.
  MakeExecutable(dir, "plain", false);
  run = RunProgram(console, {(dir.Path() / "plain").string()});
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.error, EACCES);

  run = RunProgram(console, {});
  EXPECT_FALSE(run.started);
}

TEST(RunProgramTest, StartsInTheGivenDirectoryWithDefaultSignals) {
  TempDir dir;
  HeadlessConsole console;
  // Ignored here, which a started program must not inherit.
  signal(SIGINT, SIG_IGN);
  const ProgramRun run = RunProgram(
      console, {"/bin/sh", "-c", "pwd > where.txt; grep SigIgn /proc/self/status > sig.txt"},
      dir.Path().string());
  signal(SIGINT, SIG_DFL);
  EXPECT_TRUE(run.started);
  // The path is made canonical because the temporary directory may be reached through a symbolic
  // link, which pwd can print resolved.
  EXPECT_EQ(dir.ReadFile("where.txt"), fs::canonical(dir.Path()).string() + "\n");
  // Bit 1 (SIGINT) of the ignored mask is clear.
  const std::string sig = dir.ReadFile("sig.txt");
  ASSERT_FALSE(sig.empty());
  // The text after the colon is hexadecimal, and stoul skips the tab before it. Signal n sits at
  // bit n - 1, so an ignored SIGINT (2) would set the value 2.
  const unsigned long mask = std::stoul(sig.substr(sig.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ul << (SIGINT - 1)), 0ul) << sig;
}

// An empty function still counts as a caught signal, unlike SIG_IGN, so it would show up in the
// SigCgt mask if it stayed installed during the run.
extern "C" void IgnoreStop(int) {}

TEST(RunProgramTest, AStopOfTheJobWhileTheProgramRunsRunsNoHandlerHere) {
  // The terminal library catches SIGTSTP to redraw its screen when the job
  // continues; while the program owns the terminal that would paint over
  // it, so the stop must simply stop this process too.
  TempDir dir;
  HeadlessConsole console;
  struct sigaction handler {}, old {};
  handler.sa_handler = IgnoreStop;
  sigemptyset(&handler.sa_mask);
  sigaction(SIGTSTP, &handler, &old);
  // $PPID is the shell's parent, this test process, so grep reads the signal masks held here while
  // RunProgram is waiting.
  const ProgramRun run = RunProgram(
      console, {"/bin/sh", "-c", "grep -E 'SigCgt|SigIgn' /proc/$PPID/status > sig.txt"},
      dir.Path().string());
  struct sigaction after {};
  // One call both restores the earlier action and fetches the one in force after the run, which
  // must be IgnoreStop again.
  sigaction(SIGTSTP, &old, &after);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(after.sa_handler, IgnoreStop) << "the handler is back after the run";
  const std::string sig = dir.ReadFile("sig.txt");
  ASSERT_NE(sig.find("SigCgt:"), std::string::npos) << sig;
  const unsigned long bit = 1ul << (SIGTSTP - 1);
  // The signal must be neither caught nor ignored, which leaves its default action, stopping the
  // process. Both labels are seven characters long, hence at + 7.
  for (const char* field : {"SigCgt:", "SigIgn:"}) {
    const std::size_t at = sig.find(field);
    ASSERT_NE(at, std::string::npos) << sig;
    const unsigned long mask = std::stoul(sig.substr(at + 7), nullptr, 16);
    EXPECT_EQ(mask & bit, 0ul) << field << " " << sig;
  }
}

TEST(ExecProgramTest, ReplacesTheRunningProgram) {
  // A successful ExecProgram does not return, so it runs in a forked child and the test process
  // lives on to collect the status.
  const pid_t pid = fork();
  if (pid == 0) {
    HeadlessConsole console;
    ExecProgram(console, {"/bin/sh", "-c", "exit 42"});
    // Reached only if the exec failed. _exit leaves without running the exit handlers copied from
    // the parent, and status 1 then fails the check for 42.
    _exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);

  HeadlessConsole console;
  // A failed exec returns its error to the caller, so this call needs no fork.
  EXPECT_EQ(ExecProgram(console, {"/nonexistent/lmfiler"}), ENOENT);
}

TEST(FindProgramTest, MatchesNamesIgnoringCaseAndExtension) {
  TempDir first, onPath;
  MakeExecutable(first, "LMCFG.EXE");
  MakeExecutable(first, "lmfiler");
  MakeExecutable(first, "Tool.exe");
  MakeExecutable(first, "TOOL");
  MakeExecutable(first, "notexec", false);
  MakeExecutable(onPath, "qedit.com");
  MakeExecutable(onPath, "onlypath");
  // The missing first directory must be passed over, and the trailing slash must not be doubled in
  // the result: the table expects exactly one before "qedit.com".
  const ScopedPath path("/nonexistent:" + onPath.Path().string() + "/");
  const std::string a = first.Path().string() + "/";
  const std::string b = onPath.Path().string() + "/";

  struct Case {
    std::string name;
    std::string dir;
    std::string found;  // empty: none
  };
  // An extension in the request need not match: "LmFiler.Com" finds "lmfiler". A name that already
  // holds a host path is matched with exact case, so the last row finds nothing.
  const Case cases[] = {
      {"lmcfg", first.Path().string(), a + "LMCFG.EXE"},
      {"LMCFG.EXE", first.Path().string(), a + "LMCFG.EXE"},
      {"LMFILER", first.Path().string(), a + "lmfiler"},
      {"LmFiler.Com", first.Path().string(), a + "lmfiler"},
      {"tool", first.Path().string(), a + "TOOL"},          // no extension first
      {"Tool.exe", first.Path().string(), a + "Tool.exe"},  // exact spelling first
      {"notexec", first.Path().string(), ""},
      {"QEDIT", first.Path().string(), b + "qedit.com"},  // then PATH
      {"ONLYPATH", "", b + "onlypath"},
      {"nothing", first.Path().string(), ""},
      {"", first.Path().string(), ""},
      {a + "lmfiler", "", a + "lmfiler"},  // a host path as it is
      {a + "LMFILER", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindProgram(c.name, c.dir).value_or(""), c.found) << c.name << " in " << c.dir;
  }
  // Beside the running program, before PATH.
  EXPECT_EQ(FindProgram("PLATFORM_TESTS", "").value_or(""), ExecutableHostDir() + "platform_tests");
}

TEST(HostArgumentTest, DosPathsBecomeHostPaths) {
  TempDir c;
  c.WriteFile("BBS/Gen/BLT1", "x");
  Drives drives;
  drives.Map('C', c.Path().string());
  const std::string host = c.Path().string();
  struct Case {
    std::string argument;
    std::string passed;
  };
  // Existing parts take their spelling on disk, while a missing last part stays as typed:
  // "GEN\\New.Txt" becomes "Gen/New.Txt". Options, plain names and paths on an unmapped drive pass
  // unchanged.
  const Case cases[] = {
      {"C:\\bbs\\gen\\blt1", host + "/BBS/Gen/BLT1"},
      {"c:\\BBS\\GEN\\New.Txt", host + "/BBS/Gen/New.Txt"},
      {"\\BBS\\GEN\\BLT1", host + "/BBS/Gen/BLT1"},
      {"Q:\\NOT\\MAPPED", "Q:\\NOT\\MAPPED"},
      {"-n", "-n"},
      {"+5", "+5"},
      {"plain.txt", "plain.txt"},
  };
  for (const Case& k : cases) EXPECT_EQ(HostArgument(drives, k.argument), k.passed) << k.argument;
  // A name known to be a file converts even without drive or backslash.
  ASSERT_TRUE(drives.ChangeDir("C:\\BBS\\GEN"));
  EXPECT_EQ(HostFileArgument(drives, "blt1"), host + "/BBS/Gen/BLT1");
}

TEST(HostArgumentTest, AFileArgumentNeverReadsAsAnOptionOrACommand) {
  TempDir c;
  Drives drives;
  drives.Map('C', c.Path().string());
  ASSERT_TRUE(drives.ChangeDir("C:\\"));
  const std::string host = c.Path().string();
  struct Case {
    std::string typed;
    std::string passed;
  };
  // The result must not begin with "-" or "+", which a started program could take as an option or
  // command. A full host path begins with "/", and a name without one gets "./" in front. The
  // unmapped Q: path starts with neither sign, so it stays as typed.
  const Case cases[] = {
      {"-n", host + "/-n"},                            // a name on the drive
      {"+5", host + "/+5"},
      {"+:!touch x", "./+:!touch x"},                  // no host path: kept, but as a file
      {"-c:q", "./-c:q"},
      {"Q:\\NOT\\MAPPED", "Q:\\NOT\\MAPPED"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(HostFileArgument(drives, k.typed), k.passed) << k.typed;
  }
}

}  // namespace
}  // namespace lumora
