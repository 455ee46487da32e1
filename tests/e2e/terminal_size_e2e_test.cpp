// Both programs on terminals of other sizes than 80x25 (tmux): at 80x24
// every row that holds something is shown, a larger terminal has the
// screen in its middle, and a terminal too small says how to leave. And
// without a UTF-8 locale the box lines come through the terminal's line
// drawing set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/lmcfg_e2e_fixture.h"

namespace lumora {
namespace {

using testing::TmuxSession;

class TerminalSizeEndToEndTest : public testing::LmcfgEndToEndFixture {
 protected:
  static std::string LmrasmCommand() { return "'" + std::string(LUMORA_BIN_DIR) + "/lmrasm'"; }

  // The row of the screen that holds `text`, -1 when none does.
  static int RowOf(const std::vector<std::string>& rows, const std::string& text) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(TerminalSizeEndToEndTest, LmcfgAtEightyByTwentyFourShowsEveryLine) {
  TmuxSession session(Command(), NodeDir(), Environment());
  session.Resize(80, 24);
  ASSERT_TRUE(session.WaitForText("[H] ")) << session.CaptureText();
  std::vector<std::string> rows = session.Capture();
  for (const char* text : {"Lumora Configuration & Setup Utility", "[A] Conference Information",
                           "[H] ", "ESC exits program", "Lumora sysop tools"}) {
    EXPECT_GE(RowOf(rows, text), 0) << text << "\n" << session.CaptureText();
  }
  session.SendText("b");
  ASSERT_TRUE(session.WaitForText("F1 = help!")) << session.CaptureText();
  rows = session.Capture();
  for (const char* text : {"General Information #1", "Name of Your BBS", "Sysop Page Stop Time",
                           "F1 = help!", "num:"}) {
    EXPECT_GE(RowOf(rows, text), 0) << text << "\n" << session.CaptureText();
  }
  EXPECT_LE(rows.size(), 24u);
  // The cursor's field is on the screen: typing there shows.
  session.SendText("X");
  EXPECT_TRUE(session.WaitForText("Name of Your BBS                : X")) << session.CaptureText();
}

TEST_F(TerminalSizeEndToEndTest, LmrasmAtEightyByTwentyFourAndCentredWhenLarger) {
  const std::string made = std::string(LUMORA_BIN_DIR) + "/mkboard '" + board.Path().string() +
                           "' --users 30 --conferences 2 --seed 1 >/dev/null";
  ASSERT_EQ(std::system(made.c_str()), 0);
  TmuxSession session(LmrasmCommand(), (board.Path() / "BBS").string(), Environment());
  session.Resize(80, 24);
  ASSERT_TRUE(session.WaitForText("[8] Exit Sysop Utility Program")) << session.CaptureText();
  std::vector<std::string> rows = session.Capture();
  EXPECT_GE(RowOf(rows, "Sysop Maintenance Utility"), 0) << session.CaptureText();
  EXPECT_GE(RowOf(rows, "[1] Edit Users"), 0) << session.CaptureText();

  session.Resize(100, 31);
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return screen.find("          \xe2\x95\x92") != std::string::npos;  // ╒ at column 11
  })) << session.CaptureText();
  rows = session.Capture();
  const int menu = RowOf(rows, "[1] Edit Users");
  ASSERT_GE(menu, 0);
  // Ten columns in: ten blanks, then the frame's side.
  EXPECT_EQ(rows[static_cast<std::size_t>(menu)].substr(0, 13), "          \xe2\x94\x82")
      << session.CaptureText();
  EXPECT_EQ(RowOf(rows, "Sysop Maintenance Utility"), 3) << session.CaptureText();
}

TEST_F(TerminalSizeEndToEndTest, TooSmallSaysHowToLeaveAndCtrlCLeavesWithoutWriting) {
  TmuxSession session(Command(), NodeDir(), Environment());
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  session.Resize(70, 20);
  ASSERT_TRUE(session.WaitForText("press Ctrl-C to leave")) << session.CaptureText();
  session.SendText("q");
  session.SendKeys({"C-c"});
  ASSERT_TRUE(session.WaitForExit()) << session.CaptureText();
  EXPECT_NE(session.ExitStatus(), 0);
  EXPECT_FALSE(session.InAlternateScreen());
  EXPECT_FALSE(std::filesystem::exists(board.Path() / "NODE1" / "srconfig"));
}

// LANG=C: the frame is drawn with the terminal's line-drawing characters
// (tmux shows them by their VT100 letters: l, q, k, x), no UTF-8 is sent.
TEST_F(TerminalSizeEndToEndTest, WithoutAUtf8LocaleTheLinesAreTheTerminalsOwn) {
  auto environment = Environment();
  environment.insert(environment.end(), {"LANG=C", "LC_ALL=C"});
  TmuxSession session(Command(), NodeDir(), environment);
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  const std::vector<std::string> rows = session.Capture();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_NE(rows[1].find("lqqqqqqqq"), std::string::npos) << session.CaptureText();
  EXPECT_NE(rows[2].find("x               Lumora Configuration"), std::string::npos) << session.CaptureText();
  for (const std::string& row : rows) {
    for (char c : row) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << row;
  }
}

}  // namespace
}  // namespace lumora
