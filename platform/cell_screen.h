#pragma once
// The 80x25 text screen as cells of CP437 code and DOS attribute, with the
// cursor beside them. Both the terminal console and the headless console
// present this grid; tests read it back as text and attributes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace lumora {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Underline (overwrite) and block (insert) shapes in scan lines, as a colour
// adapter draws them; a monochrome adapter uses 12-13 and 0-13.
struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = true;
  int startLine = 6;
  int endLine = 7;
  bool operator==(const CursorState&) const = default;
  bool IsBlock() const { return startLine == 0; }
};

class CellScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  static bool InRange(int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  }
  // Rows and columns count from 1. Out-of-range reads give a blank cell and
  // out-of-range writes are dropped, so a text running off the edge is cut.
  Cell At(int row, int col) const {
    return InRange(row, col) ? cells_[Index(row, col)] : Cell{};
  }
  void Set(int row, int col, Cell cell) {
    if (!InRange(row, col)) return;
    Cell& target = cells_[Index(row, col)];
    if (target == cell) return;
    target = cell;
    ++generation_;
  }
  // Rows top+1..bottom move up a row and row `bottom` is filled with
  // `cell`: the text window scrolling as a line is added at its foot.
  void ScrollUp(int top, int bottom, Cell cell) {
    top = std::clamp(top, 1, kRows);
    bottom = std::clamp(bottom, top, kRows);
    const auto first = cells_.begin() + Index(top, 1);
    const auto last = cells_.begin() + Index(bottom, 1);
    const auto end = last + kCols;
    const bool same = std::equal(first + kCols, end, first) &&
                      std::all_of(last, end, [&](const Cell& c) { return c == cell; });
    if (same) return;
    std::copy(first + kCols, end, first);
    std::fill(last, end, cell);
    ++generation_;
  }
  void Fill(Cell cell) {
    cells_.fill(cell);
    ++generation_;
  }

  CursorState Cursor() const { return cursor_; }
  void SetCursor(const CursorState& cursor) {
    if (cursor_ == cursor) return;
    cursor_ = cursor;
    ++generation_;
  }

  // CP437 text of a row, or of part of it.
  std::string RowText(int row) const { return Text(row, 1, kCols); }
  std::string Text(int row, int col, int length) const {
    std::string out;
    for (int c = col; c < col + length; ++c) out.push_back(static_cast<char>(At(row, c).ch));
    return out;
  }
  std::uint8_t AttrAt(int row, int col) const { return At(row, col).attr; }

  // Changes with every visible change, so a presenter can skip idle frames.
  std::uint64_t Generation() const { return generation_; }

 private:
  static int Index(int row, int col) { return (row - 1) * kCols + (col - 1); }
  std::array<Cell, kRows * kCols> cells_{};
  CursorState cursor_{};
  std::uint64_t generation_ = 0;
};

}  // namespace lumora
