// The screen writer with xterm's controls: what reaches the terminal for
// each kind of change, and the glyphs in each character set.
#include "platform/screen_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace lumora {
namespace {

// Fills the control table by hand, so that the exact bytes expected below do not depend on a
// terminfo database.
TerminalControls XtermControls() {
  TerminalControls c;
  // Positions come in counted from zero and go out counted from one: row 3, column 9 gives
  // ESC[4;10H.
  c.moveTo = [](int row, int col) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  c.right = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  c.erase = [](int n) { return "\x1b[" + std::to_string(n) + "X"; };
  // Colours 8 to 15 take the bright codes from 90 on: 3 gives 33, 11 gives 82 + 11 = 93.
  c.foreground = [](int n) { return "\x1b[" + std::to_string(n < 8 ? 30 + n : 82 + n) + "m"; };
  c.background = [](int n) { return "\x1b[" + std::to_string(40 + n) + "m"; };
  c.clear = "\x1b[H\x1b[2J";
  c.clearToEnd = "\x1b[K";
  c.normal = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.blink = "\x1b[5m";
  c.reverse = "\x1b[7m";
  c.underline = "\x1b[4m";
  // The literal is split because a hex escape takes every hex digit that follows; joined, the 7
  // would become part of the escape.
  c.save = "\x1b" "7";
  c.restore = "\x1b" "8";
  c.acsOn = "\x1b(0";
  c.acsOff = "\x1b(B";
  // Each line-drawing name stands for itself, so an 'l' sent between acsOn and acsOff draws the
  // top left corner.
  for (char name : std::string("lkmjtuvwqxn0a")) c.acs[static_cast<unsigned char>(name)] = name;
  // Erased cells take the current background, which lets runs of coloured blanks be erased instead
  // of written.
  c.eraseInColour = true;
  return c;
}

const Palette kSixteen{ColourDepth::k16, false};
const ScreenPlacement kTopLeft{0, 0, 0};

// The writer remembers what it last sent and answers with the difference, so a test first calls
// Frame(true) to set the baseline and then checks the bytes of later frames. Screen and writer are
// shared by all the calls within one test.
class ScreenWriterTest : public ::testing::Test {
 protected:
  ScreenWriterTest() {
    // A field in white on red on a blue screen, the cursor in it.
    for (int row = 1; row <= 25; ++row) {
      // The low four bits of the attribute are the foreground, the next three the background and
      // the top one blinking: 0x1F is white on blue, 0x4F white on red.
      for (int col = 1; col <= 80; ++col) screen.Set(row, col, Cell{' ', 0x1F});
    }
    for (int col = 10; col < 30; ++col) screen.Set(4, col, Cell{' ', 0x4F});
    screen.Set(25, 5, Cell{'1', 0x4F});
    screen.SetCursor(CursorState{4, 10, true, 6, 7});
  }
  std::string Frame(bool clear = false) { return writer.Frame(screen, kTopLeft, 80, 25, true, clear); }

  CellScreen screen;
  ScreenWriter writer{XtermControls(), Charset::kUtf8, kSixteen};
};

TEST_F(ScreenWriterTest, TypingSendsTheCharacterAlone) {
  Frame(true);
  EXPECT_EQ(Frame(), "") << "nothing changed";
  const char* typed = "Night";
  for (int i = 0; typed[i] != '\0'; ++i) {
    screen.Set(4, 10 + i, Cell{static_cast<std::uint8_t>(typed[i]), 0x4F});
    // The cursor is wanted just where writing the character leaves it, so no move is sent.
    screen.SetCursor(CursorState{4, 11 + i, true, 6, 7});
    EXPECT_EQ(Frame(), std::string(1, typed[i])) << i;
  }
  // Backspace: the cursor left, and the blanks from there erased (which
  // leaves the cursor where it is).
  screen.Set(4, 14, Cell{' ', 0x4F});
  screen.SetCursor(CursorState{4, 14, true, 6, 7});
  // The field ends at column 29, so the blanks from column 14 on number 29 - 14 + 1 = 16, though
  // only the first of them changed.
  EXPECT_EQ(Frame(), "\x1b[4;14H\x1b[16X");
}

TEST_F(ScreenWriterTest, AChangeAwayFromTheCursorGoesThereAndBack) {
  Frame(true);
  Frame();
  screen.Set(25, 5, Cell{'2', 0x4F});
  // The wanted cursor has not moved, so the change is wrapped in save and restore. The cell's 0x4F
  // is already in force and costs no colour bytes.
  EXPECT_EQ(Frame(), "\x1b" "7\x1b[25;5H2\x1b" "8");
  // After the restore the attributes are those saved: the next typed key
  // needs none.
  screen.Set(4, 10, Cell{'x', 0x4F});
  screen.SetCursor(CursorState{4, 11, true, 6, 7});
  EXPECT_EQ(Frame(), "x");
}

TEST_F(ScreenWriterTest, OnlyTheAttributesThatChange) {
  Frame(true);
  // The attribute and the terminal number red and blue the other way round: in 0x1E, foreground 14
  // becomes 11 and is sent as 93, background 1 becomes 4 and is sent as 44.
  screen.Set(6, 1, Cell{'a', 0x1E});  // yellow on blue
  screen.Set(6, 2, Cell{'b', 0x2E});  // yellow on green
  screen.Set(6, 3, Cell{'c', 0xAE});  // yellow on green, blinking
  screen.Set(6, 4, Cell{'d', 0x2E});  // blinking off: a reset first
  screen.SetCursor(CursorState{6, 5, true, 6, 7});
  // The reset that ends blinking drops the colours too, so both are sent again before the 'd'.
  EXPECT_EQ(Frame(), "\x1b[6;1H\x1b[93m\x1b[44ma\x1b[42mb\x1b[5mc\x1b(B\x1b[m\x1b[93m\x1b[42md");
}

TEST_F(ScreenWriterTest, ShortGapsAreWrittenOverLongOnesJumped) {
  Frame(true);
  screen.Set(8, 1, Cell{'a', 0x1F});
  screen.Set(8, 3, Cell{'b', 0x1F});   // one blank between: written again
  screen.Set(8, 40, Cell{'c', 0x1F});  // far: a jump right
  screen.SetCursor(CursorState{8, 41, true, 6, 7});
  const std::string bytes = Frame();
  // Writing 'b' in column 3 leaves the cursor in column 4, and 40 - 4 = 36 columns are jumped.
  EXPECT_NE(bytes.find("a b\x1b[36Cc"), std::string::npos) << bytes;
}

TEST_F(ScreenWriterTest, BlankRunsAreErasedAndAClearUsesTheCommonBackground) {
  const std::string first = Frame(true);
  // Cleared in blue: the blue blanks are not written at all.
  EXPECT_NE(first.find("\x1b[44m\x1b[H\x1b[2J"), std::string::npos) << first;
  // The screen has 80 x 25 = 2000 cells, so a bound of 120 bytes fails if the blanks are written
  // out.
  EXPECT_LT(first.size(), 120u) << first;
  // A row of text wiped: erased, not written blank by blank.
  for (int col = 1; col <= 60; ++col) screen.Set(10, col, Cell{'z', 0x1F});
  // Brings the writer's record up to date with the z's, so that the next frame has something to
  // wipe.
  Frame();
  for (int col = 1; col <= 60; ++col) screen.Set(10, col, Cell{' ', 0x1F});
  const std::string wiped = Frame();
  EXPECT_NE(wiped.find("\x1b[K"), std::string::npos) << "to the end of the line: " << wiped;
  EXPECT_LT(wiped.size(), 24u) << wiped;
  for (int col = 1; col <= 60; ++col) screen.Set(10, col, Cell{'z', 0x1F});
  screen.Set(10, 70, Cell{'y', 0x1F});
  Frame();
  for (int col = 1; col <= 60; ++col) screen.Set(10, col, Cell{' ', 0x1F});
  const std::string short_of_the_end = Frame();
  // Columns 61 to 69 were blank already and join the run, giving 69. Erasing to the end of the
  // line would take the 'y' in column 70 with it.
  EXPECT_NE(short_of_the_end.find("\x1b[69X"), std::string::npos) << short_of_the_end;
}

// A window closed: only the cells it covered are sent again.
TEST_F(ScreenWriterTest, AClosedWindowRedrawsOnlyWhatItCovered) {
  for (int row = 1; row <= 25; ++row) {
    // Neighbouring cells differ and none is blank, so no cell can be restored by erasing.
    for (int col = 1; col <= 80; ++col) screen.Set(row, col, Cell{static_cast<std::uint8_t>('a' + (row + col) % 26), 0x1F});
  }
  Frame(true);
  Frame();
  const CellScreen before = screen;
  for (int row = 10; row <= 14; ++row) {
    for (int col = 20; col <= 39; ++col) screen.Set(row, col, Cell{'#', 0x4E});
  }
  Frame();
  screen = before;
  const std::string closed = Frame();
  int glyphs = 0;
  for (std::size_t i = 0; i < closed.size(); ++i) {
    if (closed[i] == '\x1b') {
      while (i < closed.size() && !std::isalpha(static_cast<unsigned char>(closed[i])) &&
             closed[i] != '7' && closed[i] != '8') {
        ++i;
      }
      continue;
    }
    ++glyphs;
  }
  // The window covered 5 rows of 20 columns; a higher count would mean that cells outside it were
  // sent again.
  EXPECT_EQ(glyphs, 5 * 20) << closed;
  // Allows 100 bytes of glyphs and twelve more a row for moves and attributes, 160 in all.
  EXPECT_LT(closed.size(), 5u * 20u + 5u * 12u) << closed;
}

TEST_F(ScreenWriterTest, ANewPlaceOrSizeRedrawsEverything) {
  Frame(true);
  // No clear is asked for; the changed placement and size alone must bring one about. The field's
  // start at row 4, column 10 moves by 2 and 10 to row 6, column 20.
  const std::string moved = writer.Frame(screen, ScreenPlacement{2, 10, 0}, 100, 30, true, false);
  EXPECT_NE(moved.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_NE(moved.find("\x1b[6;20H"), std::string::npos) << "the field, moved: " << moved;
}

// A terminal that scrolls when its last cell is written never gets that
// cell; the others do.
TEST(ScreenWriterLastCellTest, NeverWrittenWhereItWouldScroll) {
  CellScreen screen;
  screen.Set(25, 80, Cell{'Z', 0x07});
  screen.Set(25, 79, Cell{'Y', 0x07});
  screen.SetCursor(CursorState{1, 1, false, 6, 7});
  TerminalControls controls = XtermControls();
  controls.scrollsAtLastCell = true;
  ScreenWriter writer(controls, Charset::kAscii, kSixteen);
  const std::string bytes = writer.Frame(screen, kTopLeft, 80, 25, false, true);
  EXPECT_NE(bytes.find('Y'), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find('Z'), std::string::npos) << bytes;
  // With 81 columns, column 80 is no longer the terminal's last cell, so the 'Z' may be sent.
  ScreenWriter wider(controls, Charset::kAscii, kSixteen);
  EXPECT_NE(wider.Frame(screen, kTopLeft, 81, 25, false, true).find('Z'), std::string::npos);
}

TEST(ScreenWriterCharsetTest, EachCharsetDrawsTheBoxAndTheText) {
  CellScreen screen;
  const std::uint8_t box[] = {0xC9, 0xCD, 0xBB, 0xB3, 0x82, 'A'};  // ╔ ═ ╗ │ é A
  for (int i = 0; i < 6; ++i) screen.Set(1, 1 + i, Cell{box[i], 0x07});
  screen.SetCursor(CursorState{1, 7, false, 6, 7});
  struct Case {
    Charset charset;
    std::string drawn;
  };
  const Case cases[] = {
      {Charset::kUtf8, "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x94\x82\xc3\xa9" "A"},
      {Charset::kAcs, "\x1b(0lqkx\x1b(BeA"},
      {Charset::kAscii, "+=+|eA"},
  };
  for (const Case& c : cases) {
    ScreenWriter writer(XtermControls(), c.charset, kSixteen);
    const std::string bytes = writer.Frame(screen, kTopLeft, 80, 25, false, true);
    EXPECT_NE(bytes.find(c.drawn), std::string::npos) << static_cast<int>(c.charset) << ": " << bytes;
    // Only UTF-8 may send bytes of 0x80 and above.
    if (c.charset == Charset::kUtf8) continue;
    for (char ch : bytes) EXPECT_LT(static_cast<unsigned char>(ch), 0x80u);
  }
}

TEST(ChooseCharsetTest, TheSysopsChoiceThenTheLocaleThenTheTerminal) {
  EXPECT_EQ(ChooseCharset(std::nullopt, true, true), Charset::kUtf8);
  EXPECT_EQ(ChooseCharset(std::nullopt, false, true), Charset::kAcs);
  EXPECT_EQ(ChooseCharset(std::nullopt, false, false), Charset::kAscii);
  EXPECT_EQ(ChooseCharset("ascii", true, true), Charset::kAscii);
  EXPECT_EQ(ChooseCharset("ACS", true, true), Charset::kAcs);
  // Asking for acs still needs a terminal with line drawing; without it the choice is plain ASCII,
  // even in a UTF-8 locale.
  EXPECT_EQ(ChooseCharset("acs", true, false), Charset::kAscii);
  EXPECT_EQ(ChooseCharset("utf8", false, true), Charset::kUtf8);
  EXPECT_EQ(ChooseCharset("latin1", false, true), Charset::kAcs) << "an unknown name changes nothing";
}

}  // namespace
}  // namespace lumora
