// The text window's scroll on the cell grid: which rows move, what fills the
// foot, and that a scroll that changes nothing leaves the grid unchanged.
#include "platform/cell_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

// Row r holds its number's last digit in every column, attribute r.
CellScreen Numbered() {
  CellScreen screen;
  for (int r = 1; r <= CellScreen::kRows; ++r) {
    for (int c = 1; c <= CellScreen::kCols; ++c) {
      screen.Set(r, c, Cell{static_cast<std::uint8_t>('0' + r % 10), static_cast<std::uint8_t>(r)});
    }
  }
  return screen;
}

TEST(CellScreenTest, ScrollUpMovesTheWindowsRowsAndFillsItsFoot) {
  struct Case {
    int top, bottom;
    std::string rows;  // the first character of rows 1..8 afterwards
  };
  const Case cases[] = {
      {3, 6, "12456-78"},   // rows 4..6 up to 3..5, row 6 filled
      {1, 2, "2-345678"},   // the first row
      {5, 5, "1234-678"},   // a window of one row is only filled
      {7, 30, "12345689"},  // a foot past the screen is its last row
  };
  const Cell fill{'-', 0x1b};
  for (const Case& c : cases) {
    CellScreen screen = Numbered();
    screen.ScrollUp(c.top, c.bottom, fill);
    std::string rows;
    for (int r = 1; r <= 8; ++r) rows += screen.RowText(r)[0];
    EXPECT_EQ(rows, c.rows) << c.top << ".." << c.bottom;
    const int foot = std::min(c.bottom, CellScreen::kRows);
    EXPECT_EQ(screen.At(foot, CellScreen::kCols), fill);
    if (foot > c.top) {
      EXPECT_EQ(screen.AttrAt(c.top, 80), c.top + 1) << "attributes move with their characters";
    }
  }
}

TEST(CellScreenTest, AScrollThatChangesNothingIsNoChange) {
  CellScreen screen;
  screen.Fill(Cell{' ', 0x07});
  const std::uint64_t before = screen.Generation();
  screen.ScrollUp(2, 24, Cell{' ', 0x07});
  EXPECT_EQ(screen.Generation(), before) << "a blank window scrolled with blanks";
  screen.ScrollUp(2, 24, Cell{' ', 0x1b});
  EXPECT_NE(screen.Generation(), before) << "a new attribute at the foot";
}

}  // namespace
}  // namespace lumora
