// The programs on a board written by mkboard: lmrasm's user editor opens on
// the sysop and finds a generated user by name, and lmcfg's F2 on a list
// field shows the generated bulletins, so the generated files are ones the
// real programs accept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/board_fixture.h"
#include "tests/support/tmux_session.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

using testing::TmuxSession;

TEST(GeneratedBoardEndToEndTest, LmrasmsUserEditorShowsAGeneratedUser) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string bin = LUMORA_BIN_DIR;
  if (!std::filesystem::exists(bin + "/lmrasm") || !std::filesystem::exists(bin + "/mkboard")) {
    GTEST_SKIP() << "lmrasm or mkboard is not built";
  }
  testing::TempDir root;
  const std::string command = "'" + bin + "/mkboard' '" + root.Path().string() +
                              "/board' --users 250 --conferences 45 --seed 7 > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::filesystem::path board = root.Path() / "board";

  BoardShape shape;
  shape.users = 250;
  shape.conferences = 45;
  shape.seed = 7;
  const std::string name = BoardUserName(shape, 123);
  TmuxSession session("'" + bin + "/lmrasm'", (board / "BBS").string(),
                      {"LUMORA_DRIVES=C=" + board.string(), "LUMORA_QUIET=1"});
  ASSERT_TRUE(session.WaitForText("[1] Edit Users")) << session.CaptureText();
  session.SendText("1");
  // Item 1 looks up SYSOP, record 1 of the generated board.
  ASSERT_TRUE(session.WaitForText("Number 1 of 250")) << session.CaptureText();
  EXPECT_NE(session.CaptureText().find("Name        : SYSOP"), std::string::npos) << session.CaptureText();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Enter Name or Partial Name")) << session.CaptureText();
  session.SendText(name);
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Number 123 of 250")) << session.CaptureText();
  EXPECT_NE(session.CaptureText().find("Name        : " + name), std::string::npos) << session.CaptureText();
  // The registration map lists the 45 conferences.
  session.SendKeys({"M-m"});
  ASSERT_TRUE(session.WaitForText(BoardConferenceName(1))) << session.CaptureText();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Number 123 of 250")) << session.CaptureText();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Enter Name or Partial Name")) << session.CaptureText();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("[8] Exit Sysop Utility Program")) << session.CaptureText();
  session.SendText("8");
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);
}

TEST(GeneratedBoardEndToEndTest, LmcfgsBulletinEditorShowsTheGeneratedBulletins) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const std::string bin = LUMORA_BIN_DIR;
  if (!std::filesystem::exists(bin + "/lmcfg")) GTEST_SKIP() << "lmcfg is not built";
  testing::TempDir root;
  const MadeBoard board = MakeBoard(root.Path(), BoardShape{});
  ASSERT_TRUE(board.ok) << board.error;

  TmuxSession session("'" + bin + "/lmcfg'", board.homeDir.string(),
                      {"LUMORA_DRIVES=" + board.drives, "LUMORA_QUIET=1"});
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  session.SendText("a");
  ASSERT_TRUE(session.WaitForText("Conference # to Edit [0-5]")) << session.CaptureText();
  session.SendText("0");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Editing Conference Configuration #  0")) << session.CaptureText();
  EXPECT_NE(session.CaptureText().find(BoardConferenceName(0)), std::string::npos);
  // From the name through the message path, the levels, the upload fields
  // and the bulletin menu to the bulletin list field.
  for (int field = 0; field < 12; ++field) session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("F2 to Edit BLT List File")) << session.CaptureText();
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForText("Bulletin List (BLT.LST) Editor")) << session.CaptureText();
  ASSERT_TRUE(session.WaitForText("C:\\BBS\\CONF0\\BLT2")) << session.CaptureText();
}

}  // namespace
}  // namespace lumora
