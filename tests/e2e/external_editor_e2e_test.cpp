// F2 on a display-file field of the real lmcfg in tmux: the sysop's editor
// gets the terminal and the file's host path, and lmcfg's screen comes back
// whole when it ends; F3 without a graphics editor names the fault on row 24.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/lmcfg_e2e_fixture.h"

namespace lumora {
namespace {

using testing::TmuxSession;

class ExternalEditorEndToEndTest : public testing::LmcfgEndToEndFixture {
 protected:
  void SetUp() override {
    LmcfgEndToEndFixture::SetUp();
    if (IsSkipped()) return;
    // Without srconfig the main directory is the start directory, NODE1.
    board.WriteFile("NODE1/LMRASM.CFG", "C:\\TOOLS\\FAKEED.EXE\r\n\r\n");
    board.WriteFile("TOOLS/fakeed",
                    "#!/bin/sh\n"
                    "printf '\\033[H\\033[2JFAKE EDITOR ON %s\\n' \"$1\"\n"
                    "read answer\n"
                    "printf '%s\\n' \"$@\" > '" + (board.Path() / "args.txt").string() + "'\n");
    std::filesystem::permissions(board.Path() / "TOOLS/fakeed", std::filesystem::perms::owner_all);
  }
};

TEST_F(ExternalEditorEndToEndTest, TheEditorRunsOnTheTerminalAndTheScreenComesBack) {
  TmuxSession session(Command(), NodeDir(), Environment());
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  session.SendText("f");
  ASSERT_TRUE(session.WaitForText("Loc/name of MAIN MENU File")) << session.CaptureText();
  session.SendKeys({"M-c"});
  session.SendText("C:\\MENUS\\MAIN");
  session.SendKeys({"F2"});
  const std::string host = (board.Path() / "MENUS" / "MAIN").string();
  ASSERT_TRUE(session.WaitForText("FAKE EDITOR ON " + host)) << session.CaptureText();
  EXPECT_FALSE(session.InAlternateScreen()) << "the editor has the terminal";
  session.SendKeys({"Enter"});

  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return screen.find("FAKE EDITOR") == std::string::npos &&
           screen.find("Loc/name of LOGOFF File") != std::string::npos &&
           screen.find("F3 to Edit Graphics File") != std::string::npos;
  })) << session.CaptureText();
  EXPECT_TRUE(session.InAlternateScreen());
  EXPECT_EQ(board.ReadFile("args.txt"), host + "\n");

  session.SendKeys({"F3"});
  ASSERT_TRUE(session.WaitForText("No graphics editor is defined")) << session.CaptureText();
  session.SendKeys({"Escape"});  // closes the message only
  ASSERT_TRUE(session.WaitForText("F3 to Edit Graphics File")) << session.CaptureText();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("[H] SHIFTED Function Key Assignments")) << session.CaptureText();
  QuitAndSave(session);
}

}  // namespace
}  // namespace lumora
