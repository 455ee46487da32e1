// Direct screen output: cells are written straight into the cell screen and
// the cursor never moves, except through Locate and the teletype output.
#include <algorithm>

#include "common/services.h"

namespace lumora {

Dos::Dos(Console& console, Drives& drives) : console_(console), drives_(drives) {}

// A display_ of 0 means not yet detected; after the first call the stored code is returned without
// asking the console again.
int Dos::DetectDisplay() {
  if (display_ == 0) display_ = console_.Monochrome() ? 1 : 7;
  return display_;
}

// Of the two codes DetectDisplay chooses between, 1 counts as monochrome and 7 does not.
bool IsMonochromeAdapter(int code) {
  return code == 1 || code == 2 || code == 4 || code == 6 || code == 8;
}

// Packs a text attribute: foreground in bits 0 to 3, background in bits 4 to 6, blink in bit 7.
// Foregrounds 16 to 31 are the blinking forms of 0 to 15, so 20 on 1 gives 4 + 16 + 128 = 148.
std::uint8_t Dos::MakeColour(int foreground, int background) {
  int attr = (foreground & 15) + 16 * (background & 7);
  if (foreground >= 16 && foreground <= 31) attr += 128;
  return static_cast<std::uint8_t>(attr);
}

// Colour 255 changes the characters only, which is why each cell is read before it is written. The
// column just counts on from col; there is no wrap to the next row.
void Dos::PutText(std::string_view text, int row, int col, int colour) {
  CellScreen& screen = Screen();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int c = col + static_cast<int>(i);
    Cell cell = screen.At(row, c);
    cell.ch = static_cast<std::uint8_t>(text[i]);
    if (colour != 255) cell.attr = static_cast<std::uint8_t>(colour);
    screen.Set(row, c, cell);
  }
}

void Dos::PrintAt(std::string_view text, int row, int col, int colour) {
  PutText(text, row, col, colour);
}

// The cursor stays where it was, so a second call writes over the first.
void Dos::PrintAtCursor(std::string_view text, int colour) {
  const CursorState cursor = Screen().Cursor();
  PutText(text, cursor.row, cursor.col, colour);
}

void Dos::QuickPrint(std::string_view text, int row, int col, int colour) {
  // No characters-only rule here: the colour is always written.
  CellScreen& screen = Screen();
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.Set(row, col + static_cast<int>(i),
               Cell{static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(colour)});
  }
}

// Both corners belong to the box, and one whose bottom or right lies before its top or left
// touches nothing. Colour 255 blanks the text but keeps the attributes.
void Dos::ClearBox(int top, int left, int bottom, int right, int colour) {
  CellScreen& screen = Screen();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      Cell cell = screen.At(r, c);
      cell.ch = ' ';
      if (colour != 255) cell.attr = static_cast<std::uint8_t>(colour);
      screen.Set(r, c, cell);
    }
  }
}

// Keeps the characters, and unlike ClearBox treats 255 as an ordinary attribute.
void Dos::PaintBox(int top, int left, int bottom, int right, int colour) {
  CellScreen& screen = Screen();
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      Cell cell = screen.At(r, c);
      cell.attr = static_cast<std::uint8_t>(colour);
      screen.Set(r, c, cell);
    }
  }
}

// Any style outside 1 to 4 is itself the character code for the whole frame, so 42 draws it in
// asterisks. The inside is left alone.
void Dos::DrawBox(int top, int left, int bottom, int right, int style, int colour) {
  struct Glyphs {
    char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
  };
  static constexpr Glyphs kStyles[] = {
      {'\xda', '\xbf', '\xc0', '\xd9', '\xc4', '\xb3'},  // 1: single lines
      {'\xc9', '\xbb', '\xc8', '\xbc', '\xcd', '\xba'},  // 2: double lines
      {'\xd5', '\xb8', '\xd4', '\xbe', '\xcd', '\xb3'},  // 3: double horizontal, single vertical
      {'\xd6', '\xb7', '\xd3', '\xbd', '\xc4', '\xba'},  // 4: single horizontal, double vertical
  };
  Glyphs g;
  if (style >= 1 && style <= 4) {
    g = kStyles[style - 1];
  } else {
    const char c = static_cast<char>(style);
    g = {c, c, c, c, c, c};
  }
  auto put = [&](int r, int c, char ch) { PutText(std::string_view(&ch, 1), r, c, colour); };
  for (int c = left + 1; c < right; ++c) {
    put(top, c, g.horizontal);
    put(bottom, c, g.horizontal);
  }
  for (int r = top + 1; r < bottom; ++r) {
    put(r, left, g.vertical);
    put(r, right, g.vertical);
  }
  // Corners come after the edges; in a box one row high the bottom corners therefore replace the
  // top ones.
  put(top, left, g.topLeft);
  put(top, right, g.topRight);
  put(bottom, left, g.bottomLeft);
  put(bottom, right, g.bottomRight);
}

// Cells are stored row by row without the box's size, so RestoreScreenArea must be given a box of
// the same shape.
void Dos::SaveScreenArea(int top, int left, int bottom, int right, ScreenArea& buffer) {
  buffer.clear();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) buffer.push_back(Screen().At(r, c));
}

// Stops writing when the buffer runs out, so a short or empty one leaves the remaining cells as
// they are.
void Dos::RestoreScreenArea(int top, int left, int bottom, int right, const ScreenArea& buffer) {
  std::size_t i = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right && i < buffer.size(); ++c) Screen().Set(r, c, buffer[i++]);
}

CursorState Dos::GetCursor() { return Screen().Cursor(); }

void Dos::SetCursor(const CursorState& cursor) { Screen().SetCursor(cursor); }

// Starts from the current cursor state so that shape and visibility survive the move; positions
// off the screen are pulled to its edge.
void Dos::Locate(int row, int col) {
  CursorState cursor = Screen().Cursor();
  cursor.row = std::clamp(row, 1, CellScreen::kRows);
  cursor.col = std::clamp(col, 1, CellScreen::kCols);
  Screen().SetCursor(cursor);
}

void Dos::ShowCursor(bool visible) {
  CursorState cursor = Screen().Cursor();
  cursor.visible = visible;
  Screen().SetCursor(cursor);
}

void Dos::SetCursorShape(int startLine, int endLine) {
  CursorState cursor = Screen().Cursor();
  cursor.startLine = startLine;
  cursor.endLine = endLine;
  Screen().SetCursor(cursor);
}

void Dos::Color(int foreground, int background) { textAttr_ = MakeColour(foreground, background); }

// Sets the rows that Cls and the scrolling in NewLine work on. The bottom is clamped against the
// clamped top, so a bottom above the top still gives a region of one row.
void Dos::ViewPrint(int top, int bottom) {
  viewTop_ = std::clamp(top, 1, CellScreen::kRows);
  viewBottom_ = std::clamp(bottom, viewTop_, CellScreen::kRows);
  Locate(viewTop_, 1);
}

void Dos::Cls() {
  ClearBox(viewTop_, 1, viewBottom_, CellScreen::kCols, textAttr_);
  Locate(viewTop_, 1);
}

void Dos::ScrollTextRegion() { Screen().ScrollUp(viewTop_, viewBottom_, Cell{' ', textAttr_}); }

// On the region's last row the text scrolls up instead of the cursor moving down; a cursor below
// the region is brought back to that row.
void Dos::NewLine() {
  CursorState cursor = Screen().Cursor();
  cursor.col = 1;
  if (cursor.row >= viewBottom_) {
    ScrollTextRegion();
    cursor.row = viewBottom_;
  } else {
    ++cursor.row;
  }
  Screen().SetCursor(cursor);
}

// Control codes are stored as characters like the rest, so a line feed in the text starts no new
// line. The wrap follows directly on writing the last column, so text that exactly fills a row
// leaves the cursor at the start of the next, possibly after a scroll.
void Dos::Print(std::string_view text) {
  for (char ch : text) {
    CursorState cursor = Screen().Cursor();
    Screen().Set(cursor.row, cursor.col, Cell{static_cast<std::uint8_t>(ch), textAttr_});
    if (cursor.col >= CellScreen::kCols) {
      NewLine();
    } else {
      ++cursor.col;
      Screen().SetCursor(cursor);
    }
  }
}

}  // namespace lumora
