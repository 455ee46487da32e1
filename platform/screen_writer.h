#pragma once
// The bytes that bring a terminal from what it shows to the cell screen,
// as few as the terminal's own controls allow: only the cells that differ,
// the cheapest cursor move (none, a step right over what is there, a
// column jump, a full move), only the attributes that change, runs of
// blanks erased rather than written, and a move away and back (to the
// clock, say) as a cursor save and restore. It does no output itself: the
// terminal console sends what it returns, and tests read it.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/terminal_policy.h"

namespace lumora {

// The terminal's controls, expanded from terminfo (empty: the terminal has
// none). Rows and columns count from 0.
struct TerminalControls {
  std::function<std::string(int row, int col)> moveTo;  // cup: required
  std::function<std::string(int count)> right;          // cuf
  std::function<std::string(int count)> erase;          // ech
  std::function<std::string(int colour)> foreground;    // setaf
  std::function<std::string(int colour)> background;    // setab
  std::string clear;                                    // clear
  std::string clearToEnd;                               // el
  std::string normal;                                   // sgr0
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string underline;
  std::string save;     // sc
  std::string restore;  // rc
  std::string acsOn;    // smacs
  std::string acsOff;   // rmacs
  // acsc: the terminal's character for each VT100 name that it has.
  std::array<char, 128> acs{};
  bool eraseInColour = false;  // bce: erasing fills with the current background
  // am without xenl: writing the last cell of the last row scrolls the
  // terminal, so that cell is never written.
  bool scrollsAtLastCell = false;
};

class ScreenWriter {
 public:
  ScreenWriter(TerminalControls controls, Charset charset, Palette palette);

  // From now on the terminal's contents, cursor and attributes are unknown
  // (a new screen, a resize, the terminal back from a child program).
  void Forget();

  // The bytes that make the terminal, whose size is cols x rows, show
  // `screen` where `place` puts it, and leave the cursor on the screen's
  // cursor when `cursorShown`. `clear`: the terminal is cleared first.
  std::string Frame(const CellScreen& screen, const ScreenPlacement& place, int cols, int rows,
                    bool cursorShown, bool clear);

  Charset GetCharset() const { return charset_; }

 private:
  struct Shown {
    bool known = false;
    Cell cell;
  };
  // The terminal's state when a frame began.
  struct Start {
    bool cursorKnown = false;
    int row = 0;
    int col = 0;
    std::optional<CellLook> look;
    std::optional<bool> acs;
  };

  // A frame's phases: the clear, each row's changed cells, the cursor.
  void ClearTerminal(std::string& body, const CellScreen& screen);
  void DrawRow(std::string& body, const CellScreen& screen, const ScreenPlacement& place, int row,
               int at, int cols, int rows, bool eraseRuns);
  std::string PlaceCursor(std::string body, const CellScreen& screen, const ScreenPlacement& place,
                          bool cursorShown, bool cleared, const Start& start);
  // How many cells from `col` on are blanks in `look`'s background.
  int BlankRun(const CellScreen& screen, int row, int col, const CellLook& look) const;

  void MoveTo(std::string& out, int row, int col, const std::vector<Shown>& line, int left);
  void SetLook(std::string& out, const CellLook& look);
  void SetAcs(std::string& out, bool on);
  void PutGlyph(std::string& out, std::uint8_t ch, const CellLook& look);
  std::string GlyphBytes(std::uint8_t ch, bool& acs) const;
  bool SameOnScreen(const Shown& shown, Cell cell) const;
  CellLook LookOf(Cell cell) const { return LookOfAttribute(cell.attr, palette_); }

  TerminalControls controls_;
  Charset charset_;
  Palette palette_;
  std::vector<Shown> shown_;  // the 80 x 25 area, by terminal row from its top
  ScreenPlacement shownPlace_;
  int shownCols_ = 0;
  int shownRows_ = 0;
  // The terminal's state as far as known.
  std::optional<CellLook> look_;
  std::optional<bool> acs_;
  bool cursorKnown_ = false;
  int row_ = 0;
  int col_ = 0;
};

}  // namespace lumora
