// lmcfg on a real terminal (tmux, 80x25): a conference is added on a fresh
// board and saved, and its files are where the board expects them; its
// bulletin list is edited with F2 from the conference screen.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/conference_record.h"
#include "tests/support/lmcfg_e2e_fixture.h"

namespace lumora {
namespace {

using testing::TmuxSession;

using ConferenceEndToEndTest = testing::LmcfgEndToEndFixture;

// Conference 0 of LMCONF.@@@ (after its 2-byte header).
ConferenceRecord FirstConference(const std::string& bytes) {
  std::array<std::uint8_t, kConferenceRecordLength> raw{};
  for (std::size_t i = 0; i < raw.size() && 2 + i < bytes.size(); ++i) {
    raw[i] = static_cast<std::uint8_t>(bytes[2 + i]);
  }
  return DecodeConference(raw);
}

// From the menu into [A], adds the first conference and types its name and
// message path; the cursor is left in the message path field.
void StartFirstConference(testing::TmuxSession& session) {
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  session.SendText("a");
  ASSERT_TRUE(session.WaitForText("Enter `A' to insert your first conference"))
      << session.CaptureText();
  session.SendText("a");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Editing Conference Configuration #  0"))
      << session.CaptureText();
  session.SendText("main board");
  session.SendKeys({"Enter"});
  session.SendText("c:\\msgs\\main\\mainmsg");
}

TEST_F(ConferenceEndToEndTest, AddedConferenceIsSavedWithItsMessageBaseAndDirectories) {
  {
    TmuxSession session(Command(), NodeDir(), Environment());
    ASSERT_NO_FATAL_FAILURE(StartFirstConference(session));
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("Conference # to Edit [0-0]")) << session.CaptureText();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();

    QuitAndSave(session);
  }

  const std::string conferences = Read("NODE1/LMCONF.@@@");
  ASSERT_EQ(conferences.size(), 502u);
  const ConferenceRecord record = FirstConference(conferences);
  EXPECT_EQ(record.ConfName, "MAIN BOARD");
  EXPECT_EQ(record.MsgBase, "C:\\MSGS\\MAIN\\MAINMSG");

  EXPECT_TRUE(std::filesystem::is_directory(board.Path() / "MSGS" / "MAIN"));
  EXPECT_EQ(Read("MSGS/MAIN/MAINMSG"), std::string(8, '\0') + std::string(120, ' '));
  EXPECT_EQ(Read("MSGS/MAIN/MAINMSG.NDX").size(), 4096u);
  // Read security 10, public 1.
  EXPECT_EQ(Read("NODE1/lmconf.sec"), std::string("\x0a\x00\x01\x00", 4));
  EXPECT_TRUE(board.Exists("NODE1/srconfig"));
}

TEST_F(ConferenceEndToEndTest, BulletinListIsEditedWithF2AndWrittenAsItsRecords) {
  {
    TmuxSession session(Command(), NodeDir(), Environment());
    ASSERT_NO_FATAL_FAILURE(StartFirstConference(session));
    // From the message path on through the levels, the upload fields and
    // the bulletin menu to the bulletin list field, which says F2 edits it.
    for (int field = 0; field < 11; ++field) session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("F2 to Edit BLT List File")) << session.CaptureText();
    session.SendText("c:\\blt\\main.lst");
    session.SendKeys({"F2"});
    ASSERT_TRUE(session.WaitForText("Bulletin List (BLT.LST) Editor")) << session.CaptureText();
    ASSERT_TRUE(session.WaitForText("Bulletin Paths & Names")) << session.CaptureText();
    session.SendText("c:\\bulls\\news");
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("Save edits?")) << session.CaptureText();
    session.SendText("y");
    ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
      return screen.find("Bulletin List (BLT.LST) Editor") == std::string::npos &&
             screen.find("Editing Conference Configuration #  0") != std::string::npos &&
             screen.find("C:\\BLT\\MAIN.LST") != std::string::npos;
    })) << session.CaptureText();
    // The list is written when the editor closes, before the configuration.
    EXPECT_EQ(Read("BLT/MAIN.LST"), "C:\\BULLS\\NEWS" + std::string(17, ' '));
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("Conference # to Edit [0-0]")) << session.CaptureText();
    session.SendKeys({"Enter"});
    ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();

    QuitAndSave(session);
  }

  // One 30-byte record: the path, blank-padded, no line end.
  EXPECT_EQ(Read("BLT/MAIN.LST"), "C:\\BULLS\\NEWS" + std::string(17, ' '));
  const ConferenceRecord record = FirstConference(Read("NODE1/LMCONF.@@@"));
  EXPECT_EQ(record.ConfName, "MAIN BOARD");
  EXPECT_EQ(record.BltListFile, "C:\\BLT\\MAIN.LST");
  EXPECT_TRUE(board.Exists("NODE1/srconfig"));
}

TEST_F(ConferenceEndToEndTest, DamagedConferenceFileStopsTheStartWithAMessage) {
  const std::string damaged = std::string("\x00\x00", 2) + std::string(500, 'x');
  board.WriteFile("NODE1/LMCONF.@@@", damaged);
  // The message goes to standard error once the terminal is given back.
  TmuxSession session("'" + Program() + "' 2>../stderr.txt", (board.Path() / "NODE1").string(),
                      Environment());
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_NE(session.ExitStatus(), 0);
  EXPECT_FALSE(session.InAlternateScreen()) << "the terminal is given back";
  const std::string message = Read("stderr.txt");
  EXPECT_NE(message.find("C:\\NODE1\\LMCONF.@@@"), std::string::npos) << message;
  EXPECT_NE(message.find("record length of 0"), std::string::npos) << message;
  EXPECT_EQ(Read("NODE1/LMCONF.@@@"), damaged);
}

}  // namespace
}  // namespace lumora
