#pragma once
// The decisions of the terminal console that need no terminal: how a DOS
// attribute is drawn, which colour pair it takes, the notice for a terminal
// too small for the screen, how the cursor shape is set, when the display
// is monochrome, and which terminfo key strings name which DOS keys.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// The notice shown instead of the screen while the terminal is smaller
// than 80x25, centred and cut to the terminal's width (0-based position).
struct SizeNotice {
  int row = 0;
  int col = 0;
  std::string text;
};
bool TerminalFitsScreen(int cols, int rows);
SizeNotice SizeNoticeFor(int cols, int rows);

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

// Terminfo key capabilities merged into the key decoder, with their keys.
struct TerminfoKey {
  const char* capability;
  int code;
};
std::span<const TerminfoKey> TerminfoKeys();

}  // namespace lumora
