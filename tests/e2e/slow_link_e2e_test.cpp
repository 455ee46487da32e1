// lmcfg on a terminal whose keys arrive as over a slow link (tmux, 80x25):
// a cursor key's ESC comes first and the rest of its bytes up to 200 ms
// later, and the sysop presses Ctrl-C at the quit questions. Nothing of it
// may answer a question or write the configuration.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "tests/support/lmcfg_e2e_fixture.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::TmuxSession;

class SlowLinkEndToEndTest : public testing::LmcfgEndToEndFixture {
 protected:
  // Every file of the node directory with its size and change time.
  std::map<std::string, std::string> NodeFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(NodeDir())) {
      struct stat st{};
      stat(entry.path().c_str(), &st);
      files[entry.path().filename().string()] =
          std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
          std::to_string(st.st_mtim.tv_nsec);
    }
    return files;
  }

  // The menu is on the screen and no question is asked.
  static bool AtTheMenu(const std::string& screen) {
    return screen.find("[A] Conference Information") != std::string::npos &&
           screen.find("Quit?") == std::string::npos;
  }

  // Sends a Down key's ESC, then the rest `gap` later.
  static void SplitDown(TmuxSession& session, std::chrono::milliseconds gap) {
    session.SendBytes("\x1b");
    std::this_thread::sleep_for(gap);
    session.SendBytes("[B");
  }

  // Leaves without saving: the save question answered N.
  static void LeaveWithoutSaving(TmuxSession& session) { QuitAndSave(session, false, "n"); }
};

TEST_F(SlowLinkEndToEndTest, SplitCursorKeysAndCtrlCAtTheQuestionsWriteNothing) {
  {
    // A configuration to keep.
    TmuxSession session(Command(), NodeDir(), Environment());
    ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
    QuitAndSave(session);
  }
  const auto before = NodeFiles();
  ASSERT_EQ(before.count("srconfig"), 1u);

  TmuxSession session(Command(), NodeDir(), Environment());
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  for (const auto gap : {50ms, 120ms, 200ms}) {
    SplitDown(session, gap);
    // A quit question opened by the ESC would show by now.
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(AtTheMenu(session.CaptureText()))
        << "gap " << gap.count() << " ms\n" << session.CaptureText();
  }

  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Quit? (Y/N) :")) << session.CaptureText();
  session.SendKeys({"C-c"});
  ASSERT_TRUE(session.WaitFor(AtTheMenu)) << "Ctrl-C at Quit?\n" << session.CaptureText();

  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Quit? (Y/N) :")) << session.CaptureText();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Save configuration?")) << session.CaptureText();
  session.SendKeys({"C-c"});
  ASSERT_TRUE(session.WaitFor(AtTheMenu)) << "Ctrl-C at Save?\n" << session.CaptureText();

  LeaveWithoutSaving(session);
  EXPECT_EQ(NodeFiles(), before) << "the configuration is untouched";
}

// With a short escape wait (ESCDELAY) the ESC of a split key is the Esc key
// and opens the quit question; the late rest of the key answers nothing.
TEST_F(SlowLinkEndToEndTest, TheLateRestOfAKeyNeverAnswersTheQuitQuestion) {
  auto environment = Environment();
  environment.push_back("ESCDELAY=20");
  TmuxSession session(Command(), NodeDir(), environment);
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  SplitDown(session, 150ms);
  ASSERT_TRUE(session.WaitForText("Quit? (Y/N) :")) << session.CaptureText();
  std::this_thread::sleep_for(400ms);
  const std::string screen = session.CaptureText();
  EXPECT_EQ(screen.find("Save configuration?"), std::string::npos) << screen;
  session.SendText("n");
  ASSERT_TRUE(session.WaitFor(AtTheMenu)) << session.CaptureText();
  LeaveWithoutSaving(session);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(NodeDir()) / "srconfig"));
}

}  // namespace
}  // namespace lumora
