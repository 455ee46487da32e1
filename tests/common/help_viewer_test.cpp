// The help viewer: one- and two-page topics, the page prompts, the window's
// colours, faulty topics, and the screen and cursor given back afterwards.
#include "common/help_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/support/board_fixture.h"
#include "tests/support/golden_screen.h"

namespace lumora {
namespace {

using testing::BoardTest;
using testing::ColourLegend;
using testing::ShowsGolden;

// Help files of our own making: every topic is its lines, heading first.
struct HelpSource {
  // Topics are numbered from 1 in this order, so topics[0] is what Show(1) displays.
  std::vector<std::vector<std::string>> topics;

  // Each index entry has three bytes: the number of the topic's first text record, counted from 1
  // and low byte first, then its number of records. Topics of 3 and 14 lines give 1, 0, 3 and 4,
  // 0, 14. A topic may therefore have at most 255 lines.
  void Write(const testing::TempDir& dir) const {
    std::string text;
    std::string index;
    int next = 1;
    for (const auto& lines : topics) {
      index.push_back(static_cast<char>(next & 0xff));
      index.push_back(static_cast<char>(next >> 8));
      index.push_back(static_cast<char>(lines.size()));
      for (const std::string& line : lines) {
        std::string record = line;
        // Records have a fixed length, so a line's number alone gives its place in the text file.
        // Short lines are filled with blanks and longer ones would be cut.
        record.resize(kHelpTextRecordLength, ' ');
        text += record;
        ++next;
      }
    }
    dir.WriteFile("HELP/LMCFG.NDX", index);
    dir.WriteFile("HELP/LMCFG.HLP", text);
  }
};

// A topic of a heading and n body lines "line 1" ... "line n".
std::vector<std::string> TopicOf(const std::string& heading, int bodyLines) {
  // The heading takes a record too, so 13 body lines make a topic of 14 records.
  std::vector<std::string> lines{heading};
  for (int i = 1; i <= bodyLines; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// A test writes and opens the help files, queues keys and checks on the console, and only then
// calls Show. ShowHelp works through that script, running each check between the keys around it,
// so the script has to end with something that closes the window.
class HelpViewerTest : public BoardTest {
 protected:
  void OpenHelp(const HelpSource& source) {
    source.Write(root);
    files.Open(dos, "C:\\HELP\\lmcfg.ndx", "C:\\HELP\\lmcfg.hlp");
  }
  void Show(int topic, bool monochrome = false) {
    HelpWindowStyle style;
    style.monochrome = monochrome;
    ShowHelp(dos, files, topic, style);
    EXPECT_TRUE(console.ScriptDone()) << "the viewer returned before reading every key";
  }
  // The body line shown on a row (column 10, trimmed).
  std::string BodyAt(int row) const { return TrimRight(console.Text(row, 10, 60)); }
  // The page is the one the prompt offers, not the one on display: page 1 shows the prompt for
  // page 2. The width of 42 fits a page number of one digit.
  bool PromptShown(int page) const {
    return console.Text(19, 20, 42) ==
           "Press ENTER for Page " + std::to_string(page) + " of Help (ESC Exits)";
  }

  HelpFiles files;
};

TEST_F(HelpViewerTest, FourteenRecordsAreOnePageThatOnlyEscCloses) {
  HelpSource source;
  // Heading and 13 lines are the most that fit on one page. Using the second topic also proves
  // that its start is taken from the index.
  source.topics = {TopicOf("First topic", 2), TopicOf("Board Name", 13)};
  OpenHelp(source);
  console.Then([&] {
        // The heading of 10 letters starts at column 35; the blank drawn before it makes the text
        // begin at 34.
        EXPECT_EQ(console.Text(6, 34, 12), " Board Name ") << "centred: column (80 - 10) \\ 2";
        EXPECT_EQ(BodyAt(8), "line 1");
        EXPECT_EQ(BodyAt(20), "line 13");
        EXPECT_EQ(BodyAt(21), "");
        EXPECT_FALSE(PromptShown(2));
      })
      .Keys({key::kEnter, 'x', key::kDown, key::kF1})
      .Then([&] {
        EXPECT_EQ(BodyAt(8), "line 1") << "keys other than Esc change nothing";
        EXPECT_EQ(console.Text(4, 30, 20), " Configuration Help ");
      })
      .Key(key::kEscape);
  Show(2);
}

TEST_F(HelpViewerTest, FifteenRecordsAreTwoPagesWithTenLinesOnTheFirst) {
  HelpSource source;
  source.topics = {TopicOf("Long topic", 14)};
  OpenHelp(source);
  console
      .Then([&] {
        EXPECT_EQ(BodyAt(8), "line 1");
        EXPECT_EQ(BodyAt(17), "line 10");
        EXPECT_EQ(BodyAt(18), "");
        EXPECT_TRUE(PromptShown(2));
      })
      .Keys({key::kDown, key::kPgDn, key::kRight})
      .Then([&] { EXPECT_EQ(BodyAt(8), "line 1") << "arrow keys do not turn the page"; })
      .Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(console.Text(6, 34, 12), " Long topic ");
        EXPECT_EQ(BodyAt(8), "line 11");
        EXPECT_EQ(BodyAt(11), "line 14");
        EXPECT_EQ(BodyAt(12), "") << "page 1 was blanked before page 2";
        EXPECT_TRUE(PromptShown(1));
      })
      .Key('z')
      .Then([&] {
        // Enter is not the only key that turns the page: a letter does as well, and from page 2 it
        // leads back to page 1.
        EXPECT_EQ(BodyAt(8), "line 1");
        EXPECT_EQ(BodyAt(17), "line 10");
        EXPECT_TRUE(PromptShown(2));
      })
      .Key(key::kEscape);  // closes at once from a page prompt
  Show(1);
}

// The mouse: the wheel or a click on the page prompt turns the page, a
// click on the footer closes the help; clicks elsewhere do nothing.
TEST_F(HelpViewerTest, TheMouseTurnsPagesAndCloses) {
  using key::Mouse;
  using key::MouseEvent;
  HelpSource source;
  source.topics = {TopicOf("Long topic", 14)};
  OpenHelp(source);
  // Mouse events give the row first, then the column. Row 19, column 25 lies inside the prompt,
  // which starts at column 20, and row 22, column 35 lies inside the footer.
  console.Key(Mouse(MouseEvent::kClick, 10, 30))  // the body: nothing
      .Then([&] { EXPECT_EQ(BodyAt(8), "line 1"); })
      .Key(Mouse(MouseEvent::kWheelDown, 10, 30))
      .Then([&] { EXPECT_EQ(BodyAt(8), "line 11"); })
      .Key(Mouse(MouseEvent::kClick, 19, 25))  // the prompt
      .Then([&] { EXPECT_EQ(BodyAt(8), "line 1"); })
      .Key(Mouse(MouseEvent::kClick, 22, 35));  // "ESC to Quit Help"
  Show(1);
  EXPECT_TRUE(console.ScriptDone());
}

TEST_F(HelpViewerTest, EscOnTheSecondPagePromptClosesAtOnce) {
  HelpSource source;
  // Twenty body lines fill both pages to their tenth row.
  source.topics = {TopicOf("Long topic", 20)};
  OpenHelp(source);
  console.Key(key::kEnter)
      .Then([&] {
        EXPECT_EQ(BodyAt(8), "line 11");
        EXPECT_EQ(BodyAt(17), "line 20");
      })
      .Key(key::kEscape);
  Show(1);
}

TEST_F(HelpViewerTest, ScreenCursorAndVisibilityComeBackExactly) {
  HelpSource source;
  source.topics = {TopicOf("Long topic", 14)};
  OpenHelp(source);
  // Neighbouring cells get different characters and attributes, so a restore that is shifted or
  // misses a part shows up. The largest attribute is 25 * 3 + 80 = 155, which still fits a byte.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      console.Screen().Set(row, col, Cell{static_cast<std::uint8_t>('A' + (row + col) % 26),
                                          static_cast<std::uint8_t>(row * 3 + col)});
  // This has to be a copy, since the viewer draws on the console's own screen.
  const CellScreen before = console.Screen();
  CursorState cursor{7, 33, true, 0, 7};
  dos.SetCursor(cursor);

  console.Then([&] { EXPECT_FALSE(dos.GetCursor().visible) << "hidden while help is shown"; })
      .Keys({key::kEnter, key::kEscape});
  Show(1);

  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(console.Screen().At(row, col), before.At(row, col)) << row << "," << col;
  EXPECT_EQ(dos.GetCursor(), cursor);

  // A cursor hidden before the help is visible afterwards.
  cursor.visible = false;
  dos.SetCursor(cursor);
  console.Key(key::kEscape);
  Show(1);
  EXPECT_TRUE(dos.GetCursor().visible);
  EXPECT_EQ(dos.CursorRow(), 7);
  EXPECT_EQ(dos.CursorCol(), 33);
}

TEST_F(HelpViewerTest, WindowColoursForColourAndMonochrome) {
  struct Case {
    bool monochrome;
    std::uint8_t frame, inside, title, brackets, footer, heading;
  };
  // The brackets keep 0x3e in both modes. In monochrome, frame, inside and footer share 0x0f, so
  // only the colour row can tell those areas apart.
  const Case cases[] = {
      {false, 0x1e, 0x31, 0x79, 0x3e, 0x4f, 0x4e},
      {true, 0x0f, 0x0f, 0x07, 0x3e, 0x0f, 0x07},
  };
  HelpSource source;
  source.topics = {TopicOf("Title", 3)};
  OpenHelp(source);
  for (const Case& c : cases) {
    console.Then([&] {
             // f frame, i inside and the text lines, t title, b its
             // brackets, q the footer, h the heading, 0 black outside.
             const ColourLegend legend = {{'f', c.frame},   {'i', c.inside},
                                          {'t', c.title},   {'b', c.brackets},
                                          {'q', c.footer},  {'h', c.heading},
                                          {'0', 0x00}};
             EXPECT_TRUE(ShowsGolden(console, legend, {
                 {1, 1, "", "0"},
                 {4, 5, "\xc9", "f"},
                 {4, 29, "\xb5 Configuration Help \xc6",
                         "bt                   b"},
                 {6, 37, "", "h"},
                 {8, 10, "", "i"},
                 {12, 40, "", "i"},
                 {13, 74, "", "f"},
                 {22, 30, "\xb5 ESC to Quit Help \xc6", "q"},
                 {22, 74, "\xbc"},
             }));
           })
        .Key(key::kEscape);
    Show(1, c.monochrome);
  }
}

TEST_F(HelpViewerTest, TheTitleIsTheCallersAndTheRightBracketFollowsIt) {
  HelpSource source;
  source.topics = {TopicOf("Title", 1)};
  OpenHelp(source);
  // The title has 18 characters from column 30 on, which puts the right bracket at column 48. The
  // default title of 20 characters has it at column 50.
  console.Then([&] { EXPECT_EQ(console.Text(4, 29, 20), "\xb5 User File Editor \xc6"); })
      .Key(key::kEscape);
  HelpWindowStyle style;
  style.title = " User File Editor ";
  ShowHelp(dos, files, 1, style);
}

TEST_F(HelpViewerTest, TheOnePageWindowHasNoPagePromptsAndKeepsToTheBox) {
  HelpSource source;
  // Only 14 of the 20 body lines fit between row 8 and the frame on row 22; the last six are
  // dropped, not moved to a second page.
  source.topics = {TopicOf("Long topic", 20)};
  OpenHelp(source);
  console
      .Then([&] {
        EXPECT_EQ(BodyAt(8), "line 1");
        EXPECT_EQ(BodyAt(17), "line 10");
        EXPECT_EQ(BodyAt(21), "line 14") << "the last row inside the box";
        EXPECT_EQ(console.Text(22, 30, 20), "\xb5 ESC to Quit Help \xc6")
            << "no line is drawn over the frame";
        EXPECT_EQ(TrimRight(console.Text(23, 1, 80)), "");
        // Row 19 holds the prompt in the paged window and is an ordinary text row here.
        EXPECT_EQ(BodyAt(19), "line 12");
        EXPECT_FALSE(PromptShown(2));
      })
      .Keys({key::kEnter, 'x'})
      .Then([&] { EXPECT_EQ(BodyAt(8), "line 1") << "no second page"; })
      .Key(key::kEscape);
  HelpWindowStyle style;
  style.title = " User File Editor ";
  style.onePage = true;
  ShowHelp(dos, files, 1, style);
  EXPECT_TRUE(console.ScriptDone());
}

TEST_F(HelpViewerTest, FaultyTopicsShowTheEmptyWindow) {
  HelpSource source;
  source.topics = {TopicOf("Only topic", 3)};
  source.Write(root);
  // Topic 2 points at line 0.
  std::string index = root.ReadFile("HELP/LMCFG.NDX");
  // The added entry claims five lines from record 0, although records count from 1. The explicit
  // length of 3 is needed because the text would otherwise end at its first zero byte.
  index += std::string("\x00\x00\x05", 3);
  root.WriteFile("HELP/LMCFG.NDX", index);
  files.Open(dos, "C:\\HELP\\lmcfg.ndx", "C:\\HELP\\lmcfg.hlp");

  // Topics 0 and -4 lie before the first entry, 2 is the faulty one, and 3 and 999 lie past the
  // end of the index. The lambda may capture the loop variable by reference because Show runs it
  // within the same pass.
  for (int topic : {0, 2, 3, 999, -4}) {
    console.Then([&] {
             EXPECT_EQ(TrimRight(console.Text(6, 6, 68)), "") << "topic " << topic;
             EXPECT_EQ(TrimRight(console.Text(8, 6, 68)), "") << "topic " << topic;
             EXPECT_EQ(console.Text(4, 30, 20), " Configuration Help ");
           })
        .Key(key::kEscape);
    Show(topic);
  }
}

TEST_F(HelpViewerTest, MissingHelpFilesGiveNothingToShow) {
  files.Open(dos, "C:\\NOWHERE\\lmcfg.ndx", "C:\\NOWHERE\\lmcfg.hlp");
  EXPECT_FALSE(files.IndexOpen());
  EXPECT_FALSE(files.TextOpen());
  EXPECT_FALSE(root.Exists("NOWHERE")) << "opening help files creates nothing";
  // The window opens even without help files and waits for Esc, so the script still needs that
  // key.
  console.Then([&] { EXPECT_EQ(TrimRight(console.Text(6, 6, 68)), ""); }).Key(key::kEscape);
  Show(1);
}

TEST_F(HelpViewerTest, TopicWithLinesBeyondTheTextFileShowsBlanks) {
  HelpSource source;
  source.topics = {TopicOf("Cut short", 4)};
  source.Write(root);
  std::string text = root.ReadFile("HELP/LMCFG.HLP");
  // The index still promises five records, but the text now ends inside the third. The part that
  // is there is shown, and the lines past the end come out blank.
  text.resize(2 * kHelpTextRecordLength + 6);  // heading, line 1 and "line 2" cut to 6 bytes
  root.WriteFile("HELP/LMCFG.HLP", text);
  files.Open(dos, "C:\\HELP\\lmcfg.ndx", "C:\\HELP\\lmcfg.hlp");
  console.Then([&] {
           EXPECT_EQ(BodyAt(8), "line 1");
           EXPECT_EQ(BodyAt(9), "line 2");
           EXPECT_EQ(BodyAt(10), "");
         })
      .Key(key::kEscape);
  Show(1);
}

}  // namespace
}  // namespace lumora
