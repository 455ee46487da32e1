// Directory creation and the refusal of root directories.
#include <gtest/gtest.h>

#include "config/directory_path.h"
#include "platform/keys.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

// Runs MakeDirectoryPath against a scripted console and a host directory mapped as a DOS drive. A
// bare root gets a box, a tone and result 1; other paths are made level by level and give 0. The
// box waits for its key inside the call, so keys and checks of the open box must be scripted
// beforehand.
class DirectoryPathTest : public testing::BoardTest {
 protected:
  ScreenColours colours = ScreenColours::For(false);
};

TEST_F(DirectoryPathTest, RootPathsAreRefusedWithTheBoxAndTheScreenComesBack) {
  for (const std::string path : {"C:", "C:\\"}) {
    dos.ClearBox(1, 1, 25, 80, 0x17);
    dos.PrintAt("underneath", 10, 30, 0x1e);
    const CellScreen before = console.Screen();
    std::string shownLine;
    console.Keys({key::kF1})
        .Then([&] { shownLine = console.Text(9, 29, 24); })
        .Keys({'x'});
    EXPECT_EQ(MakeDirectoryPath(dos, colours, path), 1) << path;
    EXPECT_EQ(shownLine.substr(0, 18 + path.size() + 1), "Path in Question: " + path + "\\");
    EXPECT_TRUE(console.ScriptDone()) << "F1 is passed over; the ordinary key closes the box";
    EXPECT_EQ(console.Tones(), std::vector<int>{2});
    // Rows compare characters only, which is why the colour of a cell is checked separately.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(console.Row(r), before.RowText(r)) << "row " << r;
    EXPECT_EQ(console.Attr(10, 30), 0x1e);
    // Otherwise the second path would find two tones where exactly one is expected.
    console.ClearTones();
  }
}

TEST_F(DirectoryPathTest, TheBoxShowsItsTexts) {
  std::vector<std::string> rows;
  console.Then([&] {
    for (int r : {11, 12, 13, 15, 17}) rows.push_back(console.Row(r));
  }).Keys({' '});
  MakeDirectoryPath(dos, colours, "D:");
  // Offsets count from 0 and columns from 1, so offset 21 is column 22. Indices 0 to 4 are screen
  // rows 11, 12, 13, 15 and 17.
  EXPECT_EQ(rows[0].substr(21, 34), "You can not use a `root' directory");
  EXPECT_EQ(rows[1].substr(21, 31), "to store Lumora files.  Specify");
  EXPECT_EQ(rows[2].substr(21, 33), "a sub-directory for this purpose.");
  EXPECT_EQ(rows[3].substr(29, 21), "Example: C:\\LMRA\\MSG\\");
  EXPECT_EQ(rows[4].substr(32, 11), "Press a Key");
}

TEST_F(DirectoryPathTest, CreatesEveryLevelAndIsRepeatable) {
  drives.Map('D', root.Path().string());
  EXPECT_EQ(MakeDirectoryPath(dos, colours, "D:\\A\\B\\C"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "A" / "B" / "C"));
  EXPECT_EQ(MakeDirectoryPath(dos, colours, "D:\\A\\B\\C"), 0);
  EXPECT_TRUE(console.Tones().empty());
}

TEST_F(DirectoryPathTest, AnUncreatableLevelIsSkippedAndTheResultIsStillZero) {
  // The bare drive and a level that exists cannot be made; the levels below
  // them still are.
  drives.Map('D', root.Path().string());
  std::filesystem::create_directories(root.Path() / "A");
  EXPECT_EQ(MakeDirectoryPath(dos, colours, "D:\\A\\B\\C"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root.Path() / "A" / "B" / "C"));
  // A path on no drive makes nothing, shows nothing and still gives zero.
  const CellScreen before = console.Screen();
  // Zero therefore does not tell a caller that the directory exists.
  EXPECT_EQ(MakeDirectoryPath(dos, colours, "Q:\\NOT\\MAPPED"), 0);
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "NOT"));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(console.Row(r), before.RowText(r)) << "row " << r;
  EXPECT_TRUE(console.Tones().empty());
}

}  // namespace
}  // namespace lumora
