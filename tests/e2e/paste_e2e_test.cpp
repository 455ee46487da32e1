// Pasting into lmcfg on a real terminal (tmux's bracketed paste): a paste
// is text for the field being edited, cut to it, and nothing anywhere else.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/lmcfg_e2e_fixture.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;
using testing::TmuxSession;

class PasteEndToEndTest : public testing::LmcfgEndToEndFixture {};

TEST_F(PasteEndToEndTest, APasteOpensNothingAndFillsOnlyTheField) {
  TmuxSession session(Command(), NodeDir(), Environment());
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  // On the menu: neither the letter nor the Enter of the text does anything.
  session.Paste("[A] Conference\r\nb\r");
  std::this_thread::sleep_for(500ms);
  std::string screen = session.CaptureText();
  EXPECT_NE(screen.find("[A] Conference Information"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Name of Your BBS"), std::string::npos) << screen;

  session.SendText("b");
  ASSERT_TRUE(session.WaitForText("Name of Your BBS")) << session.CaptureText();
  session.SendKeys({"M-c"});  // clears the board name field
  session.Paste("Night Owl BBS\r\n\x1b[B and a tail far too long for the field of the board name");
  ASSERT_TRUE(session.WaitForText("Night Owl BBS")) << session.CaptureText();
  // Still in the field (no Enter came with the paste), the text cut to its
  // 40 columns with the cursor on the last: a key typed now replaces that.
  session.SendText("!");
  EXPECT_TRUE(session.WaitForText(": Night Owl BBS[B and a tail far too long!  ")) << session.CaptureText();
}

}  // namespace
}  // namespace lumora
