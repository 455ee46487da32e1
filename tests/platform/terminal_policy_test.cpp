// The terminal console's decisions that need no terminal.
#include "platform/terminal_policy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lumora {
namespace {

TEST(PaletteTest, ChoosesDepthFromColoursAndPairs) {
  struct Case {
    int colours, pairs;
    ColourDepth depth;
    bool pairZero;
  };
  for (const Case& c : {
           Case{256, 65536, ColourDepth::k16, false},  // xterm-256color
           Case{16, 256, ColourDepth::k16, false},
           Case{16, 128, ColourDepth::k16, true},       // every pair in use
           Case{16, 64, ColourDepth::k8, true},         // too few pairs for 16
           Case{8, 64, ColourDepth::k8, true},          // xterm, linux
           Case{8, 65, ColourDepth::k8, false},
           Case{8, 63, ColourDepth::kNone, false},
           Case{0, 0, ColourDepth::kNone, false},
       }) {
    const Palette palette = ChoosePalette(c.colours, c.pairs);
    EXPECT_EQ(palette.depth, c.depth) << c.colours << " colours, " << c.pairs << " pairs";
    EXPECT_EQ(palette.pairZeroIsGreyOnBlack, c.pairZero) << c.colours << "/" << c.pairs;
  }
}

TEST(PaletteTest, EveryCombinationHasItsOwnPairWithinTheTerminalsPairs) {
  for (const Palette palette : {Palette{ColourDepth::k16, false}, Palette{ColourDepth::k16, true},
                                Palette{ColourDepth::k8, false}, Palette{ColourDepth::k8, true}}) {
    const int foregrounds = ForegroundCount(palette);
    const int combinations = foregrounds * 8;
    std::set<int> pairs;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < foregrounds; ++fg) {
        const int pair = ColourPair(palette, fg, bg);
        EXPECT_GE(pair, 0);
        // With pair 0 in use the pairs are 0..n-1, else 1..n.
        EXPECT_LE(pair, palette.pairZeroIsGreyOnBlack ? combinations - 1 : combinations);
        pairs.insert(pair);
      }
    }
    EXPECT_EQ(static_cast<int>(pairs.size()), combinations);
    EXPECT_EQ(ColourPair(palette, 7, 0) == 0, palette.pairZeroIsGreyOnBlack);
  }
}

TEST(LookOfAttributeTest, MapsDosColoursToCursesColours) {
  // DOS order black, blue, green, cyan, red, magenta, brown, grey is curses
  // 0, 4, 2, 6, 1, 5, 3, 7.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int dos = 0; dos < 8; ++dos) EXPECT_EQ(CursesColour(dos), expected[dos]) << dos;

  const Palette sixteen{ColourDepth::k16, false};
  const Palette eight{ColourDepth::k8, true};
  const Palette mono{};
  struct Case {
    const char* what;
    std::uint8_t attr;
    Palette palette;
    int fg, bg;
    bool bold, blink, reverse, underline, hidden;
  };
  for (const Case& c : {
           Case{"yellow on blue, 16", 0x1E, sixteen, 11, 4, false, false, false, false, false},
           Case{"yellow on blue, 8", 0x1E, eight, 3, 4, true, false, false, false, false},
           Case{"blinking white on red, 16", 0xCF, sixteen, 15, 1, false, true, false, false, false},
           Case{"blinking red on grey, 8", 0xF4, eight, 1, 7, false, true, false, false, false},
           Case{"cyan on black, 8", 0x03, eight, 6, 0, false, false, false, false, false},
           Case{"mono normal", 0x07, mono, 7, 0, false, false, false, false, false},
           Case{"mono bright", 0x0F, mono, 7, 0, true, false, false, false, false},
           Case{"mono reverse", 0x70, mono, 7, 0, false, false, true, false, false},
           Case{"mono coloured background", 0x1F, mono, 7, 0, true, false, true, false, false},
           Case{"mono underline", 0x01, mono, 7, 0, false, false, false, true, false},
           Case{"mono hidden", 0x00, mono, 7, 0, false, false, false, false, true},
           Case{"mono blinking bright", 0x8F, mono, 7, 0, true, true, false, false, false},
       }) {
    const CellLook look = LookOfAttribute(c.attr, c.palette);
    EXPECT_EQ(look.foreground, c.fg) << c.what;
    EXPECT_EQ(look.background, c.bg) << c.what;
    EXPECT_EQ(look.bold, c.bold) << c.what;
    EXPECT_EQ(look.blink, c.blink) << c.what;
    EXPECT_EQ(look.reverse, c.reverse) << c.what;
    EXPECT_EQ(look.underline, c.underline) << c.what;
    EXPECT_EQ(look.hidden, c.hidden) << c.what;
    EXPECT_EQ(look.pair, c.palette.depth == ColourDepth::kNone
                             ? 0
                             : ColourPair(c.palette, look.foreground, look.background))
        << c.what;
  }
}

TEST(SizeNoticeTest, CentresTheNoticeAndCutsItToTheWidth) {
  EXPECT_TRUE(TerminalFitsScreen(80, 25));
  EXPECT_TRUE(TerminalFitsScreen(200, 60));
  EXPECT_FALSE(TerminalFitsScreen(79, 25));
  EXPECT_FALSE(TerminalFitsScreen(80, 24));

  const SizeNotice notice = SizeNoticeFor(60, 20);
  EXPECT_EQ(notice.text, "Lumora needs an 80x25 terminal (now 60x20)");
  EXPECT_EQ(notice.row, 9);
  EXPECT_EQ(notice.col, (60 - static_cast<int>(notice.text.size())) / 2);

  const SizeNotice narrow = SizeNoticeFor(20, 1);
  EXPECT_EQ(narrow.text, "Lumora needs an 80x2");
  EXPECT_EQ(narrow.row, 0);
  EXPECT_EQ(narrow.col, 0);
}

TEST(CursorStyleTest, UsesTheTerminalsControlWhereItHasOne) {
  struct Case {
    bool hasSs;
    const char* term;
    const char* vte;
    CursorStyleControl expected;
  };
  for (const Case& c : {
           Case{true, "anything", nullptr, CursorStyleControl::kTerminfo},
           Case{false, "xterm-256color", nullptr, CursorStyleControl::kDecscusr},
           Case{false, "tmux-256color", nullptr, CursorStyleControl::kDecscusr},
           Case{false, "screen.xterm-256color", nullptr, CursorStyleControl::kDecscusr},
           Case{false, "rxvt-unicode-256color", nullptr, CursorStyleControl::kDecscusr},
           Case{false, "linux", nullptr, CursorStyleControl::kLinuxConsole},
           Case{false, "vt100", nullptr, CursorStyleControl::kNone},
           Case{false, "vt100", "6003", CursorStyleControl::kDecscusr},
           Case{false, "dumb", "", CursorStyleControl::kNone},
       }) {
    std::optional<std::string_view> vte;
    if (c.vte) vte = c.vte;
    EXPECT_EQ(ChooseCursorStyleControl(c.hasSs, c.term, vte), c.expected) << c.term;
  }
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kDecscusr, true), "\x1b[1 q");
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kDecscusr, false), "\x1b[3 q");
  EXPECT_EQ(CursorStyleResetSequence(CursorStyleControl::kDecscusr), "\x1b[0 q");
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kLinuxConsole, true), "\x1b[?6c");
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kLinuxConsole, false), "\x1b[?2c");
  EXPECT_EQ(CursorStyleResetSequence(CursorStyleControl::kLinuxConsole), "\x1b[?0c");
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kNone, true), "");
  EXPECT_EQ(CursorStyleResetSequence(CursorStyleControl::kNone), "");
}

TEST(DisplayChoiceTest, EnvironmentAndTerminalDecideMonochrome) {
  struct Case {
    const char* lumoraDisplay;  // nullptr: unset
    const char* noColor;
    bool terminalColours;
    bool monochrome;
  };
  for (const Case& c : {
           Case{nullptr, nullptr, true, false},
           Case{nullptr, nullptr, false, true},
           Case{nullptr, "1", true, true},
           Case{nullptr, "", true, false},  // NO_COLOR counts only when not empty
           Case{"mono", nullptr, true, true},
           Case{"MONO", nullptr, true, true},
           Case{"color", "1", true, false},  // color overrides NO_COLOR
           Case{"colour", nullptr, false, false},
           Case{"bogus", nullptr, true, false},
           Case{"bogus", "yes", true, true},
       }) {
    std::optional<std::string_view> display, noColor;
    if (c.lumoraDisplay) display = c.lumoraDisplay;
    if (c.noColor) noColor = c.noColor;
    EXPECT_EQ(ChooseMonochrome(DisplayRequestFrom(display, noColor), c.terminalColours),
              c.monochrome)
        << (c.lumoraDisplay ? c.lumoraDisplay : "-") << " / " << (c.noColor ? c.noColor : "-")
        << " / " << c.terminalColours;
  }
}

}  // namespace
}  // namespace lumora
