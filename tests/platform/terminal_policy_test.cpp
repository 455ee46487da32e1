// The terminal console's decisions that need no terminal.
#include "platform/terminal_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/keys.h"

namespace lumora {
namespace {

// The limits follow from one pair per combination of foreground and background: 16 x 8 = 128 pairs
// for sixteen colours and 8 x 8 = 64 for eight. With exactly that many, pair 0 has to carry a
// combination too, so pairZero is true. One more pair, as in 8 colours with 65 pairs, leaves pair
// 0 alone. Below 64 pairs no colour depth fits.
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
    // The message names the inputs because all rows of the table fail at this one line.
    EXPECT_EQ(palette.depth, c.depth) << c.colours << " colours, " << c.pairs << " pairs";
    EXPECT_EQ(palette.pairZeroIsGreyOnBlack, c.pairZero) << c.colours << "/" << c.pairs;
  }
}

// Runs through both depths with and without pair 0 in use. Two combinations that shared a pair
// would show the same colours on screen, and a number past the range would not exist on a terminal
// that has only just enough pairs.
TEST(PaletteTest, EveryCombinationHasItsOwnPairWithinTheTerminalsPairs) {
  for (const Palette palette : {Palette{ColourDepth::k16, false}, Palette{ColourDepth::k16, true},
                                Palette{ColourDepth::k8, false}, Palette{ColourDepth::k8, true}}) {
    const int foregrounds = ForegroundCount(palette);
    // Only the foreground count depends on the palette; backgrounds are eight at either depth.
    // That makes 128 combinations for sixteen colours and 64 for eight.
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
    // The set drops duplicates, so its size equals the number of combinations only if no two of
    // them got the same pair.
    EXPECT_EQ(static_cast<int>(pairs.size()), combinations);
    // Grey on black is foreground 7 on background 0. It must land on pair 0 exactly when the
    // palette says so, because curses treats pair 0 as the terminal's default colours and not as
    // an ordinary pair.
    EXPECT_EQ(ColourPair(palette, 7, 0) == 0, palette.pairZeroIsGreyOnBlack);
  }
}

TEST(LookOfAttributeTest, MapsDosColoursToCursesColours) {
  // DOS order black, blue, green, cyan, red, magenta, brown, grey is curses
  // 0, 4, 2, 6, 1, 5, 3, 7.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The mapping exchanges the blue bit (1) and the red bit (4) and leaves green (2) alone. Cyan,
  // for instance, is 3 = blue + green in DOS and becomes 4 + 2 = 6 in curses.
  for (int dos = 0; dos < 8; ++dos) EXPECT_EQ(CursesColour(dos), expected[dos]) << dos;

  const Palette sixteen{ColourDepth::k16, false};
  const Palette eight{ColourDepth::k8, true};
  // A default Palette stands for a terminal without colours, where the attribute has to be told by
  // bold, reverse, underline and hidden.
  const Palette mono{};
  struct Case {
    const char* what;
    std::uint8_t attr;
    Palette palette;
    int fg, bg;
    bool bold, blink, reverse, underline, hidden;
  };
  for (const Case& c : {
           // The low four bits of the attribute are the foreground, the next three the background
           // and the top bit is blink. So 0x1E is foreground 14 on background 1: 14 is bright (8)
           // plus 6, and 6 maps to 3, giving 11 at sixteen colours but 3 with bold at eight.
           // Background 1 maps to 4. In monochrome the colours stay 7 on 0: a background other
           // than black turns into reverse, blue on black into underline, and black on black into
           // hidden.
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
    // Without colours no pairs are set apart for combinations, so the look must name pair 0.
    // Otherwise the pair has to agree with the look's own two colours, or the cell would be drawn
    // in others.
    EXPECT_EQ(look.pair, c.palette.depth == ColourDepth::kNone
                             ? 0
                             : ColourPair(c.palette, look.foreground, look.background))
        << c.what;
  }
}

TEST(SizeNoticeTest, SaysWhatIsNeededAndHowToLeaveCentredAndCut) {
  // The minimum height is 24 although the screen has 25 rows, since one row can be left out. Width
  // has no such allowance: 79 columns are refused.
  EXPECT_TRUE(TerminalFitsScreen(80, 25));
  EXPECT_TRUE(TerminalFitsScreen(80, 24));
  EXPECT_TRUE(TerminalFitsScreen(200, 60));
  EXPECT_FALSE(TerminalFitsScreen(79, 25));
  EXPECT_FALSE(TerminalFitsScreen(80, 23));

  const std::vector<SizeNotice> notice = SizeNoticeFor(70, 20);
  // ASSERT stops the test here on a wrong count, as the lines below index the vector.
  ASSERT_EQ(notice.size(), 2u);
  EXPECT_EQ(notice[0].text, "Lumora needs a terminal of 80x24 or more (now 70x20).");
  EXPECT_EQ(notice[1].text, "Make the window larger, or press Ctrl-C to leave without saving.");
  // Rows count from 0, and two lines in 20 rows leave 18, half of them above: row 9.
  EXPECT_EQ(notice[0].row, 9);
  EXPECT_EQ(notice[1].row, 10);
  // The first text has 53 characters, so the column is (70 - 53) / 2 = 8, rounded down.
  EXPECT_EQ(notice[0].col, (70 - static_cast<int>(notice[0].text.size())) / 2);

  // With one row only the first line is given, and in a shorter wording. Even that is cut to the
  // 20 columns, so it starts at column 0 and does not run over the edge.
  const std::vector<SizeNotice> narrow = SizeNoticeFor(20, 1);
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_EQ(narrow[0].text, "Lumora needs 80x24 (");
  EXPECT_EQ(narrow[0].row, 0);
  EXPECT_EQ(narrow[0].col, 0);
}

// A screen of a frame (double lines round the edge), a title on row 2 and
// text on rows 5 and 24; the rest holds nothing but the frame's sides.
CellScreen FramedScreen() {
  CellScreen screen;
  for (int col = 1; col <= 80; ++col) {
    // Screen rows and columns count from 1, row first. Terminal positions in the tests below count
    // from 0.
    screen.Set(1, col, Cell{0xCD, 0x1F});
    screen.Set(25, col, Cell{0xCD, 0x1F});
  }
  for (int row = 2; row <= 24; ++row) {
    screen.Set(row, 1, Cell{0xBA, 0x1F});
    screen.Set(row, 80, Cell{0xBA, 0x1F});
  }
  // Text on row 24 keeps it from counting as empty, which makes row 23 the lowest row that can be
  // left out.
  for (int row : {2, 5, 24}) screen.Set(row, 30, Cell{'x', 0x1F});
  // The visible cursor stands on row 5, just after that row's text, so it takes none of the empty
  // rows out of the choice.
  screen.SetCursor(CursorState{5, 31, true, 6, 7});
  return screen;
}

// The spare space is halved: (40 - 25) / 2 = 7 rows above and (120 - 80) / 2 = 20 columns to the
// left. A single spare row or column rounds down to 0. A leftOut of 0 means that all 25 rows are
// shown, which is unambiguous because screen rows start at 1. Width and height are settled
// separately, so a wide terminal of 24 rows is centred and still loses a row.
TEST(ScreenPlacementTest, LargerTerminalsShowTheScreenInTheirMiddle) {
  const CellScreen screen = FramedScreen();
  EXPECT_EQ(PlaceScreen(screen, 80, 25, 0), (ScreenPlacement{0, 0, 0}));
  EXPECT_EQ(PlaceScreen(screen, 120, 40, 0), (ScreenPlacement{7, 20, 0}));
  EXPECT_EQ(PlaceScreen(screen, 81, 26, 0), (ScreenPlacement{0, 0, 0}));
  const ScreenPlacement wide = PlaceScreen(screen, 100, 24, 0);
  EXPECT_EQ(wide.left, 10);
  EXPECT_EQ(wide.top, 0);
  EXPECT_NE(wide.leftOut, 0);
}

// The last argument of PlaceScreen is the row left out before, or 0 for none. That row is tried
// first, and a new one is searched for only when it no longer qualifies. Without this, every row
// between the old and the new choice would move by one line on the terminal.
TEST(ScreenPlacementTest, TwentyFourRowsLeaveOutARowThatHoldsNothing) {
  CellScreen screen = FramedScreen();
  // The lowest row with nothing but the frame's sides.
  ScreenPlacement place = PlaceScreen(screen, 80, 24, 0);
  EXPECT_EQ(place.leftOut, 23);
  // Rows above the gap lose only the offset of 1, so 22 goes to 21. Rows below it move up one
  // more, so 24 goes to 22 and 25 to 23, the last of the 24 lines. The row left out answers -1 and
  // must not be drawn.
  EXPECT_EQ(place.TerminalRow(22), 21);
  EXPECT_EQ(place.TerminalRow(23), -1);
  EXPECT_EQ(place.TerminalRow(24), 22);
  EXPECT_EQ(place.TerminalRow(25), 23);
  // Kept while it stays empty, even where a lower one would do.
  EXPECT_EQ(PlaceScreen(screen, 80, 24, 12).leftOut, 12);
  // Never the cursor's row, nor a row that gets text.
  screen.SetCursor(CursorState{12, 3, true, 6, 7});
  // Row 12 is still blank but now has the visible cursor, so the earlier choice is given up and
  // the search starts again from the bottom.
  EXPECT_EQ(PlaceScreen(screen, 80, 24, 12).leftOut, 23);
  screen.Set(23, 40, Cell{'m', 0x1F});
  // Row 23 has just received text, so it is dropped although it was the row left out before; 22 is
  // the next empty one upwards.
  EXPECT_EQ(PlaceScreen(screen, 80, 24, 23).leftOut, 22);
  // A hidden cursor does not hold its row.
  screen.SetCursor(CursorState{22, 3, false, 6, 7});
  EXPECT_EQ(PlaceScreen(screen, 80, 24, 22).leftOut, 22);
}

TEST(ScreenPlacementTest, AFullScreenLeavesOutTheEdgeRowThatHoldsLess) {
  CellScreen screen;
  // A character in column 1 that is not a frame side means no row counts as empty, which forces
  // the choice between rows 1 and 25.
  for (int row = 1; row <= 25; ++row) screen.Set(row, 1, Cell{'a', 0x07});
  screen.Set(25, 2, Cell{'b', 0x07});  // row 25 holds more
  screen.SetCursor(CursorState{10, 1, true, 6, 7});
  // Row 1 holds one cell and row 25 two, so row 1 goes.
  EXPECT_EQ(PlaceScreen(screen, 80, 24, 0).leftOut, 1);
  screen.Set(1, 2, Cell{'b', 0x07});
  screen.Set(1, 3, Cell{'b', 0x07});
  // Row 1 now holds three cells against two, which turns the choice round.
  EXPECT_EQ(PlaceScreen(screen, 80, 24, 0).leftOut, 25);
  // The cursor's row stays.
  screen.SetCursor(CursorState{25, 1, true, 6, 7});
  // The cursor outranks the count: row 1 goes although it holds more, because the user has to see
  // where typing lands.
  EXPECT_EQ(PlaceScreen(screen, 80, 24, 0).leftOut, 1);
  screen.SetCursor(CursorState{1, 1, true, 6, 7});
  EXPECT_EQ(PlaceScreen(screen, 80, 24, 0).leftOut, 25);
}

TEST(CursorStyleTest, UsesTheTerminalsControlWhereItHasOne) {
  struct Case {
    bool hasSs;
    const char* term;
    const char* vte;
    CursorStyleControl expected;
  };
  // The terminal's own terminfo entry comes first, whatever its name. After that the name decides,
  // and a VTE version can still give a plain name such as vt100 the DECSCUSR form.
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
    // An unset variable must stay an empty optional; a string_view cannot be built from a null
    // pointer.
    std::optional<std::string_view> vte;
    if (c.vte) vte = c.vte;
    EXPECT_EQ(ChooseCursorStyleControl(c.hasSs, c.term, vte), c.expected) << c.term;
  }
  // The flag picks a block cursor when true and an underline when false, in either form. The reset
  // sequence hands the cursor back in the terminal's default shape.
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kDecscusr, true), "\x1b[1 q");
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kDecscusr, false), "\x1b[3 q");
  EXPECT_EQ(CursorStyleResetSequence(CursorStyleControl::kDecscusr), "\x1b[0 q");
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kLinuxConsole, true), "\x1b[?6c");
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kLinuxConsole, false), "\x1b[?2c");
  EXPECT_EQ(CursorStyleResetSequence(CursorStyleControl::kLinuxConsole), "\x1b[?0c");
  // Without a way to set the style the sequences are empty, so writing them out has no effect.
  EXPECT_EQ(CursorStyleSequence(CursorStyleControl::kNone, true), "");
  EXPECT_EQ(CursorStyleResetSequence(CursorStyleControl::kNone), "");
}

// The two variables are first merged into one request, which is then weighed against what the
// terminal can do. A known LUMORA_DISPLAY value wins, in either direction and in capitals too;
// "colour" gives colour even where the terminal reports none. An unknown value counts as unset, so
// "bogus" leaves the decision to NO_COLOR and then to the terminal.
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

// The terminfo kfN numbers as each kind of terminal counts them: xterm's
// twelve per modifier, rxvt's Shift-F1 as F11.
TEST(FunctionKeyNumberingTest, NumbersMapToDosKeys) {
  using enum FunctionKeyNumbering;
  EXPECT_EQ(FunctionKeyNumberingFor("rxvt-unicode-256color"), kRxvt);
  EXPECT_EQ(FunctionKeyNumberingFor("rxvt"), kRxvt);
  EXPECT_EQ(FunctionKeyNumberingFor("xterm-256color"), kTwelvePerModifier);
  EXPECT_EQ(FunctionKeyNumberingFor("linux"), kTwelvePerModifier);
  EXPECT_EQ(FunctionKeyNumberingFor("tmux-256color"), kTwelvePerModifier);
  struct Case {
    int number;
    FunctionKeyNumbering numbering;
    int code;
  };
  for (const Case& c : {
           // In groups of twelve, 1 to 12 are plain, 13 to 24 Shift, 25 to 36 Ctrl, 37 to 48
           // Ctrl-Shift, and Alt starts at 49. Codes fall as the key number rises: 22 is 9 past
           // 13, hence kShiftF1 - 9, and 63 is Alt with F3, hence kAltF1 - 2. In rxvt's count
           // Shift starts at 11 and Ctrl at 23, while 35 to 44 are Ctrl-Shift with F3 to F12, so
           // 35 gives kCtrlF1 - 2. Numbers outside the range give kNone.
           Case{1, kTwelvePerModifier, key::kF1},       Case{10, kTwelvePerModifier, key::kF10},
           Case{11, kTwelvePerModifier, key::kF11},     Case{12, kTwelvePerModifier, key::kF12},
           Case{13, kTwelvePerModifier, key::kShiftF1}, Case{22, kTwelvePerModifier, key::kShiftF1 - 9},
           Case{24, kTwelvePerModifier, key::kShiftF12}, Case{25, kTwelvePerModifier, key::kCtrlF1},
           Case{37, kTwelvePerModifier, key::kCtrlF1},  // Ctrl-Shift: Ctrl wins
           Case{49, kTwelvePerModifier, key::kAltF1},   Case{60, kTwelvePerModifier, key::kAltF12},
           Case{63, kTwelvePerModifier, key::kAltF1 - 2},
           Case{10, kRxvt, key::kF10},                  Case{11, kRxvt, key::kShiftF1},
           Case{12, kRxvt, key::kShiftF1 - 1},          Case{20, kRxvt, key::kShiftF1 - 9},
           Case{21, kRxvt, key::kShiftF11},             Case{23, kRxvt, key::kCtrlF1},
           Case{34, kRxvt, key::kCtrlF12},              Case{35, kRxvt, key::kCtrlF1 - 2},
           Case{44, kRxvt, key::kCtrlF12},              Case{45, kRxvt, key::kNone},
           Case{0, kTwelvePerModifier, key::kNone},     Case{64, kTwelvePerModifier, key::kNone},
       }) {
    EXPECT_EQ(FunctionKeyCode(c.number, c.numbering), c.code) << "kf" << c.number;
  }
}

TEST(TerminfoKeysTest, FunctionKeysAndModifiedCursorKeys) {
  std::map<std::string, int> keys;
  // Collecting the list in a map makes the checks independent of its order. If a capability were
  // listed twice, the later entry would count.
  for (const TerminfoKey& k : TerminfoKeys("xterm-256color")) keys[k.capability] = k.code;
  // at() throws for a missing capability, so an absent key fails the test and is not read as code
  // 0.
  EXPECT_EQ(keys.at("kf1"), key::kF1);
  EXPECT_EQ(keys.at("kf13"), key::kShiftF1);
  EXPECT_EQ(keys.at("kf63"), key::kAltF1 - 2);
  // Number 63 is the last one that maps to a key, so the list must end there.
  EXPECT_EQ(keys.count("kf64"), 0u);
  // The digit at the end of the capability is the modifier: 3 for Alt, 5 for Ctrl, 7 for both.
  EXPECT_EQ(keys.at("kLFT5"), key::kCtrlLeft);
  EXPECT_EQ(keys.at("kRIT5"), key::kCtrlRight);
  EXPECT_EQ(keys.at("kHOM5"), key::kCtrlHome);
  EXPECT_EQ(keys.at("kEND5"), key::kCtrlEnd);
  EXPECT_EQ(keys.at("kNXT5"), key::kCtrlPgDn);
  EXPECT_EQ(keys.at("kPRV5"), key::kCtrlPgUp);
  EXPECT_EQ(keys.at("kUP5"), key::kCtrlUp);
  EXPECT_EQ(keys.at("kDC5"), key::kCtrlDel);
  EXPECT_EQ(keys.at("kLFT3"), key::kAltLeft);
  EXPECT_EQ(keys.at("kNXT7"), key::kCtrlPgDn);  // Ctrl-Alt: Ctrl wins
  EXPECT_EQ(keys.at("kLFT"), key::kLeft);       // Shift with a cursor key is the key
  EXPECT_EQ(keys.at("kri"), key::kUp);
  EXPECT_EQ(keys.at("kcbt"), key::kShiftTab);
  std::map<std::string, int> rxvt;
  for (const TerminfoKey& k : TerminfoKeys("rxvt-unicode")) rxvt[k.capability] = k.code;
  // The terminal's name selects the numbering here as well: kf11 is Shift-F1, and kf20 is 9
  // further on, Shift-F10.
  EXPECT_EQ(rxvt.at("kf11"), key::kShiftF1);
  EXPECT_EQ(rxvt.at("kf20"), key::kShiftF1 - 9);
}

// Where the programs switch the terminal, and how they read Alt with a
// letter in its high-bit form.
TEST(AltSetupTest, ChoosesTheFormFromTheTerminal) {
  using enum KeyDecoder::MetaForm;
  struct Case {
    const char* term;
    bool multiplexer;
    // Three states: the console is known to send the ESC prefix, known not to, or could not be
    // asked. The last is treated like the first.
    std::optional<bool> consoleEscPrefix;
    const char* sysop;  // LUMORA_ALT, nullptr: unset
    KeyDecoder::MetaForm form;
    bool switches;
  };
  // Switching depends on the terminal alone: xterm and rxvt are switched, but not from within a
  // multiplexer, even when TERM still says xterm. LUMORA_ALT changes only the form that is read.
  // Its "8bit" leaves the encoding to the terminal: Alt-a is 0x61 + 0x80 = 0xE1, one byte on the
  // Linux console but C3 A1 as UTF-8 on xterm.
  for (const Case& c : {
           Case{"xterm", false, std::nullopt, nullptr, kEscPrefix, true},
           Case{"xterm-256color", false, std::nullopt, nullptr, kEscPrefix, true},
           Case{"rxvt-unicode", false, std::nullopt, nullptr, kEscPrefix, true},
           Case{"tmux-256color", false, std::nullopt, nullptr, kHighBitUtf8, false},
           Case{"screen", false, std::nullopt, nullptr, kHighBitUtf8, false},
           Case{"xterm-256color", true, std::nullopt, nullptr, kHighBitUtf8, false},  // TMUX set
           Case{"linux", false, true, nullptr, kEscPrefix, false},
           Case{"linux", false, false, nullptr, kHighBitByte, false},
           Case{"linux", false, std::nullopt, nullptr, kEscPrefix, false},
           Case{"tmux-256color", false, std::nullopt, "esc", kEscPrefix, false},
           Case{"xterm", false, std::nullopt, "8BIT", kHighBitUtf8, true},
           Case{"linux", false, false, "8bit", kHighBitByte, false},
           Case{"screen", false, std::nullopt, "bogus", kHighBitUtf8, false},
       }) {
    std::optional<std::string_view> sysop;
    if (c.sysop) sysop = c.sysop;
    const AltSetup setup = ChooseAltSetup(c.term, c.multiplexer, c.consoleEscPrefix, sysop);
    EXPECT_EQ(setup.form, c.form) << c.term << " " << c.multiplexer << " " << (c.sysop ? c.sysop : "-");
    EXPECT_EQ(setup.switchTerminal, c.switches) << c.term;
    // A value that is not understood must not count as the sysop's choice. The null test comes
    // first because string_view cannot take a null pointer.
    EXPECT_EQ(setup.chosenBySysop, c.sysop && std::string_view(c.sysop) != "bogus") << c.term;
  }
  // xterm's answer for mode 1036: set keeps (or makes) the ESC prefix,
  // reset means the switch did not take; an unknown mode changes nothing.
  EXPECT_EQ(AltFormAfterReport(kEscPrefix, 1), kEscPrefix);
  // The answer overrules the form assumed before. 3 and 4 are the permanent states and count like
  // 1 and 2, so a terminal fixed to the ESC prefix is read that way even if the high-bit form was
  // expected.
  EXPECT_EQ(AltFormAfterReport(kHighBitUtf8, 3), kEscPrefix);
  EXPECT_EQ(AltFormAfterReport(kEscPrefix, 2), kHighBitUtf8);
  EXPECT_EQ(AltFormAfterReport(kEscPrefix, 4), kHighBitUtf8);
  EXPECT_EQ(AltFormAfterReport(kEscPrefix, 0), kEscPrefix);
}

}  // namespace
}  // namespace lumora
