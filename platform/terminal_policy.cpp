/*
 * Turns facts about a terminal (type name, colour and pair counts, size, environment variables,
 * terminfo strings) into plain values and control strings, without touching a terminal or keeping
 * state between calls. Drawing starts with ChoosePalette, whose result the caller passes to
 * LookOfAttribute, which translates a DOS attribute and gets its pair number from ColourPair.
 * PlaceScreen needs the row it left out last time handed back by the caller, since nothing here
 * remembers it. The remaining functions choose how cursor shape, keys, Alt, paste, mouse and
 * glyphs are handled; where an explicit setting and a detected fact compete, a recognised setting
 * is normally tested first or applied last.
 */
#include "platform/terminal_policy.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/cell_screen.h"
#include "platform/keys.h"

namespace lumora {
namespace {

// DOS keeps blue in bit 0 and red in bit 2, curses the other way round, so the table swaps those
// two bits: 1 (blue) becomes 4 and 6 (brown) becomes 3, while 0, 2, 5 and 7 stay as they are.
constexpr int kDosToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Eight even with sixteen foregrounds, because the top bit of an attribute is read as blink and
// not as a bright background.
constexpr int kBackgrounds = 8;

// A text shorter than the prefix is no match: substr clamps the length, so the comparison sees two
// different sizes.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// The richer depth is tried first and needs both enough colours and enough pairs: 16 and 128, else
// 8 and 64. A terminal with 256 colours but 64 pairs therefore ends up with eight colours.
Palette ChoosePalette(int colours, int pairs) {
  // Pair 0 can always be set (as the default colours), so a terminal
  // offers `pairs` combinations in all.
  for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k8}) {
    const int foregrounds = depth == ColourDepth::k16 ? 16 : 8;
    const int combinations = foregrounds * kBackgrounds;
    if (colours < foregrounds || pairs < combinations) continue;
    // On an exact match the pairs run from 0 to combinations - 1, so numbering from 1 would need
    // one pair too many. With even one more pair, pair 0 is left alone.
    return Palette{depth, pairs == combinations};
  }
  // The default palette is monochrome; a negative count, as terminfo gives for a missing number,
  // ends here too.
  return Palette{};
}

// The mask drops the brightness bit and keeps the index inside the table, so a caller that wants a
// bright colour adds 8 itself.
int CursesColour(int dosColour) { return kDosToCurses[dosColour & 7]; }

int ForegroundCount(const Palette& palette) {
  switch (palette.depth) {
    case ColourDepth::k16:
      return 16;
    case ColourDepth::k8:
      return 8;
    case ColourDepth::kNone:
      break;
  }
  return 0;
}

int ColourPair(const Palette& palette, int foreground, int background) {
  if (palette.depth == ColourDepth::kNone) return 0;
  const int foregrounds = ForegroundCount(palette);
  // Foregrounds vary fastest. With eight colours, foreground 3 on background 4 is 3 + 8 * 4 = 35,
  // which is pair 36 when pair 0 is spare and pair 35 when it is in use.
  const int index = foreground + foregrounds * background;
  if (!palette.pairZeroIsGreyOnBlack) return index + 1;
  // Light grey on black lives in pair 0; black on black takes its place.
  const int greyOnBlack = CursesColour(7);
  // Indexes 0 and 7 trade places and the others keep their number, so no two combinations share a
  // pair and the highest stays within the terminal's count.
  if (index == greyOnBlack) return 0;
  if (index == 0) return greyOnBlack;
  return index;
}

// Example: 0x1E is bright brown on blue. With sixteen colours it gives foreground 3 + 8 = 11,
// background 4 and index 11 + 16 * 4 = 75; with eight, foreground 3 in bold on background 4. Blink
// is set before the switch, so it applies in monochrome as well.
CellLook LookOfAttribute(std::uint8_t attr, const Palette& palette) {
  const int fore = attr & 7;
  const bool bright = (attr & 8) != 0;
  const int back = (attr >> 4) & 7;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  switch (palette.depth) {
    case ColourDepth::k16:
      look.foreground = CursesColour(fore) + (bright ? 8 : 0);
      look.background = CursesColour(back);
      break;
    case ColourDepth::k8:
      look.foreground = CursesColour(fore);
      look.background = CursesColour(back);
      look.bold = bright;
      break;
    case ColourDepth::kNone:
      // As a monochrome adapter shows them: any background is a highlight
      // (reverse), blue on black is underlined, black on black is blank.
      look.bold = bright;
      look.reverse = back != 0;
      look.underline = back == 0 && fore == 1;
      // Bright black on black (0x08) stays visible, in bold. Monochrome then returns early,
      // leaving the default colours and pair 0.
      look.hidden = back == 0 && fore == 0 && !bright;
      return look;
  }
  look.pair = ColourPair(palette, look.foreground, look.background);
  return look;
}

bool TerminalFitsScreen(int cols, int rows) {
  return cols >= CellScreen::kCols && rows >= kLeastRows;
}

// Looks at characters alone, so a row of blanks on a coloured background still counts as empty.
bool RowHoldsNothing(const CellScreen& screen, int row) {
  for (int col = 1; col <= CellScreen::kCols; ++col) {
    const std::uint8_t ch = screen.At(row, col).ch;
    // Blank, NUL, the non-breaking blank, and the single and double upright
    // lines.
    if (ch != ' ' && ch != 0 && ch != 0xFF && ch != 0xB3 && ch != 0xBA) return false;
  }
  return true;
}

namespace {

// Box lines count as filled here, unlike in RowHoldsNothing, because this weighs two rows that
// both hold something or are otherwise ruled out.
int FilledCells(const CellScreen& screen, int row) {
  int filled = 0;
  for (int col = 1; col <= CellScreen::kCols; ++col) {
    const std::uint8_t ch = screen.At(row, col).ch;
    if (ch != ' ' && ch != 0 && ch != 0xFF) ++filled;
  }
  return filled;
}

int RowToLeaveOut(const CellScreen& screen, int previous) {
  const CursorState cursor = screen.Cursor();
  // Row 0 matches no screen row, so a hidden cursor protects none.
  const int cursorRow = cursor.visible ? cursor.row : 0;
  auto free = [&](int row) { return row != cursorRow && RowHoldsNothing(screen, row); };
  // Keeping the earlier choice while it still qualifies stops the picture from shifting by a row
  // whenever another row empties. A previous value of 0 fails the range test and starts a fresh
  // search.
  if (previous >= 1 && previous <= CellScreen::kRows && free(previous)) return previous;
  for (int row = CellScreen::kRows; row >= 1; --row) {
    if (free(row)) return row;
  }
  // No free row is left, so something has to be hidden: never the cursor's row, otherwise the
  // emptier of the first and last, with a tie going to the last.
  if (cursorRow == CellScreen::kRows) return 1;
  if (cursorRow == 1) return CellScreen::kRows;
  return FilledCells(screen, 1) < FilledCells(screen, CellScreen::kRows) ? 1 : CellScreen::kRows;
}

}  // namespace

ScreenPlacement PlaceScreen(const CellScreen& screen, int cols, int rows, int previousLeftOut) {
  ScreenPlacement place;
  int shown = CellScreen::kRows;
  if (rows < CellScreen::kRows) {
    place.leftOut = RowToLeaveOut(screen, previousLeftOut);
    shown = kLeastRows;
  }
  // Example: 120x50 gives top (50 - 25) / 2 = 12 and left 20; 80x24 gives 0 and 0 with one row
  // left out. The clamp keeps positions at 0 on a terminal too small, which TerminalFitsScreen is
  // there to detect.
  place.top = std::max(0, (rows - shown) / 2);
  place.left = std::max(0, (cols - CellScreen::kCols) / 2);
  return place;
}

std::vector<SizeNotice> SizeNoticeFor(int cols, int rows) {
  const std::string lines[] = {
      "Lumora needs a terminal of 80x" + std::to_string(kLeastRows) + " or more (now " +
          std::to_string(cols) + "x" + std::to_string(rows) + ").",
      "Make the window larger, or press Ctrl-C to leave without saving.",
  };
  // A size of zero or less is treated as one cell, so the cut and the centring below work with a
  // positive width.
  const int width = std::max(cols, 1);
  const int height = std::max(rows, 1);
  std::vector<SizeNotice> notice;
  // A single row has no space for both lines, so a shorter text carries the size and the way out
  // together.
  const int count = height >= 2 ? 2 : 1;
  const std::string oneLine = "Lumora needs 80x" + std::to_string(kLeastRows) + " (now " +
                              std::to_string(cols) + "x" + std::to_string(rows) + "); Ctrl-C leaves";
  for (int i = 0; i < count; ++i) {
    SizeNotice line;
    line.text = count == 1 ? oneLine : lines[i];
    // Cutting by bytes is cutting by columns here, as the text is plain ASCII. It comes before
    // centring, so the column cannot turn negative.
    if (static_cast<int>(line.text.size()) > width) line.text.resize(static_cast<std::size_t>(width));
    line.row = (height - count) / 2 + i;
    line.col = (width - static_cast<int>(line.text.size())) / 2;
    notice.push_back(line);
  }
  return notice;
}

CursorStyleControl ChooseCursorStyleControl(bool hasSs, std::string_view term,
                                            std::optional<std::string_view> vteVersion) {
  // The order matters: the terminal's own capability wins over guesses from its name, and
  // VTE_VERSION is the last resort for a type the list does not cover.
  if (hasSs) return CursorStyleControl::kTerminfo;
  if (term == "linux" || StartsWith(term, "linux-")) return CursorStyleControl::kLinuxConsole;
  static constexpr std::array<std::string_view, 12> kDecscusrTerminals = {
      "xterm",   "tmux",  "screen",  "vte",     "gnome", "konsole",
      "rxvt-unicode", "alacritty", "kitty", "foot", "wezterm", "contour"};
  // Matching by prefix takes in variants such as xterm-256color or screen.xterm.
  for (std::string_view prefix : kDecscusrTerminals) {
    if (StartsWith(term, prefix)) return CursorStyleControl::kDecscusr;
  }
  if (vteVersion && !vteVersion->empty()) return CursorStyleControl::kDecscusr;
  return CursorStyleControl::kNone;
}

int DecscusrParameter(bool block) { return block ? 1 : 3; }

std::string CursorStyleSequence(CursorStyleControl control, bool block) {
  switch (control) {
    case CursorStyleControl::kDecscusr:
      return "\x1b[" + std::to_string(DecscusrParameter(block)) + " q";
    case CursorStyleControl::kLinuxConsole:
      // 2 is the underline, 6 the full block of the console's cursor.
      return block ? "\x1b[?6c" : "\x1b[?2c";
    case CursorStyleControl::kNone:
    case CursorStyleControl::kTerminfo:
      break;
  }
  return {};
}

std::string CursorStyleResetSequence(CursorStyleControl control) {
  switch (control) {
    case CursorStyleControl::kDecscusr:
      return "\x1b[0 q";
    case CursorStyleControl::kLinuxConsole:
      return "\x1b[?0c";
    case CursorStyleControl::kNone:
    case CursorStyleControl::kTerminfo:
      break;
  }
  return {};
}

DisplayRequest DisplayRequestFrom(std::optional<std::string_view> lumoraDisplay,
                                  std::optional<std::string_view> noColor) {
  // LUMORA_DISPLAY is settled before NO_COLOR, so "color" gives colour even with NO_COLOR=1. An
  // unrecognised value is ignored and NO_COLOR decides.
  if (lumoraDisplay) {
    for (std::string_view mono : {"mono", "monochrome"}) {
      if (EqualsIgnoringCase(*lumoraDisplay, mono)) return DisplayRequest::kMonochrome;
    }
    for (std::string_view colour : {"color", "colour"}) {
      if (EqualsIgnoringCase(*lumoraDisplay, colour)) return DisplayRequest::kColour;
    }
  }
  if (noColor && !noColor->empty()) return DisplayRequest::kMonochrome;
  return DisplayRequest::kAuto;
}

bool ChooseMonochrome(DisplayRequest request, bool terminalHasColours) {
  switch (request) {
    case DisplayRequest::kMonochrome:
      return true;
    case DisplayRequest::kColour:
      // Forced colour answers false even when the terminal reports no colours.
      return false;
    case DisplayRequest::kAuto:
      break;
  }
  return !terminalHasColours;
}

std::chrono::milliseconds ChooseEscapeDelay(std::optional<std::string_view> escDelay) {
  constexpr int kLongest = 10000;
  // Five digits at most keep the sum below 100000, so it cannot overflow an int; longer text gets
  // the default even if it is padded with zeros.
  if (!escDelay || escDelay->empty() || escDelay->size() > 5) return kRemoteEscapeDelay;
  int value = 0;
  for (char c : *escDelay) {
    if (c < '0' || c > '9') return kRemoteEscapeDelay;
    value = value * 10 + (c - '0');
  }
  // Too large a value is replaced, not clamped: 10000 is kept, 10001 becomes the 300 ms default.
  // "0" is valid and means no wait.
  if (value > kLongest) return kRemoteEscapeDelay;
  return std::chrono::milliseconds(value);
}

Charset ChooseCharset(std::optional<std::string_view> request, bool utf8Locale, bool terminalHasAcs) {
  if (request) {
    if (EqualsIgnoringCase(*request, "utf8") || EqualsIgnoringCase(*request, "utf-8")) return Charset::kUtf8;
    // Asking for line drawing on a terminal without it falls back to ASCII, whereas "utf8" is
    // obeyed whatever the locale says.
    if (EqualsIgnoringCase(*request, "acs")) return terminalHasAcs ? Charset::kAcs : Charset::kAscii;
    if (EqualsIgnoringCase(*request, "ascii")) return Charset::kAscii;
  }
  if (utf8Locale) return Charset::kUtf8;
  return terminalHasAcs ? Charset::kAcs : Charset::kAscii;
}

FunctionKeyNumbering FunctionKeyNumberingFor(std::string_view term) {
  return StartsWith(term, "rxvt") ? FunctionKeyNumbering::kRxvt
                                  : FunctionKeyNumbering::kTwelvePerModifier;
}

int FunctionKeyCode(int number, FunctionKeyNumbering numbering) {
  // F1..F12 by index 0..11.
  auto plain = [](int index) { return index < 10 ? key::kF1 - index : key::kF11 - (index - 10); };
  // xterm's modifier parameters: 2 Shift, 3 Alt, 4 Alt-Shift, 5 Ctrl, 6 Ctrl-Shift.
  auto with = [&](int index, int modifier) { return KeyWithModifier(plain(index), modifier); };
  // The upper bound also protects the table below: 63 gives n = 62 and group 5, its last entry.
  if (number < 1 || number > 63) return key::kNone;
  const int n = number - 1;
  if (numbering == FunctionKeyNumbering::kRxvt) {
    if (n < 10) return plain(n);
    // kf11 has n = 10 and becomes Shift-F1; kf22 has n = 21 and becomes Shift-F12.
    if (n < 22) return with(n - 10, 2);
    if (n < 34) return with(n - 22, 5);
    // The added 2 makes this group start at F3: kf35 has n = 34, hence index 2.
    if (n < 44) return with(n - 34 + 2, 6);
    return key::kNone;
  }
  // Indexed by blocks of twelve, in terminfo's order and not by modifier number. kf13 is group 1
  // (Shift) with F1, kf49 group 4 (Alt) with F1; the first entry, 1, is xterm's value for no
  // modifier.
  static constexpr int kGroupModifiers[] = {1, 2, 5, 6, 3, 4};
  return with(n % 12, kGroupModifiers[n / 12]);
}

std::vector<TerminfoKey> TerminfoKeys(std::string_view term) {
  std::vector<TerminfoKey> keys = {
      {"khome", key::kHome}, {"kend", key::kEnd},   {"kpp", key::kPgUp},    {"knp", key::kPgDn},
      {"kich1", key::kIns},  {"kdch1", key::kDel},  {"kcuu1", key::kUp},    {"kcud1", key::kDown},
      {"kcub1", key::kLeft}, {"kcuf1", key::kRight}, {"kcbt", key::kShiftTab},
      {"kri", key::kUp},     {"kind", key::kDown},  // Shift-Up, Shift-Down
  };
  const FunctionKeyNumbering numbering = FunctionKeyNumberingFor(term);
  for (int number = 1; number <= 63; ++number) {
    // Numbers without a key yield 0 and are skipped, such as kf45 and above on rxvt.
    if (const int code = FunctionKeyCode(number, numbering)) {
      keys.push_back({"kf" + std::to_string(number), code});
    }
  }
  // ncurses' names of the keys with modifiers: kLFT is Shift-Left, kLFT3
  // Alt, kLFT4 Alt-Shift, kLFT5 Ctrl, kLFT6 Ctrl-Shift, kLFT7 Ctrl-Alt; the
  // suffix is xterm's modifier parameter.
  static constexpr struct {
    const char* name;
    int code;
  } kCursorKeys[] = {
      {"kLFT", key::kLeft}, {"kRIT", key::kRight}, {"kUP", key::kUp},    {"kDN", key::kDown},
      {"kHOM", key::kHome}, {"kEND", key::kEnd},   {"kNXT", key::kPgDn}, {"kPRV", key::kPgUp},
      {"kIC", key::kIns},   {"kDC", key::kDel},
  };
  for (const auto& cursor : kCursorKeys) {
    for (int modifier = 2; modifier <= 7; ++modifier) {
      std::string name = cursor.name;
      // Shift has no suffix in these names, so modifier 2 gives kLFT and modifier 3 gives kLFT3.
      if (modifier > 2) name += std::to_string(modifier);
      keys.push_back({name, KeyWithModifier(cursor.code, modifier)});
    }
  }
  return keys;
}

AltSetup ChooseAltSetup(std::string_view term, bool insideMultiplexer,
                        std::optional<bool> linuxConsoleEscPrefix,
                        std::optional<std::string_view> override) {
  AltSetup setup;
  // What the console reports about itself outranks the guess from the type name.
  if (linuxConsoleEscPrefix) {
    // The console says which it does; it has no mode to switch.
    setup.form = *linuxConsoleEscPrefix ? AltForm::kEscPrefix : AltForm::kHighBitByte;
  } else if (term == "linux" || StartsWith(term, "linux-")) {
    setup.form = AltForm::kEscPrefix;  // the console's default
  } else if (insideMultiplexer || StartsWith(term, "screen") || StartsWith(term, "tmux")) {
    // tmux and screen pass on what the outer terminal sends and answer no
    // question about it. Stock xterm sends Alt-c as "ã": the high-bit form
    // reads as Alt, so the keys work in the most common terminal.
    setup.form = AltForm::kHighBitUtf8;
  } else {
    // Switched to the ESC prefix, so that the high-bit characters are typed
    // text; a terminal without the mode sends the ESC prefix already (VTE,
    // rxvt-unicode, konsole, PuTTY).
    setup.form = AltForm::kEscPrefix;
    setup.switchTerminal = true;
  }
  // Applied last, so it overrides the detected form; a value other than the two known ones changes
  // nothing.
  if (override) {
    if (EqualsIgnoringCase(*override, "esc")) {
      setup.form = AltForm::kEscPrefix;
      setup.chosenBySysop = true;
    } else if (EqualsIgnoringCase(*override, "8bit")) {
      // A console that sends raw high-bit bytes keeps that form, since "8bit" is already true of
      // it; elsewhere the character arrives as UTF-8.
      if (setup.form != AltForm::kHighBitByte) setup.form = AltForm::kHighBitUtf8;
      setup.chosenBySysop = true;
    }
  }
  return setup;
}

// Any other answer, 0 for an unknown mode included, leaves the form as it was.
AltForm AltFormAfterReport(AltForm current, int value) {
  if (value == 1 || value == 3) return AltForm::kEscPrefix;
  if (value == 2 || value == 4) return AltForm::kHighBitUtf8;
  return current;
}

bool ClaimsXtermControls(std::string_view term, bool hasXtFlag) {
  return hasXtFlag || StartsWith(term, "xterm");
}

ModeControls BracketedPasteControls(std::string_view term, bool claimsXterm,
                                    std::optional<std::string_view> be,
                                    std::optional<std::string_view> bd) {
  // The pair is taken whole or not at all, so the mode is never switched on with one source's
  // string and off with another's. An empty string counts as missing.
  if (be && bd && !be->empty() && !bd->empty()) return {std::string(*be), std::string(*bd)};
  if (claimsXterm || StartsWith(term, "rxvt-unicode") || StartsWith(term, "vte")) {
    return {"\x1b[?2004h", "\x1b[?2004l"};
  }
  return {};
}

bool ErasesInColour(std::string_view term, bool hasBce) {
  return hasBce || StartsWith(term, "tmux");
}

std::optional<std::string> EraseCharactersFallback(std::string_view term) {
  // A terminfo parameter string, to be expanded with the count before sending: 5 gives ESC [ 5 X.
  if (StartsWith(term, "tmux")) return std::string("\x1b[%p1%dX");
  return std::nullopt;
}

ModeControls MouseControls(bool claimsXterm, std::optional<std::string_view> on,
                           std::optional<std::string_view> off, bool wanted) {
  // Checked before terminfo, so switching the mouse off holds even where the terminal lists its
  // own controls. Empty strings mean there is nothing to send.
  if (!wanted) return {};
  if (on && off && !on->empty() && !off->empty()) return {std::string(*on), std::string(*off)};
  if (claimsXterm) return {"\x1b[?1000;1006h", "\x1b[?1000;1006l"};
  return {};
}

// The save (s) must precede the set (h); the other way round, the saved state would be this
// program's own setting.
std::string AltSwitchOnSequence() { return "\x1b[?1036;1039s\x1b[?1036;1039h"; }
// Asks about mode 1036 alone; AltFormAfterReport interprets the value that comes back.
std::string AltQuerySequence() { return "\x1b[?1036$p"; }
// Restores (r) the saved state instead of resetting the modes, so a user who had them on keeps
// them. It relies on AltSwitchOnSequence having been sent earlier.
std::string AltSwitchOffSequence() { return "\x1b[?1036;1039r"; }

}  // namespace lumora
