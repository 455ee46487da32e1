// lmrasm on a real terminal (tmux, 80x25): it starts from its home
// directory, shows its menu, and leaves with item 8, giving the terminal back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/board_fixture.h"
#include "tests/support/tmux_session.h"

namespace lumora {
namespace {

using testing::TmuxSession;

// Builds a minimal board by hand, starts lmrasm with its home directory as an argument, runs the
// indexing once and leaves by the menu.
TEST(LmrasmEndToEndTest, StartsShowsItsMenuAndLeaves) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string program = std::string(LUMORA_BIN_DIR) + "/lmrasm";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "lmrasm is not built";
  testing::TempDir board;
  std::string config;
  // Writes 143 lines, the length lmcfg saves. All are "0" except 3, 135 and 138, which point into
  // DATA, where the files below are created.
  for (int line = 1; line <= 143; ++line) {
    config += (line == 3 ? "C:\\DATA" : line == 135 ? "C:\\DATA\\" : line == 138 ? "C:\\DATA\\COSYSOP" : "0");
    config += "\r\n";
  }
  board.WriteFile("BBS/srconfig", config);
  board.WriteFile("DATA/users", std::string(400, ' '));
  board.WriteFile("DATA/COSYSOP", "");

  // The session starts in the board's root, not in BBS, so srconfig has to be found through the
  // argument. The single quotes keep the shell from touching its backslashes.
  TmuxSession session("'" + program + "' 'C:\\BBS\\'", board.Path().string(),
                      {"LUMORA_DRIVES=C=" + board.Path().string(), "LUMORA_QUIET=1"});
  ASSERT_TRUE(session.WaitForText("[8] Exit Sysop Utility Program")) << session.CaptureText();
  EXPECT_NE(session.CaptureText().find("Lumora v4.11 Sysop Maintenance Utility"), std::string::npos);
  session.SendKeys({"Down", "Down"});
  session.SendText("2");
  // Indexing must have finished before Enter is sent, as that key closes its message and brings
  // back the menu.
  ASSERT_TRUE(session.WaitForText("Indexing Completed!")) << session.CaptureText();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("[1] Edit Users")) << session.CaptureText();
  session.SendText("8");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_FALSE(session.InAlternateScreen()) << "the terminal is given back";
  // The test never wrote this file, so its presence shows that the indexing reached DATA, the host
  // side of C:\DATA.
  EXPECT_TRUE(board.Exists("DATA/pcbndx.Z"));
}

}  // namespace
}  // namespace lumora
