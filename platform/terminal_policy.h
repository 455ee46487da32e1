#pragma once
// The decisions of the terminal console that need no terminal: how a DOS
// attribute is drawn, which colour pair it takes, the notice for a terminal
// too small for the screen, how the cursor shape is set, when the display
// is monochrome, and which terminfo key strings name which DOS keys.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_screen.h"
#include "platform/key_decoder.h"

namespace lumora {

// How many colours the terminal gives us for the 80x25 screen.
enum class ColourDepth {
  kNone,  // monochrome: attributes become bold, reverse, underline
  k8,     // eight colours: bright foregrounds become bold
  k16,    // sixteen foregrounds
};

// The colour pairs to use. A terminal with exactly as many pairs as there
// are foreground/background combinations (8-colour xterm: 64) has no spare
// pair beside pair 0, so pair 0 is made light grey on black and stands for
// that combination.
struct Palette {
  ColourDepth depth = ColourDepth::kNone;
  bool pairZeroIsGreyOnBlack = false;
};

Palette ChoosePalette(int colours, int pairs);

// The curses colour number of a DOS colour 0-7 (black, blue, green, cyan,
// red, magenta, brown, light grey).
int CursesColour(int dosColour);

// How one cell is drawn. Colours are curses colour numbers (foreground
// 0-15 with sixteen colours, 0-7 otherwise); pair 0 in monochrome.
struct CellLook {
  int foreground = 7;
  int background = 0;
  int pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool hidden = false;  // drawn as a blank (monochrome black on black)
  bool operator==(const CellLook&) const = default;
};

CellLook LookOfAttribute(std::uint8_t attr, const Palette& palette);

// The pair number of a curses foreground (0 to ForegroundCount - 1) and
// background (0-7); every combination has its own pair.
int ColourPair(const Palette& palette, int foreground, int background);
int ForegroundCount(const Palette& palette);

// Where the 80x25 screen goes on the terminal. A terminal of 24 rows (xterm
// opens at 80x24, tmux's status line takes one) shows 24 of the 25 rows:
// the one left out is a row with nothing on it but blanks and the upright
// lines of boxes (the same row as long as it stays so, else the lowest such
// row), never the cursor's; on a screen without such a row, the first or the
// last row, whichever holds less. A larger terminal shows the screen in its
// middle.
constexpr int kLeastRows = CellScreen::kRows - 1;
bool TerminalFitsScreen(int cols, int rows);
struct ScreenPlacement {
  int top = 0;      // terminal row (0-based) of the first row shown
  int left = 0;     // terminal column (0-based) of column 1
  int leftOut = 0;  // the screen row not shown (1-25); 0 when every row is
  bool operator==(const ScreenPlacement&) const = default;
  // The terminal row of a screen row (0-based), -1 for the row left out.
  int TerminalRow(int screenRow) const {
    if (screenRow == leftOut) return -1;
    return top + screenRow - 1 - (leftOut != 0 && screenRow > leftOut ? 1 : 0);
  }
};
// previousLeftOut: the row left out the last time (0 for none).
ScreenPlacement PlaceScreen(const CellScreen& screen, int cols, int rows, int previousLeftOut);
// A row with nothing on it but blanks and upright box lines.
bool RowHoldsNothing(const CellScreen& screen, int row);

// The notice shown instead of the screen while the terminal is too small
// for it: what it needs and how to leave, centred and cut to the terminal's
// width (0-based positions).
struct SizeNotice {
  int row = 0;
  int col = 0;
  std::string text;
};
std::vector<SizeNotice> SizeNoticeFor(int cols, int rows);

// How the terminal's cursor shape is set.
enum class CursorStyleControl {
  kNone,
  kTerminfo,      // the terminal's own Ss capability
  kDecscusr,      // CSI Ps SP q, taken by xterm, VTE, tmux, screen and most others
  kLinuxConsole,  // CSI ? Ps c
};

// hasSs: terminfo has Ss. vteVersion: the VTE_VERSION variable, if set.
CursorStyleControl ChooseCursorStyleControl(bool hasSs, std::string_view term,
                                            std::optional<std::string_view> vteVersion);
// The DECSCUSR parameter: blinking block for the insert shape, blinking
// underline for the overwrite shape, like the DOS cursor.
int DecscusrParameter(bool block);
// The sequence that sets the shape, and the one that gives the terminal
// its default shape back; empty for kNone and kTerminfo (which expands the
// terminal's own strings).
std::string CursorStyleSequence(CursorStyleControl control, bool block);
std::string CursorStyleResetSequence(CursorStyleControl control);

// The display choice from the environment: LUMORA_DISPLAY=mono or a
// non-empty NO_COLOR choose monochrome, LUMORA_DISPLAY=color forces colour,
// otherwise the terminal decides.
enum class DisplayRequest { kAuto, kMonochrome, kColour };
DisplayRequest DisplayRequestFrom(std::optional<std::string_view> lumoraDisplay,
                                  std::optional<std::string_view> noColor);
bool ChooseMonochrome(DisplayRequest request, bool terminalHasColours);

// How long the console waits for the rest of a key's sequence after an ESC:
// ESCDELAY (milliseconds, 0-10000, as curses reads it) when set and valid,
// else a delay that covers the gaps of a remote link (SSH over a slow or
// jittery line splits a cursor key's bytes by 100 ms and more).
constexpr std::chrono::milliseconds kRemoteEscapeDelay{300};
std::chrono::milliseconds ChooseEscapeDelay(std::optional<std::string_view> escDelay);

// How the CP437 glyphs reach the terminal.
enum class Charset {
  kUtf8,   // every glyph in UTF-8
  kAcs,    // line drawing through the terminal's alternate character set,
           // the rest as the nearest ASCII
  kAscii,  // everything as the nearest ASCII
};
// LUMORA_CHARSET ("utf8", "acs" or "ascii") when set and valid; otherwise
// UTF-8 in a UTF-8 locale, else the alternate character set where the
// terminal has one, else ASCII.
Charset ChooseCharset(std::optional<std::string_view> request, bool utf8Locale, bool terminalHasAcs);

// Terminfo key capabilities merged into the key decoder, with their keys.
struct TerminfoKey {
  std::string capability;
  int code;
};

// How a terminal numbers its function keys beyond F12 in terminfo.
enum class FunctionKeyNumbering {
  // kf13-kf24 Shift-F1..F12, kf25-kf36 Ctrl, kf37-kf48 Ctrl-Shift,
  // kf49-kf60 Alt, kf61-kf63 Alt-Shift (xterm, VTE, tmux, the Linux console
  // with Debian's keymaps).
  kTwelvePerModifier,
  // rxvt: kf11-kf20 Shift-F1..F10 (the F11 and F12 keys send the same as
  // Shift-F1 and Shift-F2), kf21-kf22 Shift-F11/F12, kf23-kf34 Ctrl-F1..F12,
  // kf35-kf44 Ctrl-Shift-F3..F12.
  kRxvt,
};
FunctionKeyNumbering FunctionKeyNumberingFor(std::string_view term);
// The DOS key of terminfo's kfN (1-63), 0 for a number with none.
int FunctionKeyCode(int number, FunctionKeyNumbering numbering);

// Every key capability the decoder takes from terminfo for `term`: kf1-kf63,
// the cursor and editing keys, Shift-Tab, and those keys with Shift, Alt and
// Ctrl (kLFT, kLFT3 ... kLFT7 and the like, kri and kind).
std::vector<TerminfoKey> TerminfoKeys(std::string_view term);

// How Alt with a letter reaches the program, and whether the program asks
// the terminal to send it as an ESC prefix (xterm's metaSendsEscape, mode
// 1036, and altSendsEscape, 1039, saved before and restored after).
using AltForm = KeyDecoder::MetaForm;
struct AltSetup {
  AltForm form = AltForm::kEscPrefix;
  bool switchTerminal = false;  // send AltSwitchOnSequence and AltQuerySequence
  bool chosenBySysop = false;   // LUMORA_ALT decided: the terminal's answer changes nothing
};
// term: $TERM. insideMultiplexer: TMUX or STY is set. linuxConsoleEscPrefix:
// the Linux console's Meta mode (KDGKBMETA) where the terminal is one.
// override: LUMORA_ALT ("esc" or "8bit"), when set.
AltSetup ChooseAltSetup(std::string_view term, bool insideMultiplexer,
                        std::optional<bool> linuxConsoleEscPrefix,
                        std::optional<std::string_view> override);
// The form after the terminal answered the question for mode 1036 with
// `value` (DECRPM: 1 or 3 set, 2 or 4 reset, 0 unknown).
AltForm AltFormAfterReport(AltForm current, int value);
constexpr int kMetaSendsEscapeMode = 1036;
// Whether the terminal takes xterm's own controls (the Alt switch and its
// question, bracketed paste, the mouse): terminfo's XT flag, or a type
// named xterm. Others (vt100, dumb, the Linux console) never get them.
bool ClaimsXtermControls(std::string_view term, bool hasXtFlag);

// The controls that switch bracketed paste on and off: terminfo's BE and
// BD where it has them, xterm's mode 2004 where the terminal takes xterm's
// controls or is known to have the mode (rxvt-unicode, VTE), else none.
struct ModeControls {
  std::string on;
  std::string off;
};
ModeControls BracketedPasteControls(std::string_view term, bool claimsXterm,
                                    std::optional<std::string_view> be,
                                    std::optional<std::string_view> bd);

// Whether erasing (clear, el, ech) fills with the current background:
// terminfo's bce flag, or tmux, which erases so though its entry does not
// say it. tmux also takes ech (ESC [ n X) without listing it.
bool ErasesInColour(std::string_view term, bool hasBce);
std::optional<std::string> EraseCharactersFallback(std::string_view term);

// The controls that switch mouse reports on and off (xterm's button
// events, 1000, in the SGR form, 1006): terminfo's XM where it has it, else
// where the terminal takes xterm's controls; none when `wanted` is false
// (LUMORA_MOUSE=0).
ModeControls MouseControls(bool claimsXterm, std::optional<std::string_view> on,
                           std::optional<std::string_view> off, bool wanted);

std::string AltSwitchOnSequence();
std::string AltQuerySequence();
std::string AltSwitchOffSequence();

}  // namespace lumora
