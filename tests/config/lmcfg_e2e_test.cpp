// lmcfg on a real terminal (tmux, 80x25): the menu comes up, a screen and
// its help open and close, and the save writes SRCONFIG and gives the
// terminal back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/board_fixture.h"
#include "tests/support/tmux_session.h"

namespace lumora {
namespace {

using testing::TempDir;
using testing::TmuxSession;

// Starts the built program in a tmux session and judges it by the screen text, the exit status and
// the file it leaves behind. SetUp skips the test when tmux or the binary is absent, and otherwise
// makes NODE1 in a temporary directory that LUMORA_DRIVES maps to drive C:. The program runs in
// its own process, so a key goes out only after the text that shows the previous step has
// finished.
class LmcfgEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    if (!std::filesystem::exists(Program())) GTEST_SKIP() << "lmcfg is not built";
    std::filesystem::create_directories(board.Path() / "NODE1");
  }
  static std::string Program() { return std::string(LUMORA_BIN_DIR) + "/lmcfg"; }
  std::string NodeDir() const { return (board.Path() / "NODE1").string(); }

  TempDir board;
};

TEST_F(LmcfgEndToEndTest, MenuScreenHelpAndSave) {
  // The inner quotes keep a program path with blanks in one piece for the shell.
  TmuxSession session("'" + Program() + "'", NodeDir(),
                      {"LUMORA_DRIVES=C=" + board.Path().string(), "LUMORA_QUIET=1"});
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  EXPECT_TRUE(session.InAlternateScreen());

  session.SendText("b");
  ASSERT_TRUE(session.WaitForText("General Information #1")) << session.CaptureText();
  ASSERT_TRUE(session.WaitForText("Name of Your BBS")) << session.CaptureText();
  session.SendKeys({"F1"});
  ASSERT_TRUE(session.WaitForText("Configuration Help")) << session.CaptureText();
  session.SendKeys({"Escape"});
  // The text below the help may be visible already, so only the help's disappearance proves that
  // the next Escape reaches the screen and not the help.
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return screen.find("Configuration Help") == std::string::npos;
  })) << session.CaptureText();

  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("[H] SHIFTED Function Key Assignments"))
      << session.CaptureText();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Quit? (Y/N) :")) << session.CaptureText();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Save configuration?")) << session.CaptureText();
  session.SendText("y");
  ASSERT_TRUE(session.WaitForText("Press a Key to terminate LMCFG")) << session.CaptureText();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);

  std::ifstream in(board.Path() / "NODE1" / "srconfig", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string written = text.str();
  std::size_t lines = 0;
  // Steps past both characters of each pair, so only finished lines count; a last line without its
  // CR LF would leave the count one short.
  for (std::size_t pos = written.find("\r\n"); pos != std::string::npos;
       pos = written.find("\r\n", pos + 2))
    ++lines;
  EXPECT_EQ(lines, 143u);
  EXPECT_EQ(written.substr(0, written.find("\r\n")), "Another Superb Lumora Bulletin Board")
      << "the empty board name got its default on screen [B]";
}

TEST_F(LmcfgEndToEndTest, OutsideEveryDriveItRefusesBeforeTouchingTheScreen) {
  // The echo turns the exit status into screen text, and the sleep keeps the session open long
  // enough to read it.
  TmuxSession session("'" + Program() + "'; echo \"exit=$?\"; sleep 5", "/",
                      {"LUMORA_DRIVES=C=" + board.Path().string()});
  ASSERT_TRUE(session.WaitForText("exit=1")) << session.CaptureText();
  EXPECT_NE(session.CaptureText().find("LUMORA_DRIVES"), std::string::npos);
}

}  // namespace
}  // namespace lumora
