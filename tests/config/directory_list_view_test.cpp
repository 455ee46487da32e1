// The two views of the directory list: cells, headings, line texts, and how
// a cell's text goes back into the entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/directory_list_view.h"

namespace lumora {
namespace {

// Checks how one directory entry becomes either of two text lines and how an edited cell is put
// back. The flag picks the view: false shows cells 1, 2 and 3, true shows cells 1 and 4, so a cell
// number means the same field in both. Cell columns count from the screen's left side, while a
// line's text starts at column 9. Tests that store work on a copy of this shared entry.
const DirListRecord kEntry{"C:\\BBS\\DIR1", "C:\\FILES\\UTIL\\", "Utilities & Tools", 20};

std::vector<int> Numbers(std::span<const DirListCell> cells) {
  std::vector<int> out;
  for (const DirListCell& c : cells) out.push_back(c.number);
  return out;
}

TEST(DirListView, CellsOfEachView) {
  EXPECT_EQ(Numbers(CellsOfView(false)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Numbers(CellsOfView(true)), (std::vector<int>{1, 4}));
  // Every cell ends before the frame's right side.
  for (int n = 1; n <= 4; ++n) {
    const DirListCell& c = DirListCellNumber(n);
    EXPECT_EQ(c.number, n);
    EXPECT_LE(c.column + c.width - 1, 79) << n;
  }
  EXPECT_FALSE(kCategoryCell.upperCase);
  EXPECT_TRUE(kSubdirectoryCell.directory);
}

TEST(DirListView, HeadingsAndUnderlines) {
  EXPECT_EQ(DirListHeading(false).size(), 67u);
  EXPECT_EQ(DirListHeading(true).size(), 69u);
  const std::string d25(25, '\xcd');
  // The three underlines start at offsets 0, 25 + 7 = 32 and 32 + 22 + 10 = 64, and the last three
  // characters bring the row to 67.
  EXPECT_EQ(DirListUnderline(false),
            d25 + std::string(7, ' ') + std::string(22, '\xcd') + std::string(10, ' ') + "\xcd\xcd\xcd");
  EXPECT_EQ(DirListUnderline(true),
            d25 + std::string(7, ' ') + std::string(23, '\xcd') + std::string(14, ' '));
  // The level's underline sits under "Sec" (column 73 on screen).
  EXPECT_EQ(DirListHeading(false).substr(64, 3), "Sec");
  EXPECT_EQ(DirListUnderline(false).substr(64, 3), "\xcd\xcd\xcd");
}

TEST(DirListView, LineTextOfEachView) {
  const std::string name = "C:\\BBS\\DIR1" + std::string(19, ' ');
  EXPECT_EQ(DirListLineText(kEntry, false),
            name + "  " + "C:\\FILES\\UTIL\\" + std::string(16, ' ') + "  " + " 20");
  EXPECT_EQ(DirListLineText(kEntry, true), name + "  " + "Utilities & Tools" + std::string(18, ' '));
  // Cells sit where the line shows their fields.
  EXPECT_EQ(DirListLineText(kEntry, false).substr(kSubdirectoryCell.column - 9, 14), "C:\\FILES\\UTIL\\");
  // With no length given, this also proves that nothing follows the level: 73 - 9 = 64, and 64 + 3
  // is the whole line.
  EXPECT_EQ(DirListLineText(kEntry, false).substr(kSecurityLevelCell.column - 9), " 20");
  EXPECT_EQ(DirListLineText(kEntry, true).substr(kCategoryCell.column - 9, 9), "Utilities");
}

TEST(DirListView, CellTextsArePaddedToTheCell) {
  EXPECT_EQ(DirListCellText(kEntry, 1), "C:\\BBS\\DIR1" + std::string(19, ' '));
  EXPECT_EQ(DirListCellText(kEntry, 2), "C:\\FILES\\UTIL\\" + std::string(16, ' '));
  EXPECT_EQ(DirListCellText(kEntry, 3), " 20");
  EXPECT_EQ(DirListCellText(kEntry, 4), "Utilities & Tools" + std::string(18, ' '));
  EXPECT_EQ(DirListCellText(DirListRecord{"", "", "", 255}, 3), "255");
  EXPECT_EQ(DirListCellText(DirListRecord{"", "", "", 0}, 3), "  0");
}

TEST(DirListView, SecurityLevelStoredBack) {
  struct Case {
    const char* typed;
    int stored;
  };
  // Leading digits count and the rest is dropped, so 12x gives 12. A number outside 0 to 255
  // becomes 0 rather than the nearest limit, so 256 gives 0.
  for (const Case c : {Case{"20", 20}, Case{"255", 255}, Case{"256", 0}, Case{"-3", 0}, Case{"0", 0},
                       Case{"", 0}, Case{"ab", 0}, Case{"12x", 12}, Case{"999", 0}}) {
    DirListRecord entry = kEntry;
    StoreDirListCell(entry, 3, c.typed);
    EXPECT_EQ(entry.SecurityLevel, c.stored) << c.typed;
    EXPECT_EQ(entry.DirFile, kEntry.DirFile);
  }
}

TEST(DirListView, TextsStoredBackIntoTheirField) {
  DirListRecord entry = kEntry;
  StoreDirListCell(entry, 1, "D:\\X");
  StoreDirListCell(entry, 2, "D:\\Y\\");
  StoreDirListCell(entry, 4, "lower case kept");
  EXPECT_EQ(entry, (DirListRecord{"D:\\X", "D:\\Y\\", "lower case kept", 20}));
  // Text longer than the cell is cut to its width of 35.
  StoreDirListCell(entry, 4, std::string(40, 'c'));
  EXPECT_EQ(entry.Category, std::string(35, 'c'));
}

TEST(DirListView, EndOfListRule) {
  struct Case {
    std::string name;
    bool ends;
  };
  // The first character alone decides. The explicit length 2 keeps the X behind the NUL; without
  // it the string would be empty and repeat the first case.
  for (const Case& c : {Case{"", true}, Case{" X", true}, Case{std::string("\0X", 2), true},
                        Case{"\xffX", true}, Case{"X", false}, Case{"X ", false}}) {
    EXPECT_EQ(EndsDirList(DirListRecord{c.name, "C:\\A\\", "", 10}), c.ends) << c.name;
  }
}

}  // namespace
}  // namespace lumora
