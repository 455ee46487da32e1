/*
 * Builds the byte string that updates a terminal by comparing the cell screen with a stored model
 * of what the terminal shows. Frame runs the phases in order: a clear when it is needed, the
 * changed cells of each visible row, then the cursor. Each step appends bytes and at once updates
 * the model (cells, cursor, attributes, character set) as if the terminal had already obeyed them.
 * The returned strings must therefore reach the terminal whole and in order, and Forget must be
 * called when something else has written there.
 */
#include "platform/screen_writer.h"

#include <algorithm>
#include <utility>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace lumora {
namespace {

// A run of at least this many blanks is erased rather than written.
constexpr int kEraseRun = 8;
// The look after the terminal's own reset: its default colours.
constexpr int kDefaultColour = -1;

// The colour -1 differs from colour numbers of 0 and up, so SetLook sends such colours again after
// a reset.
CellLook DefaultLook() {
  CellLook look;
  look.foreground = kDefaultColour;
  look.background = kDefaultColour;
  return look;
}

// Codes 0 and 0xFF have no visible glyph in code page 437, so they count as spaces.
bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

}  // namespace

ScreenWriter::ScreenWriter(TerminalControls controls, Charset charset, Palette palette)
    : controls_(std::move(controls)), charset_(charset), palette_(palette) {
  Forget();
}

// An unknown cell never matches in SameOnScreen, and a shown size of 0 x 0 makes the next Frame
// clear the terminal, so everything is drawn afresh.
void ScreenWriter::Forget() {
  shown_.assign(static_cast<std::size_t>(CellScreen::kRows * CellScreen::kCols), Shown{});
  look_.reset();
  acs_.reset();
  cursorKnown_ = false;
  shownCols_ = 0;
  shownRows_ = 0;
}

// Whether a cell the terminal shows looks like `cell` does: the same cell,
// or blanks on the same background.
bool ScreenWriter::SameOnScreen(const Shown& shown, Cell cell) const {
  if (!shown.known) return false;
  if (shown.cell == cell) return true;
  const CellLook a = LookOf(shown.cell);
  const CellLook b = LookOf(cell);
  // Blanks may differ in foreground: a space in 0x07 and a 0 byte in 0x0E both show plain
  // background 0, so nothing is sent. Reverse and underline rule this out, because they make the
  // foreground visible even in a blank.
  const bool blankA = a.hidden || IsBlank(shown.cell.ch);
  const bool blankB = b.hidden || IsBlank(cell.ch);
  return blankA && blankB && !a.reverse && !b.reverse && !a.underline && !b.underline &&
         a.background == b.background;
}

std::string ScreenWriter::GlyphBytes(std::uint8_t ch, bool& acs) const {
  acs = false;
  if (charset_ == Charset::kUtf8) {
    std::string bytes;
    AppendUtf8(bytes, Cp437ToUnicode(ch));
    return bytes;
  }
  // A glyph without a VT100 name, or whose name the terminal lacks, falls through to its plain
  // ASCII substitute.
  if (charset_ == Charset::kAcs) {
    const char name = Cp437ToAcs(ch);
    if (name != 0 && controls_.acs[static_cast<unsigned char>(name)] != 0) {
      acs = true;
      return std::string(1, controls_.acs[static_cast<unsigned char>(name)]);
    }
  }
  return std::string(1, Cp437ToAscii(ch));
}

void ScreenWriter::SetAcs(std::string& out, bool on) {
  // While the state is unknown, acs_ equals neither true nor false, so the first call does not
  // return here.
  if (acs_ == on) return;
  if (on) {
    out += controls_.acsOn;
  } else if (acs_.has_value() || !controls_.acsOff.empty()) {
    out += controls_.acsOff;
  }
  acs_ = on;
}

void ScreenWriter::SetLook(std::string& out, const CellLook& target) {
  CellLook current = look_.value_or(DefaultLook());
  const bool colours = palette_.depth != ColourDepth::kNone;
  // Attributes are switched off only through the full reset, which loses the colours as well.
  // Going from bold on blue to plain on blue sends normal, then both colours again. An unknown
  // look also starts with a reset, since there is nothing to compare with.
  const bool reset = !look_ || (current.bold && !target.bold) || (current.blink && !target.blink) ||
                     (current.reverse && !target.reverse) ||
                     (current.underline && !target.underline);
  if (reset) {
    out += controls_.normal;
    current = DefaultLook();
    // The reset sequence may itself contain the one that ends the alternate character set;
    // recording that spares SetAcs a second one.
    if (!controls_.acsOff.empty() && controls_.normal.find(controls_.acsOff) != std::string::npos) {
      acs_ = false;
    }
  }
  if (target.bold && !current.bold) out += controls_.bold;
  if (target.blink && !current.blink) out += controls_.blink;
  if (target.reverse && !current.reverse) out += controls_.reverse;
  if (target.underline && !current.underline) out += controls_.underline;
  if (colours) {
    if (target.foreground != current.foreground && controls_.foreground) {
      out += controls_.foreground(target.foreground);
    }
    if (target.background != current.background && controls_.background) {
      out += controls_.background(target.background);
    }
  }
  look_ = target;
}

void ScreenWriter::MoveTo(std::string& out, int row, int col, const std::vector<Shown>& line,
                          int left) {
  if (cursorKnown_ && row_ == row && col_ == col) return;
  // The full move always works, so it is the starting candidate; another replaces it only when
  // strictly shorter. On an ANSI terminal, going from column 10 to 12 in row 4 costs 7 bytes as a
  // jump, 4 as a step right, and 2 by rewriting two one-byte glyphs.
  const std::string jump = controls_.moveTo(row, col);
  std::string best = jump;
  if (cursorKnown_ && row_ == row && col > col_) {
    const int gap = col - col_;
    if (controls_.right) {
      const std::string step = controls_.right(gap);
      if (!step.empty() && step.size() < best.size()) best = step;
    }
    // Writing again what is there, when it is in the look already set.
    std::string over;
    // An empty line means that the caller has no cell contents to offer, which rules out
    // rewriting.
    bool possible = look_.has_value() && line.size() == static_cast<std::size_t>(CellScreen::kCols);
    for (int c = col_; c < col && possible; ++c) {
      const int index = c - left;
      if (index < 0 || index >= CellScreen::kCols) {
        possible = false;
        break;
      }
      const Shown& cell = line[static_cast<std::size_t>(index)];
      if (!cell.known) {
        possible = false;
        break;
      }
      const CellLook look = LookOf(cell.cell);
      bool acs = false;
      const std::string glyph = GlyphBytes(look.hidden ? ' ' : cell.cell.ch, acs);
      // A blank shows only its background: any foreground will do.
      const bool blank = (look.hidden || IsBlank(cell.cell.ch)) && !look.reverse &&
                         !look.underline && !look_->reverse && !look_->underline &&
                         look.background == look_->background && !acs;
      // Rewriting must not need any attribute or character set change, as its bytes go out in the
      // state already set. An unknown acs_ matches nothing here, so it rules rewriting out.
      possible = (blank || look == *look_) && (acs_ == acs || (blank && acs_ == false));
      over += blank ? std::string(" ") : glyph;
    }
    if (possible && over.size() < best.size()) best = over;
  }
  out += best;
  cursorKnown_ = true;
  row_ = row;
  col_ = col;
}

// Call it after MoveTo and SetLook: a reset in SetLook can end the alternate character set, which
// SetAcs then has to turn on again. The cursor is counted one column on for each glyph.
void ScreenWriter::PutGlyph(std::string& out, std::uint8_t ch, const CellLook& look) {
  bool acs = false;
  const std::string glyph = GlyphBytes(look.hidden ? ' ' : ch, acs);
  SetAcs(out, acs);
  out += glyph;
  ++col_;
}

std::string ScreenWriter::Frame(const CellScreen& screen, const ScreenPlacement& place, int cols,
                                int rows, bool cursorShown, bool clear) {
  // The model is indexed relative to the placement, so after a shift or resize its cells no longer
  // describe the same terminal positions.
  if (place.top != shownPlace_.top || place.left != shownPlace_.left || cols != shownCols_ ||
      rows != shownRows_) {
    clear = true;
  }
  // Taken before any byte is produced, because PlaceCursor may bring the terminal back to exactly
  // this state.
  const Start start{cursorKnown_, row_, col_, look_, acs_};

  std::string body;
  if (clear) ClearTerminal(body, screen);
  shownPlace_ = place;
  shownCols_ = cols;
  shownRows_ = rows;

  // A terminal that does not erase in the current background would leave wrongly coloured gaps, so
  // there runs are erased only when no colours are used.
  const bool eraseRuns = controls_.erase && (controls_.eraseInColour || palette_.depth == ColourDepth::kNone);
  for (int row = 1; row <= CellScreen::kRows; ++row) {
    const int at = place.TerminalRow(row);
    if (at < 0 || at >= rows) continue;
    DrawRow(body, screen, place, row, at, cols, rows, eraseRuns);
  }
  return PlaceCursor(std::move(body), screen, place, cursorShown, clear, start);
}

void ScreenWriter::ClearTerminal(std::string& body, const CellScreen& screen) {
  shown_.assign(shown_.size(), Shown{});
  // Where erasing fills with the current background, the screen is
  // cleared in its most common background and those blanks stay.
  std::optional<std::uint8_t> filled;
  if (controls_.eraseInColour && palette_.depth != ColourDepth::kNone) {
    std::array<int, 8> count{};
    for (int r = 1; r <= CellScreen::kRows; ++r) {
      for (int c = 1; c <= CellScreen::kCols; ++c) ++count[(screen.At(r, c).attr >> 4) & 7];
    }
    const auto most = std::max_element(count.begin(), count.end()) - count.begin();
    // Attribute bits 4 to 6 hold the background. If background 1 is the most common, this gives
    // 0x07 | 0x10 = 0x17; a tie goes to the lower number.
    filled = static_cast<std::uint8_t>(0x07 | (most << 4));
    SetLook(body, LookOf(Cell{' ', *filled}));
  } else {
    SetLook(body, LookOf(Cell{' ', 0x07}));
  }
  body += controls_.clear;
  cursorKnown_ = false;
  // With the fill recorded, DrawRow skips blanks in that background. Otherwise the cells stay
  // unknown and each visible one is drawn.
  if (filled) {
    for (Shown& cell : shown_) cell = Shown{true, Cell{' ', *filled}};
  }
}

int ScreenWriter::BlankRun(const CellScreen& screen, int row, int col, const CellLook& look) const {
  int run = 0;
  // The run stops at the screen's last column: blanks from column 71 to 80 give 10.
  while (col + run <= CellScreen::kCols) {
    const Cell next = screen.At(row, col + run);
    const CellLook nextLook = LookOf(next);
    if (!(nextLook.hidden || IsBlank(next.ch)) || nextLook.reverse || nextLook.underline ||
        nextLook.background != look.background) {
      break;
    }
    ++run;
  }
  return run;
}

void ScreenWriter::DrawRow(std::string& body, const CellScreen& screen, const ScreenPlacement& place,
                           int row, int at, int cols, int rows, bool eraseRuns) {
  const std::size_t base = static_cast<std::size_t>((at - place.top) * CellScreen::kCols);
  // A copy of the row's model, kept in step with shown_ below, so that MoveTo can rewrite cells
  // drawn earlier in this same pass.
  std::vector<Shown> line(shown_.begin() + static_cast<long>(base),
                          shown_.begin() + static_cast<long>(base + CellScreen::kCols));
  for (int col = 1; col <= CellScreen::kCols; ++col) {
    const int x = place.left + col - 1;
    if (x >= cols) break;
    const Cell cell = screen.At(row, col);
    Shown& shown = shown_[base + static_cast<std::size_t>(col - 1)];
    if (SameOnScreen(shown, cell)) continue;
    if (controls_.scrollsAtLastCell && at == rows - 1 && x == cols - 1) continue;
    const CellLook look = LookOf(cell);
    // A run of blanks in one background: erased in that background.
    const int run = eraseRuns && !look.reverse && !look.underline ? BlankRun(screen, row, col, look) : 0;
    // Without colours an erased cell can only show the default background, so other backgrounds
    // are written as characters.
    if (run >= kEraseRun && (palette_.depth != ColourDepth::kNone || look.background == 0)) {
      // The move comes before the look, since MoveTo may rewrite cells in the look still in force.
      MoveTo(body, at, x, line, place.left);
      SetLook(body, look);
      // Clearing to the end of the line would also wipe what lies right of the area, so the area
      // must end at the terminal's edge. With 80 columns and left 0, a run of 20 from column 61
      // qualifies, as 61 + 20 = 81.
      const bool toEnd = col + run > CellScreen::kCols && place.left + CellScreen::kCols == cols &&
                         !controls_.clearToEnd.empty();
      // Both controls leave the cursor where it is, so row_ and col_ stay valid.
      body += toEnd ? controls_.clearToEnd : controls_.erase(run);
      for (int i = 0; i < run; ++i) {
        shown_[base + static_cast<std::size_t>(col - 1 + i)] = Shown{true, screen.At(row, col + i)};
        line[static_cast<std::size_t>(col - 1 + i)] = shown_[base + static_cast<std::size_t>(col - 1 + i)];
      }
      // The loop adds the last step: from column 61 with a run of 20, col becomes 80 and then 81.
      col += run - 1;
      continue;
    }
    MoveTo(body, at, x, line, place.left);
    SetLook(body, look);
    PutGlyph(body, cell.ch, look);
    shown = Shown{true, cell};
    line[static_cast<std::size_t>(col - 1)] = shown;
    // At the terminal's last column the cursor waits to wrap: where it is
    // then is not to be relied on.
    if (col_ >= cols) cursorKnown_ = false;
  }
}

std::string ScreenWriter::PlaceCursor(std::string body, const CellScreen& screen,
                                      const ScreenPlacement& place, bool cursorShown, bool cleared,
                                      const Start& start) {
  const CursorState cursor = screen.Cursor();
  const int cursorRow = place.TerminalRow(cursor.row);
  const bool placeCursor = cursorShown && cursorRow >= 0 && CellScreen::InRange(cursor.row, cursor.col);
  const int targetCol = place.left + cursor.col - 1;
  // With nothing drawn there is nothing to save around, so a plain move is enough; a cursor that
  // is not shown is left where drawing ended.
  if (!placeCursor || body.empty()) {
    if (placeCursor) {
      std::vector<Shown> none;
      MoveTo(body, cursorRow, targetCol, none, place.left);
    }
    return body;
  }
  // Back to where the cursor was: a save before and a restore after cost
  // less than a move (the DEC save keeps the attributes too).
  const bool back = start.cursorKnown && start.row == cursorRow && start.col == targetCol && !cleared;
  const std::string move = controls_.moveTo(cursorRow, targetCol);
  // With the DEC pair, save and restore take 4 bytes together, against 6 or more for an ANSI move.
  if (back && !controls_.save.empty() && !controls_.restore.empty() &&
      controls_.save.size() + controls_.restore.size() < move.size()) {
    std::string out = controls_.save + body + controls_.restore;
    cursorKnown_ = true;
    row_ = cursorRow;
    col_ = targetCol;
    if (controls_.save == "\x1b" "7") {
      look_ = start.look;
      acs_ = start.acs;
    } else {
      // Other save controls may not cover attributes, so the look is treated as unknown and the
      // next SetLook resets.
      look_.reset();
      acs_.reset();
    }
    return out;
  }
  std::vector<Shown> none;
  // The cursor is already on the target row, so its cells let MoveTo consider rewriting as well as
  // stepping right.
  if (cursorKnown_ && row_ == cursorRow) {
    const std::size_t base = static_cast<std::size_t>((cursorRow - place.top) * CellScreen::kCols);
    none.assign(shown_.begin() + static_cast<long>(base),
                shown_.begin() + static_cast<long>(base + CellScreen::kCols));
  }
  MoveTo(body, cursorRow, targetCol, none, place.left);
  return body;
}

}  // namespace lumora
