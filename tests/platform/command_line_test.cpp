// Editor command lines: the split into words, the extent of the first word
// as written, and where the program a first word names is found.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/drives.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(SplitCommandLineTest, BlanksSeparateAndQuotesHoldBlanks) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
    std::size_t firstWordEnd;
  };
  const std::vector<Case> cases = {
      {"", {}, 0},
      {" \t ", {}, 0},
      {"C:\\TOOLS\\ED.EXE", {"C:\\TOOLS\\ED.EXE"}, 15},
      {"  vi\t-n   +5 ", {"vi", "-n", "+5"}, 4},
      {"\"C:\\MY TOOLS\\ED.EXE\" /I", {"C:\\MY TOOLS\\ED.EXE", "/I"}, 20},
      {"ed --title=\"a b\"c", {"ed", "--title=a bc"}, 2},
      {"ed \"\" x", {"ed", "", "x"}, 2},
      {"ed \"left open  to the end", {"ed", "left open  to the end"}, 2},
      {"\"open  to the end", {"open  to the end"}, 17},
      {"ed a\\\"b", {"ed", "a\\b"}, 2},  // the backslash is no escape
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
    EXPECT_EQ(FirstWordEnd(c.line), c.firstWordEnd) << c.line;
  }
}

// PATH for the length of a test.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

TEST(LocateProgramTest, DosPathsHostPathsAndBareNames) {
  TempDir board, onPath;
  auto program = [](const TempDir& dir, const std::string& relative, bool executable = true) {
    dir.WriteFile(relative, "#!/bin/sh\nexit 0\n");
    fs::permissions(dir.Path() / relative, executable ? fs::perms::owner_all
                                                      : fs::perms::owner_read);
  };
  program(board, "TOOLS/ED.EXE");
  program(board, "TOOLS/readme", false);
  program(board, "DATA/paint.com");
  program(onPath, "vim");
  const ScopedPath path(onPath.Path().string());
  Drives drives;
  drives.Map('C', board.Path().string());
  ASSERT_TRUE(drives.StartIn(board.Path().string()));
  ASSERT_TRUE(drives.ChangeDir("C:\\DATA"));
  const std::string b = board.Path().string() + "/";
  const std::string p = onPath.Path().string() + "/";

  struct Case {
    std::string word;
    std::string found;  // empty: none
    ProgramPlace place;
  };
  const Case cases[] = {
      {"C:\\TOOLS\\ED", b + "TOOLS/ED.EXE", ProgramPlace::kDosDirectory},
      {"c:\\tools\\ed.exe", b + "TOOLS/ED.EXE", ProgramPlace::kDosDirectory},
      {"\\TOOLS\\ED", b + "TOOLS/ED.EXE", ProgramPlace::kDosDirectory},
      {"C:\\TOOLS\\README", "", {}},  // not executable
      {"C:\\DATA\\VIM", "", {}},      // a DOS path is looked for in its directory only
      {"X:\\TOOLS\\ED", "", {}},      // an unmapped drive
      {"PAINT", b + "DATA/paint.com", ProgramPlace::kDosDirectory},  // the current directory
      {"vim", p + "vim", ProgramPlace::kSearched},
      {"VIM", p + "vim", ProgramPlace::kSearched},
      {p + "vim", p + "vim", ProgramPlace::kHostPath},
      {b + "TOOLS/ed", "", {}},  // a host path is taken as it is
      {"", "", {}},
  };
  for (const Case& c : cases) {
    const std::optional<LocatedProgram> located = LocateProgram(drives, c.word);
    EXPECT_EQ(located ? located->hostPath : std::string(), c.found) << c.word;
    if (located && !c.found.empty()) {
      EXPECT_EQ(located->place, c.place) << c.word;
    }
  }
}

}  // namespace
}  // namespace lumora
