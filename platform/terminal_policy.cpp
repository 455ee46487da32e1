#include "platform/terminal_policy.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/cell_screen.h"
#include "platform/keys.h"

namespace lumora {
namespace {

constexpr int kDosToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBackgrounds = 8;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

Palette ChoosePalette(int colours, int pairs) {
  // Pair 0 can always be set (as the default colours), so a terminal
  // offers `pairs` combinations in all.
  for (ColourDepth depth : {ColourDepth::k16, ColourDepth::k8}) {
    const int foregrounds = depth == ColourDepth::k16 ? 16 : 8;
    const int combinations = foregrounds * kBackgrounds;
    if (colours < foregrounds || pairs < combinations) continue;
    return Palette{depth, pairs == combinations};
  }
  return Palette{};
}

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
  const int index = foreground + foregrounds * background;
  if (!palette.pairZeroIsGreyOnBlack) return index + 1;
  // Light grey on black lives in pair 0; black on black takes its place.
  const int greyOnBlack = CursesColour(7);
  if (index == greyOnBlack) return 0;
  if (index == 0) return greyOnBlack;
  return index;
}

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
      look.hidden = back == 0 && fore == 0 && !bright;
      return look;
  }
  look.pair = ColourPair(palette, look.foreground, look.background);
  return look;
}

bool TerminalFitsScreen(int cols, int rows) {
  return cols >= CellScreen::kCols && rows >= CellScreen::kRows;
}

SizeNotice SizeNoticeFor(int cols, int rows) {
  SizeNotice notice;
  notice.text = "Lumora needs an 80x25 terminal (now " + std::to_string(cols) + "x" +
                std::to_string(rows) + ")";
  const int width = std::max(cols, 1);
  if (static_cast<int>(notice.text.size()) > width) notice.text.resize(width);
  notice.row = (std::max(rows, 1) - 1) / 2;
  notice.col = (width - static_cast<int>(notice.text.size())) / 2;
  return notice;
}

CursorStyleControl ChooseCursorStyleControl(bool hasSs, std::string_view term,
                                            std::optional<std::string_view> vteVersion) {
  if (hasSs) return CursorStyleControl::kTerminfo;
  if (term == "linux" || StartsWith(term, "linux-")) return CursorStyleControl::kLinuxConsole;
  static constexpr std::array<std::string_view, 12> kDecscusrTerminals = {
      "xterm",   "tmux",  "screen",  "vte",     "gnome", "konsole",
      "rxvt-unicode", "alacritty", "kitty", "foot", "wezterm", "contour"};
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
      return false;
    case DisplayRequest::kAuto:
      break;
  }
  return !terminalHasColours;
}

std::span<const TerminfoKey> TerminfoKeys() {
  static constexpr TerminfoKey kKeys[] = {
      {"kf1", key::kF1},         {"kf2", key::kF2},          {"kf3", key::kF3},
      {"kf4", key::kF4},         {"kf5", key::kF5},          {"kf6", key::kF6},
      {"kf7", key::kF7},         {"kf8", key::kF8},          {"kf9", key::kF9},
      {"kf10", key::kF10},       {"kf11", key::kF11},        {"kf12", key::kF12},
      {"khome", key::kHome},     {"kend", key::kEnd},        {"kpp", key::kPgUp},
      {"knp", key::kPgDn},       {"kich1", key::kIns},       {"kdch1", key::kDel},
      {"kcuu1", key::kUp},       {"kcud1", key::kDown},      {"kcub1", key::kLeft},
      {"kcuf1", key::kRight},    {"kcbt", key::kShiftTab},   {"kLFT5", key::kCtrlLeft},
      {"kRIT5", key::kCtrlRight}, {"kHOM5", key::kCtrlHome}, {"kEND5", key::kCtrlEnd},
      {"kPRV5", key::kCtrlPgUp}, {"kNXT5", key::kCtrlPgDn},  {"kUP5", key::kCtrlUp},
      {"kDN5", key::kCtrlDown},
  };
  return kKeys;
}

}  // namespace lumora
