#pragma once
// A fresh board in a temporary drive C: with a node directory NODE1, for
// end-to-end tests that run the built lmcfg in tmux.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/tmux_session.h"

namespace lumora::testing {

class LmcfgEndToEndFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    if (!std::filesystem::exists(Program())) GTEST_SKIP() << "lmcfg is not built";
    std::filesystem::create_directories(board.Path() / "NODE1");
  }
  static std::string Program() { return std::string(LUMORA_BIN_DIR) + "/lmcfg"; }
  // The quoted program, as the start of a session's command line.
  static std::string Command() { return "'" + Program() + "'"; }
  std::string NodeDir() const { return (board.Path() / "NODE1").string(); }
  std::vector<std::string> Environment() const {
    return {"LUMORA_DRIVES=C=" + board.Path().string(), "LUMORA_QUIET=1"};
  }
  // A file below the board's root, by host path.
  std::string Read(const std::string& relative) const { return board.ReadFile(relative); }

  // Leaves the menu through the quit question and answers the save
  // question with `save` (Y saves, N leaves without writing); with
  // helpAtQuit the help is opened and closed at the quit question first.
  // The program must end with 0 and give the terminal back.
  static void QuitAndSave(TmuxSession& session, bool helpAtQuit = false, const char* save = "y") {
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("Quit? (Y/N) :")) << session.CaptureText();
    if (helpAtQuit) {
      session.SendKeys({"F1"});
      ASSERT_TRUE(session.WaitForText("Configuration Help")) << session.CaptureText();
      session.SendKeys({"Escape"});
      ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
        return screen.find("Configuration Help") == std::string::npos &&
               screen.find("Quit? (Y/N) :") != std::string::npos;
      })) << session.CaptureText();
    }
    session.SendText("y");
    ASSERT_TRUE(session.WaitForText("Save configuration?")) << session.CaptureText();
    session.SendText(save);
    ASSERT_TRUE(session.WaitForText("Press a Key to terminate LMCFG")) << session.CaptureText();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForExit());
    EXPECT_EQ(session.ExitStatus(), 0);
    EXPECT_FALSE(session.InAlternateScreen()) << "the terminal is given back";
  }

  TempDir board;
};

}  // namespace lumora::testing
