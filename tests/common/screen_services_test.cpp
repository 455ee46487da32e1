// Direct screen output, the teletype output, keys and tones.
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

// The attribute is the low four bits of fg, plus the low three bits of bg times 16, plus 128 for
// blink when fg has its bit 16 set. So 31 on 1 gives 15 + 16 + 128 = 159, and 15 on 9 gives the
// same 31 as 15 on 1, because the 8 in the background is dropped.
TEST(MakeColourTest, CombinesForegroundBackgroundAndBlink) {
  struct Case {
    int fg, bg, expected;
  };
  for (const Case& c : {Case{14, 4, 78}, Case{31, 1, 159}, Case{15, 1, 31}, Case{7, 0, 7},
                        Case{16, 0, 128}, Case{15, 9, 31}}) {
    EXPECT_EQ(Dos::MakeColour(c.fg, c.bg), c.expected) << c.fg << " on " << c.bg;
  }
}

class ScreenServicesTest : public BoardTest {};

TEST_F(ScreenServicesTest, PrintAtWritesWithoutMovingTheCursorAndColour255KeepsColours) {
  dos.Locate(3, 4);
  dos.PrintAt("abc", 10, 20, 0x1e);
  EXPECT_EQ(console.Text(10, 20, 3), "abc");
  EXPECT_EQ(console.Attr(10, 21), 0x1e);
  dos.PrintAt("XY", 10, 20, 255);
  EXPECT_EQ(console.Text(10, 20, 3), "XYc");
  EXPECT_EQ(console.Attr(10, 20), 0x1e);
  EXPECT_EQ(dos.CursorRow(), 3);
  EXPECT_EQ(dos.CursorCol(), 4);
}

TEST_F(ScreenServicesTest, DrawBoxStyles) {
  struct Case {
    int style;
    std::string corners;  // top-left, top-right, bottom-left, bottom-right
    char horizontal, vertical;
  };
  // Styles 1 to 4 choose single or double lines for each direction: 3 has double horizontals and
  // single verticals, 4 the reverse. Style 219 is itself the code of the character drawn, 0xdb, on
  // all sides.
  const Case cases[] = {
      {1, "\xda\xbf\xc0\xd9", '\xc4', '\xb3'},
      {2, "\xc9\xbb\xc8\xbc", '\xcd', '\xba'},
      {3, "\xd5\xb8\xd4\xbe", '\xcd', '\xb3'},
      {4, "\xd6\xb7\xd3\xbd", '\xc4', '\xba'},
      {219, "\xdb\xdb\xdb\xdb", '\xdb', '\xdb'},
  };
  for (const Case& c : cases) {
    // The screen is blanked each round, or the frame of the style before could satisfy checks
    // meant for this one.
    dos.ClearBox(1, 1, 25, 80, 7);
    dos.PrintAt("inside", 12, 30, 7);
    dos.DrawBox(1, 1, 25, 80, c.style, 0x1f);
    const std::string corners = console.Text(1, 1, 1) + console.Text(1, 80, 1) +
                                console.Text(25, 1, 1) + console.Text(25, 80, 1);
    EXPECT_EQ(corners, c.corners) << "style " << c.style;
    EXPECT_EQ(console.Text(1, 40, 1)[0], c.horizontal);
    EXPECT_EQ(console.Text(25, 2, 1)[0], c.horizontal);
    EXPECT_EQ(console.Text(13, 1, 1)[0], c.vertical);
    EXPECT_EQ(console.Text(13, 80, 1)[0], c.vertical);
    EXPECT_EQ(console.Text(12, 30, 6), "inside") << "the inside is not touched";
    EXPECT_EQ(console.Attr(1, 1), 0x1f);
  }
}

TEST_F(ScreenServicesTest, SaveAndRestoreAreaRoundTrips) {
  dos.PrintAt("hello", 5, 5, 0x4e);
  ScreenArea saved;
  dos.SaveScreenArea(1, 1, 25, 80, saved);
  // One element for each cell, 25 * 80 = 2000, so a character and its attribute are saved
  // together.
  EXPECT_EQ(saved.size(), 2000u);
  dos.ClearBox(1, 1, 25, 80, 0);
  dos.RestoreScreenArea(1, 1, 25, 80, saved);
  EXPECT_EQ(console.Text(5, 5, 5), "hello");
  EXPECT_EQ(console.Attr(5, 5), 0x4e);
}

TEST_F(ScreenServicesTest, ClearAndPaintBox) {
  dos.PrintAt("xxxx", 2, 2, 0x17);
  // Boxes are given as top row, left column, bottom row, right column, with both ends included:
  // this one covers columns 2 and 3 of row 2, so column 4 keeps 0x17.
  dos.PaintBox(2, 2, 2, 3, 0x70);
  EXPECT_EQ(console.Text(2, 2, 4), "xxxx");
  EXPECT_EQ(console.Attr(2, 3), 0x70);
  EXPECT_EQ(console.Attr(2, 4), 0x17);
  dos.ClearBox(2, 2, 2, 5, 255);
  EXPECT_EQ(console.Text(2, 2, 4), "    ");
  EXPECT_EQ(console.Attr(2, 3), 0x70) << "colour 255 keeps the colours";
}

TEST_F(ScreenServicesTest, TeletypeOutputScrollsOnlyItsRegion) {
  dos.PrintAt("title", 1, 1, 7);
  dos.Color(11, 1);
  // Cls and the scrolling now stay within rows 4 to 6. The three lines fill the region and the
  // line end after "three" needs a further row, so "one" is pushed out, the others move up and
  // "four" lands on row 6. Print adds no line end, which leaves the cursor in column 5.
  dos.ViewPrint(4, 6);
  dos.Cls();
  dos.PrintLine("one");
  dos.PrintLine("two");
  dos.PrintLine("three");
  dos.Print("four");
  EXPECT_EQ(console.Text(1, 1, 5), "title");
  EXPECT_EQ(console.Text(4, 1, 5), "two  ");
  EXPECT_EQ(console.Text(5, 1, 5), "three");
  EXPECT_EQ(console.Text(6, 1, 5), "four ");
  EXPECT_EQ(console.Attr(6, 1), Dos::MakeColour(11, 1));
  EXPECT_EQ(dos.CursorCol(), 5);
}

TEST_F(ScreenServicesTest, DetectDisplayReportsColourOrMonochrome) {
  EXPECT_EQ(dos.DetectDisplay(), 7);
  HeadlessConsole mono(true);
  Dos monoDos(mono, drives);
  EXPECT_EQ(monoDos.DetectDisplay(), 1);
}

TEST_F(ScreenServicesTest, StuffedKeysComeFirstAndHoldAtMostFifteen) {
  console.Keys({'z'});
  // The length 4 is given because the text holds a NUL, which would otherwise end it. NUL and 0x3b
  // together make one key, F1, so a, b and F1 take three places and 0 to b the other twelve; c to
  // f are dropped.
  dos.StuffKeys(std::string("ab\0\x3b", 4) + "0123456789abcdef");
  std::vector<int> read;
  for (int i = 0; i < 16; ++i) read.push_back(dos.ReadKeyNoWait());
  EXPECT_EQ(read[0], 'a');
  EXPECT_EQ(read[1], 'b');
  EXPECT_EQ(read[2], key::kF1);
  EXPECT_EQ(read[14], 'b') << "the fifteenth key is the last one kept";
  EXPECT_EQ(read[15], 'z') << "then the terminal's keys";
}

TEST_F(ScreenServicesTest, DiscardEmptiesTypeAheadAndTerminal) {
  // x and y are already waiting at the terminal, while z comes only later; the discard has to drop
  // those two as well as the stuffed abc.
  console.TypedAhead({'x', 'y'}).Keys({'z'});
  dos.StuffKeys("abc");
  dos.DiscardKeys();
  EXPECT_EQ(dos.ReadKeyNoWait(), 'z') << "keys typed later are not discarded";
}

TEST_F(ScreenServicesTest, PollingBetweenRecordsNeverWaitsButIdlePollingDoes) {
  console.SetIdleLimit(1000);
  const SteadyTime start = console.Time().Now();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(dos.PollKey(), 0);
  EXPECT_EQ(console.Time().Now(), start) << "a job's key check between records costs no wait";
  dos.StuffKeys("k");
  EXPECT_EQ(dos.PollKey(), 'k') << "the type-ahead first";
  dos.ReadKeyNoWait();
  dos.ReadKeyNoWait();
  EXPECT_GE(console.Time().Now() - start, Millis(100)) << "the second empty idle poll in a row waits";
}

TEST_F(ScreenServicesTest, InsertToggleFlipsOnEveryIns) {
  console.Keys({key::kIns, 'a', key::kIns});
  EXPECT_FALSE(dos.InsertToggle());
  // The toggle changes when Ins is read, not when it is queued, and the a between the two leaves
  // it alone.
  dos.ReadKeyNoWait();
  EXPECT_TRUE(dos.InsertToggle());
  dos.ReadKeyNoWait();
  dos.ReadKeyNoWait();
  EXPECT_FALSE(dos.InsertToggle());
}

TEST_F(ScreenServicesTest, TonesPlayTheirNotesAndOutOfRangeOnlyWaitsOneTick) {
  struct Case {
    int n;
    bool logged;
    int ticks;  // the leading tick plus the notes
  };
  for (const Case& c : {Case{0, false, 1}, Case{11, false, 1}, Case{2, true, 6}, Case{5, true, 6},
                        Case{7, true, 11}, Case{9, true, 7}}) {
    console.ClearTones();
    const std::int64_t before = dos.Ticks();
    dos.PlayTone(c.n);
    const std::int64_t waited = dos.Ticks() - before;
    EXPECT_NEAR(static_cast<double>(waited), c.ticks, 1.0) << "tone " << c.n;
    EXPECT_EQ(console.Tones().empty(), !c.logged) << "tone " << c.n;
  }
}

TEST_F(ScreenServicesTest, WaitTicksFollowsTheTimerRate) {
  const SteadyTime before = console.Time().Now();
  dos.WaitTicks(182);
  const double seconds = std::chrono::duration<double>(console.Time().Now() - before).count();
  // 182 ticks at 18.2065 a second come to about 9.996 seconds.
  EXPECT_NEAR(seconds, 182 / 18.2065, 0.01);
  dos.WaitTicks(-3);
  dos.WaitTicks(0);
}

TEST_F(ScreenServicesTest, IdlePollingWaitsInsteadOfSpinning) {
  const SteadyTime before = console.Time().Now();
  EXPECT_EQ(dos.ReadKeyNoWait(), 0);
  EXPECT_EQ(console.Time().Now(), before) << "a first empty poll returns at once";
  EXPECT_EQ(dos.ReadKeyNoWait(), 0);
  EXPECT_GT(console.Time().Now(), before) << "the next one waits for a key";
}

TEST_F(ScreenServicesTest, IdleWaitEndsWhenTheSecondOfTheClockTurns) {
  struct Case {
    Millis intoSecond;  // where in the second of the time of day the wait starts
    Millis waited;
  };
  // The wait is the shorter of 100 ms and the time left in the second: from 850 ms it runs the
  // full 100, from 950 ms only the 50 up to the turn.
  for (const Case& c : {Case{Millis{0}, Millis{100}}, Case{Millis{850}, Millis{100}},
                        Case{Millis{950}, Millis{50}}, Case{Millis{999}, Millis{1}}}) {
    FakeClock& clock = console.Time();
    clock.SleepUntil(clock.NextSecond());  // at a whole second
    clock.Advance(c.intoSecond);
    const int secondBefore = clock.TimeOfDay().tm_sec;
    // A new Dos has no empty poll behind it, so its first one returns at once and the second is
    // the wait being measured.
    Dos fresh(console, drives);
    EXPECT_EQ(fresh.ReadKeyNoWait(), 0);
    const SteadyTime start = clock.Now();
    EXPECT_EQ(fresh.ReadKeyNoWait(), 0);
    EXPECT_EQ(clock.Now() - start, c.waited) << "from " << c.intoSecond.count() << " ms";
    if (c.intoSecond + c.waited >= Millis{1000}) {
      EXPECT_EQ(clock.TimeOfDay().tm_sec, (secondBefore + 1) % 60) << "the new second shows";
    }
  }
}

}  // namespace
}  // namespace lumora
