// lmcfg on a real terminal (tmux, 80x25): the menu comes up, a screen and
// its help open and close, and the save writes SRCONFIG and gives the
// terminal back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/lmcfg_e2e_fixture.h"

namespace lumora {
namespace {

using testing::TmuxSession;

// Adds reading the written files back to the shared fixture. Most tests here follow one path:
// start lmcfg in a tmux session on NODE1, wait until a screen shows before typing into it, leave
// through the save, and then check srconfig on disk. The waits are part of the logic, since keys
// sent before a screen is up could land on the one before it.
class LmcfgEndToEndTest : public testing::LmcfgEndToEndFixture {
 protected:
  std::string ReadNodeFile(const std::string& name) const { return Read("NODE1/" + name); }
  // Splits at CR LF and drops whatever follows the last one, so the size is the number of properly
  // ended lines: "a\r\n\r\nb" gives "a" and "". Empty text gives an empty vector, so check the
  // size before indexing.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos = text.find("\r\n"); pos != std::string::npos;
         pos = text.find("\r\n", start)) {
      lines.push_back(text.substr(start, pos - start));
      start = pos + 2;
    }
    return lines;
  }
};

// Each run has its own block, so the first session object is gone before the second lmcfg starts
// on the same node.
TEST_F(LmcfgEndToEndTest, HelpAtTheQuitQuestionThenTwoSavesKeepTheBackups) {
  {
    TmuxSession session(Command(), NodeDir(), Environment());
    ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
    QuitAndSave(session, /*helpAtQuit=*/true);
  }
  const std::string first = ReadNodeFile("srconfig");
  EXPECT_EQ(Lines(first).size(), 143u);
  // Lines drops an unended tail, so the count alone would not notice one. This does: in 10 bytes
  // ending in CR LF, rfind gives 8, and 8 + 2 is the size.
  EXPECT_EQ(first.size(), first.rfind("\r\n") + 2) << "every line ends in CR LF";
  {
    TmuxSession session(Command(), NodeDir(), Environment());
    ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
    QuitAndSave(session);
  }
  // Both backups are compared with the text read before the second run, because that run's save
  // replaces srconfig itself.
  EXPECT_EQ(ReadNodeFile("SRCONFIG.OLD"), first);
  EXPECT_EQ(ReadNodeFile("srconfig.bak"), first);
  EXPECT_EQ(Lines(ReadNodeFile("srconfig")).size(), 143u);
}

// Two lmcfg on one node: the one that saves second finds srconfig written
// since it started and asks before writing over it.
TEST_F(LmcfgEndToEndTest, TwoOnOneNodeTheLaterSaveAsksBeforeWritingOverTheEarlier) {
  TmuxSession first(Command(), NodeDir(), Environment());
  // This wait fixes the order the test depends on: the first lmcfg must be up before the second
  // one saves, or it would have no later change to find.
  ASSERT_TRUE(first.WaitForText("[A] Conference Information")) << first.CaptureText();
  {
    TmuxSession second(Command(), NodeDir(), Environment());
    ASSERT_TRUE(second.WaitForText("[A] Conference Information")) << second.CaptureText();
    second.SendText("b");
    ASSERT_TRUE(second.WaitForText("Name of Your BBS")) << second.CaptureText();
    second.SendKeys({"M-c"});
    second.SendText("Saved Second");
    second.SendKeys({"Escape"});
    ASSERT_TRUE(second.WaitForText("[H] SHIFTED Function Key Assignments")) << second.CaptureText();
    QuitAndSave(second);
  }
  // Proves that the second program's save is on disk before the first is asked to save. The same
  // line is checked again at the end, to show that answering "n" left the file alone.
  ASSERT_EQ(Lines(ReadNodeFile("srconfig")).at(0), "Saved Second");
  // The quit is typed out here instead of going through QuitAndSave, because the overwrite
  // question comes between "Save configuration?" and the closing message.
  first.SendKeys({"Escape"});
  ASSERT_TRUE(first.WaitForText("Quit? (Y/N) :")) << first.CaptureText();
  first.SendText("y");
  ASSERT_TRUE(first.WaitForText("Save configuration?")) << first.CaptureText();
  first.SendText("y");
  ASSERT_TRUE(first.WaitForText("Overwrite with this configuration? (Y/N)")) << first.CaptureText();
  // The question names the file by its DOS path: the board's directory is drive C, so
  // NODE1/srconfig appears as C:\NODE1\srconfig.
  EXPECT_NE(first.CaptureText().find("C:\\NODE1\\srconfig"), std::string::npos) << first.CaptureText();
  first.SendText("n");
  ASSERT_TRUE(first.WaitForText("Configuration information was not saved!")) << first.CaptureText();
  ASSERT_TRUE(first.WaitForText("Press a Key to terminate LMCFG")) << first.CaptureText();
  first.SendKeys({"Enter"});
  ASSERT_TRUE(first.WaitForExit());
  EXPECT_EQ(first.ExitStatus(), 0);
  EXPECT_EQ(Lines(ReadNodeFile("srconfig")).at(0), "Saved Second");
}

TEST_F(LmcfgEndToEndTest, AFieldEditedOnScreenBReachesTheSettingsFile) {
  TmuxSession session(Command(), NodeDir(), Environment());
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  session.SendText("b");
  ASSERT_TRUE(session.WaitForText("Name of Your BBS")) << session.CaptureText();
  session.SendKeys({"M-c"});  // clears the board name field
  session.SendText("Night Owl BBS");
  session.SendKeys({"Enter"});
  session.SendText("jane doe");
  // Escape leaves the screen while the name is still being edited, with no Enter after it, and the
  // text typed so far must still reach the file.
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("[H] SHIFTED Function Key Assignments")) << session.CaptureText();
  QuitAndSave(session);
  const std::vector<std::string> lines = Lines(ReadNodeFile("srconfig"));
  ASSERT_EQ(lines.size(), 143u);
  EXPECT_EQ(lines[0], "Night Owl BBS");
  EXPECT_EQ(lines[1], "JANE DOE") << "the sysop's name is upper-cased as it is typed";
}

// Types one value into the first field of each screen and moves on with PgDn, then looks up each
// value by its line in srconfig. A screen out of order fails at its title, and a value stored in
// the wrong place fails at its line.
TEST_F(LmcfgEndToEndTest, PgDnWalksEveryScreenAndEachChangeReachesItsLine) {
  TmuxSession session(Command(), NodeDir(), Environment());
  ASSERT_TRUE(session.WaitForText("[A] Conference Information")) << session.CaptureText();
  struct Step {
    std::string title;           // the screen that must be showing
    std::vector<std::string> keys;  // tmux keys typed into its first field
    std::string text;            // then this text
  };
  // The entries must stand in the order in which PgDn visits the screens, starting with the one
  // that "b" opens.
  const Step steps[] = {
      {"General Information #1", {"M-c"}, "Walked BBS"},
      {"General Information #2", {}, "y"},  // a yes/no field moves on by itself
      {"Modem / Node / Subscription Information", {"M-c"}, "ATZ"},
      {"File Locations (1)", {"M-c"}, "C:\\MAINBBS"},
      {"File Locations (2)", {"M-c"}, "C:\\MENUS\\MAIN"},
      {"User Security Levels", {}, "20"},
      {"Function Key Programming", {"M-c"}, "hello there"},
  };
  session.SendText("b");
  for (const Step& step : steps) {
    // The screen itself, not the menu line of the same name.
    ASSERT_TRUE(session.WaitFor([&](const std::string& screen) {
      return screen.find(step.title) != std::string::npos &&
             screen.find("[A] Conference Information") == std::string::npos;
    })) << session.CaptureText();
    if (!step.keys.empty()) session.SendKeys(step.keys);
    session.SendText(step.text);
    // PgDn also ends the edit of the current field. After the seventh screen it leads back to the
    // menu, which the next wait expects.
    session.SendKeys({"PgDn"});
  }
  ASSERT_TRUE(session.WaitForText("[H] SHIFTED Function Key Assignments")) << session.CaptureText();
  QuitAndSave(session);
  const std::vector<std::string> lines = Lines(ReadNodeFile("srconfig"));
  ASSERT_EQ(lines.size(), 143u);
  EXPECT_EQ(lines[1 - 1], "Walked BBS");
  EXPECT_EQ(lines[143 - 1], "-1 ") << "preload is stored as -1";
  EXPECT_EQ(lines[10 - 1], "ATZ");
  EXPECT_EQ(lines[3 - 1], "C:\\MAINBBS");
  EXPECT_EQ(lines[86 - 1], "C:\\MENUS\\MAIN");
  // Numbers are stored with a column for the sign in front and a blank behind, so 20 is " 20 "
  // while -1 above is "-1 ".
  EXPECT_EQ(lines[56 - 1], " 20 ");
  EXPECT_EQ(lines[66 - 1], "hello there");
}

TEST_F(LmcfgEndToEndTest, MenuScreenHelpAndSave) {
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
  // Waits for the help text to go away. WaitForText could not do this, as it only waits for text
  // to appear.
  ASSERT_TRUE(session.WaitFor([](const std::string& screen) {
    return screen.find("Configuration Help") == std::string::npos;
  })) << session.CaptureText();

  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("[H] SHIFTED Function Key Assignments"))
      << session.CaptureText();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Quit? (Y/N) :")) << session.CaptureText();
  // Enter alone accepts the quit question as a yes; the save question after it is answered with a
  // letter.
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Save configuration?")) << session.CaptureText();
  session.SendText("y");
  ASSERT_TRUE(session.WaitForText("Press a Key to terminate LMCFG")) << session.CaptureText();
  session.SendKeys({"Enter"});
  // The file is read only after the program has ended, so the save is complete by then.
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_EQ(session.ExitStatus(), 0);

  std::ifstream in(board.Path() / "NODE1" / "srconfig", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string written = text.str();
  std::size_t lines = 0;
  for (std::size_t pos = written.find("\r\n"); pos != std::string::npos;
       pos = written.find("\r\n", pos + 2))
    ++lines;
  EXPECT_EQ(lines, 143u);
  // Screen [B] was only opened and left, with nothing typed into the name field.
  EXPECT_EQ(written.substr(0, written.find("\r\n")), "Another Superb Lumora Bulletin Board")
      << "the empty board name got its default on screen [B]";
}

TEST_F(LmcfgEndToEndTest, OutsideEveryDriveItRefusesBeforeTouchingTheScreen) {
  // The start directory "/" lies outside the only mapped drive, C. The echo puts the exit status
  // where the test can read it, and the sleep keeps the session alive long enough to capture the
  // screen.
  TmuxSession session("'" + Program() + "'; echo \"exit=$?\"; sleep 5", "/",
                      {"LUMORA_DRIVES=C=" + board.Path().string()});
  ASSERT_TRUE(session.WaitForText("exit=1")) << session.CaptureText();
  EXPECT_NE(session.CaptureText().find("LUMORA_DRIVES"), std::string::npos);
}

}  // namespace
}  // namespace lumora
