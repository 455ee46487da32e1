/*
 * Checks what a command-line program does before its real work: answering the options that only
 * print, setting up the drives from a variable's value, and finding its help file. The first two
 * return an exit code when the program should end and an empty optional when it should go on.
 * Their text goes to a stream the test passes in, so it can be compared without running a program.
 * The help file test works in the real directories around the running test binary and removes what
 * it made there.
 */
#include "platform/startup.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using lumora::testing::TempDir;
namespace fs = std::filesystem;

const ProgramInfo kInfo{"lmcfg", "Lumora Configuration & Setup Utility", "4.11",
                        "Usage: lmcfg\n"};

std::optional<int> Options(std::vector<const char*> args, std::string* out) {
  // Stands in for argv[0], so the arguments under test start at index 1 as in a real call.
  args.insert(args.begin(), "lmcfg");
  std::ostringstream stream;
  const std::optional<int> code =
      HandleInfoOptions(static_cast<int>(args.size()), args.data(), kInfo, stream);
  *out = stream.str();
  return code;
}

TEST(StartupTest, HelpAndVersionEndTheProgram) {
  std::string out;
  EXPECT_EQ(Options({"--help"}, &out), 0);
  EXPECT_EQ(out, "Lumora Configuration & Setup Utility 4.11\nUsage: lmcfg\n");
  // The option counts even when it comes after another argument.
  EXPECT_EQ(Options({"C:\\BBS", "--version"}, &out), 0);
  EXPECT_EQ(out, "lmcfg (Lumora Configuration & Setup Utility) 4.11\n");
  EXPECT_EQ(Options({"C:\\BBS"}, &out), std::nullopt);
  EXPECT_EQ(Options({}, &out), std::nullopt);
  EXPECT_EQ(out, "");
}

TEST(StartupTest, StartsOnTheDriveHoldingTheWorkingDirectory) {
  TempDir board;
  fs::create_directories(board.Path() / "Node1");
  // The value maps a drive letter to a host directory, so the board's Node1 directory becomes
  // \Node1 on drive C.
  const std::string value = "C=" + board.Path().string();
  Drives drives;
  std::ostringstream err;
  EXPECT_EQ(SetUpDrives(drives, value.c_str(), (board.Path() / "Node1").string(), "lmcfg", err),
            std::nullopt);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(drives.CurrentDrive(), 'C');
  EXPECT_EQ(drives.CurrentDir(), "\\Node1");

  // Not set: C: is the host root, every directory is on it.
  Drives plain;
  EXPECT_EQ(SetUpDrives(plain, nullptr, "/usr", "lmcfg", err), std::nullopt);
  EXPECT_EQ(plain.CurrentDir(), "\\usr");
}

TEST(StartupTest, RefusesWithOneLineNamingTheVariable) {
  TempDir board, elsewhere;
  struct Case {
    std::string value;
    std::string workingDir;
  };
  const Case cases[] = {
      {"C=" + board.Path().string(), elsewhere.Path().string()},  // outside
      {"C=relative", board.Path().string()},                       // malformed
      {"C=" + board.Path().string(), ""},                          // unknown
  };
  for (const Case& c : cases) {
    Drives drives;
    std::ostringstream err;
    EXPECT_EQ(SetUpDrives(drives, c.value.c_str(), c.workingDir, "lmrasm", err), 1) << c.value;
    const std::string message = err.str();
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(message.rfind("lmrasm: ", 0), 0u) << message;
    EXPECT_NE(message.find("LUMORA_DRIVES"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.back(), '\n');
  }
}

// The help file is looked for beside the program, then where the package
// installs it (../share/lumora/ from the program); when neither is there,
// the name beside the program is what is reported.
TEST(StartupTest, HelpFilesBesideTheProgramThenInTheInstalledPlace) {
  std::error_code ec;
  const fs::path programDir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) GTEST_SKIP() << "no /proc/self/exe to find this program by";
  // The process id keeps test runs at the same time apart and the name clear of a real help file.
  const std::string name = "startup_test_" + std::to_string(::getpid()) + ".hlp";
  const fs::path beside = programDir / name;
  const fs::path installedDir = programDir / ".." / "share" / "lumora";
  const fs::path installed = installedDir / name;
  const fs::path shareDir = programDir / ".." / "share";
  // Noted before anything is created, so that the cleanup removes only directories this test made.
  const bool madeShare = !fs::exists(shareDir);
  const bool madeInstalledDir = !fs::exists(installedDir);
  auto touch = [](const fs::path& path) { std::ofstream(path) << "help"; };

  EXPECT_EQ(fs::path(HelpFileHostPath(name)), beside) << "neither there";
  fs::create_directories(installedDir, ec);
  ASSERT_FALSE(ec) << ec.message();
  touch(installed);
  EXPECT_EQ(fs::path(HelpFileHostPath(name)), installed) << "only the installed one";
  touch(beside);
  EXPECT_EQ(fs::path(HelpFileHostPath(name)), beside) << "both: the one beside wins";

  fs::remove(beside, ec);
  fs::remove(installed, ec);
  // The inner directory goes first, because fs::remove does not delete a directory that still has
  // something in it; such a failure lands in `ec` and is ignored.
  if (madeInstalledDir) fs::remove(installedDir, ec);
  if (madeShare) fs::remove(shareDir, ec);
}

}  // namespace
}  // namespace lumora
