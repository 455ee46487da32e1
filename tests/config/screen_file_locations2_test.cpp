// Screen [F], File Locations (2), through the headless console.
#include "config/screen_file_locations2.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/keys.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/screen_settings.h"

namespace lumora {
namespace {

using testing::ScreenTest;
using testing::FileLocations2Settings;

// Topic of the first field, used to show that a refused name does not let the cursor move on.
constexpr int kMainMenuTopic = 130;
// Shown for files that exist in a text and a graphics version; a single file has a prompt with F2
// alone.
constexpr const char* kDisplayPrompt = "F2 to Edit Ascii text File or F3 to Edit Graphics File";

// Tests queue their keys and checks, then Run plays them against the editor. Values read after Run
// are those stored when the screen was left.
class FileLocations2Test : public ScreenTest {
 protected:
  FileLocations2Test() { FileLocations2Settings(settings); }
  // Row r is reached with r - 4 Enters from the main menu row.
  void ToRow(int row) {
    // Row 4 needs no Enter and row 10 needs six. This holds because the rows used here follow one
    // another without a skipped field.
    for (int r = 4; r < row; ++r) console.Key(key::kEnter);
  }
  // Trimmed, so a row 24 without a prompt compares equal to an empty string.
  std::string Prompt() const { return TrimBoth(Text(24, 2, 77)); }
  void Run() { RunScreen(EditFileLocations2); }
};

TEST_F(FileLocations2Test, DrawsLabelsAndValues) {
  Script({key::kEscape});
  Run();
  EXPECT_EQ(From(4, 3), "Loc/name of MAIN MENU File         : C:\\BBS\\MENU");
  EXPECT_EQ(From(5, 3), "Loc/name of CONFERENCE Command MENU:");
  EXPECT_EQ(From(23, 3), "Loc/name of Co-SYSOP Bitmap File   : C:\\BBS\\COSYSOP.BIT");
  EXPECT_EQ(console.Attr(23, 3), colours.labelColour);
  EXPECT_EQ(console.Attr(23, 40), colours.valueColour);
}

// A display file is named without an extension, so MENU.TXT is refused with tone 5 and a help
// page.
TEST_F(FileLocations2Test, DisplayFileWithAPeriodIsRefused) {
  Script({key::kAltC, "menu.txt", key::kEnter});
  Check([&] {
    EXPECT_EQ(console.Tones(), std::vector<int>{5});
    EXPECT_EQ(helpShown, std::vector<int>{188});
    EXPECT_EQ(state.HelpTopic, kMainMenuTopic) << "still in the field";
  });
  // Four Backspaces take .TXT off the refused name, which shows that it was left in the field.
  // Enter then accepts MENU, and Esc leaves from the next field.
  Script({key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace, key::kEnter,
          key::kEscape});
  Run();
  EXPECT_EQ(settings.MainMenuFile, "MENU");
}

// The limit of eight applies to the part after the last backslash: BIGNEWS12 has nine characters,
// and one Backspace makes it BIGNEWS1. The help shown is 135 here, not the 188 that a period
// brings up.
TEST_F(FileLocations2Test, DisplayBaseNameOfNineCharactersIsRefused) {
  ToRow(10);
  Script({key::kAltC, "c:\\bbs\\bignews12", key::kEnter});
  Check([&] {
    EXPECT_EQ(console.Tones(), std::vector<int>{5});
    EXPECT_EQ(helpShown, std::vector<int>{135}) << "the field's own help";
  });
  Script({key::kBackspace, key::kEscape});
  Run();
  EXPECT_EQ(settings.NewsFile, "C:\\BBS\\BIGNEWS1");
}

// F2 passes the name as it stands; F3 passes it with a G and a closing period added, so WELCOME
// becomes WELCOMEG. with no extension.
TEST_F(FileLocations2Test, DisplayFilesOfferTheTextAndTheGraphicsVersion) {
  ToRow(11);
  Check([&] { EXPECT_EQ(Prompt(), kDisplayPrompt); });
  Script({key::kF2, key::kF3, key::kEscape});
  Run();
  ASSERT_EQ(externalEdits.size(), 2u);
  EXPECT_EQ(externalEdits[0], std::make_pair(key::kF2, std::string("C:\\BBS\\WELCOME")));
  EXPECT_EQ(externalEdits[1], std::make_pair(key::kF3, std::string("C:\\BBS\\WELCOMEG.")));
  EXPECT_EQ(Prompt(), "") << "the prompt goes with the field";
}

// F3 is pressed first, so one recorded edit that carries F2 proves F3 was ignored. F2 gets the old
// name because NEW.SCR is typed afterwards.
TEST_F(FileLocations2Test, NewUserScriptIsASingleFile) {
  ToRow(17);
  Check([&] { EXPECT_EQ(Prompt(), "F2 to Edit NEWASK File"); });
  Script({key::kF3, key::kF2, key::kAltC, "new.scr", key::kEscape});
  Run();
  ASSERT_EQ(externalEdits.size(), 1u) << "F3 does nothing";
  EXPECT_EQ(externalEdits[0], std::make_pair(key::kF2, std::string("C:\\BBS\\NEWASK")));
  EXPECT_EQ(settings.NewUserScriptFile, "NEW.SCR") << "a single file may have an extension";
}

struct PlainFileCase {
  const char* name;
  int row;
  // Selects the setting that must come through the test unchanged.
  std::string Settings::*setting;
};
void PrintTo(const PlainFileCase& c, std::ostream* os) { *os << c.name; }

class PlainFileTest : public FileLocations2Test,
                      public ::testing::WithParamInterface<PlainFileCase> {};

// On these rows F2 and F3 must neither start an edit nor alter the text. Leaving with Esc still
// applies the field's rules, so COSYSOP.BIT passing without a tone shows that the period rule is
// not used here.
TEST_P(PlainFileTest, OffersNoFileEditing) {
  const PlainFileCase& c = GetParam();
  const std::string before = settings.*c.setting;
  ToRow(c.row);
  Check([&] { EXPECT_EQ(Prompt(), ""); });
  Script({key::kF2, key::kF3, key::kEscape});
  Run();
  EXPECT_TRUE(externalEdits.empty());
  EXPECT_EQ(settings.*c.setting, before);
  EXPECT_TRUE(console.Tones().empty()) << "a period is fine here";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PlainFileTest,
    ::testing::Values(PlainFileCase{"CallerLog", 14, &Settings::CallerLogFile},
                      PlainFileCase{"Today", 19, &Settings::TodayFile},
                      PlainFileCase{"CoSysopBitmap", 23, &Settings::CoSysopFile}),
    [](const auto& param) { return std::string(param.param.name); });

// Three trailing backslashes are typed and two are taken off in turn, three to two to one, so a
// single one is left.
TEST_F(FileLocations2Test, MainMenuLosesASecondTrailingBackslash) {
  Script({key::kAltC, "c:\\menus\\\\\\", key::kEscape});
  Run();
  EXPECT_EQ(settings.MainMenuFile, "C:\\MENUS\\") << "one by the field, one by the screen";
}

// Two rules act on the same field: the comma gives tone 2 and leaves the text for correction, and
// once it is gone the period in NEW.USR gives tone 5. A refusal must also restore the prompt on
// row 24.
TEST_F(FileLocations2Test, CommaIsRefusedAndThePromptComesBack) {
  ToRow(12);
  Script({key::kAltC, "new,user", key::kEnter});
  Check([&] {
    EXPECT_EQ(console.Tones(), std::vector<int>{2});
    EXPECT_EQ(Text(12, 40, 8), "NEW,USER");
    EXPECT_EQ(Prompt(), kDisplayPrompt);
  });
  Script({key::kAltC, "new.usr", key::kEnter});
  Check([&] {
    // Tones add up over the whole script, so the 2 from the comma is still first in the list.
    EXPECT_EQ(console.Tones(), (std::vector<int>{2, 5})) << "the base-name rule still applies";
    EXPECT_EQ(helpShown, std::vector<int>{kBaseNameHelpTopic});
  });
  Script({key::kAltC, "newuser", key::kEscape});
  Run();
  EXPECT_EQ(settings.NewUserFile, "NEWUSER");
}

}  // namespace
}  // namespace lumora
