// Screen [E], File Locations (1), through the headless console.
#include "config/screen_file_locations1.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/keys.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/screen_settings.h"

namespace lumora {
namespace {

using testing::KeyItem;
using testing::ScreenTest;
using testing::FileLocations1Settings;

// Help topic numbers stand in for fields here: a test hands one to ExpectEditing to say which
// field must be open at that point of the script.
constexpr int kHookTopic = 68;
constexpr int kPrivateTopic = 54;
constexpr int kTextFileTopic = 69;
constexpr int kPwrdTopic = 186;
constexpr int kRatioTopic = 187;

// Keys and checks are queued first and take effect when Run starts the editor, so settings changed
// in a test body before Run are what the screen draws. Each script has to end with an Esc that the
// open field accepts, or the editor would not be left.
class FileLocations1Test : public ScreenTest {
 protected:
  FileLocations1Test() { FileLocations1Settings(settings); }
  // Counts from the main directory, the field open at the start. With private transfers on there
  // is one more stop after the hook file, so six Enters reach the private directory with them and
  // the text file without them, and later fields shift by one.
  void Enters(int count) {
    for (int i = 0; i < count; ++i) console.Key(key::kEnter);
  }
  void Run() { RunScreen(EditFileLocations1); }
};

// Esc comes first, so the screen holds the fixture's values as drawn, before any field rule has
// changed one.
TEST_F(FileLocations1Test, DrawsLabelsAndValues) {
  Script({key::kEscape});
  Run();
  EXPECT_EQ(From(5, 3), "Location of MAIN BBS directory     : C:\\BBS");
  EXPECT_EQ(From(6, 3), "Location of Work Directory         : C:\\BBS\\NODE1\\WORK\\");
  EXPECT_EQ(From(14, 3), "Location/Name of 'LMRATEXT' file   : C:\\BBS\\LMRATEXT");
  EXPECT_EQ(From(18, 3), "Location/Name of RATIO file        : C:\\BBS\\RATIO");
  EXPECT_EQ(From(12, 1), "") << "no private directory without private transfers";
  EXPECT_EQ(console.Attr(17, 3), colours.labelColour);
  EXPECT_EQ(console.Attr(17, 40), colours.valueColour);
}

// Checks the extra stop in both directions: Enter leads from the private directory to the text
// file, and Up leads back to it.
TEST_F(FileLocations1Test, PrivateDirectoryIsShownAndEditedWithPrivateTransfers) {
  settings.PrivateTransfers = 1;
  settings.PrivateDir = "C:\\BBS\\PRIV\\";
  Enters(6);
  ExpectEditing(kPrivateTopic);
  Script({key::kEnter});
  ExpectEditing(kTextFileTopic);
  Script({key::kUp});
  ExpectEditing(kPrivateTopic, "Shift-Tab on the text file goes to the private directory");
  Script({key::kEscape});
  Run();
  EXPECT_EQ(From(12, 3), "(P)rivate Files Directory Path     : C:\\BBS\\PRIV\\");
}

// The same six Enters as in the test above now end one field further on, and Up from there must
// skip back to the hook file, not to the blank row 12.
TEST_F(FileLocations1Test, WithoutPrivateTransfersTheChainPassesThePrivateDirectory) {
  Enters(6);
  ExpectEditing(kTextFileTopic);
  Script({key::kUp});
  ExpectEditing(kHookTopic);
  Script({key::kEscape});
  Run();
}

struct WorkDirCase {
  // Becomes the last part of the gtest test name, so it must be unique in its list and hold no
  // blanks or punctuation.
  const char* name;
  const char* typed;
  const char* shown;  // the field after Enter
  bool proposed;      // the field is edited again with the proposal
};
// gtest finds this overload through the argument's namespace and uses it to describe a failing
// case; without it the struct would be printed as raw bytes.
void PrintTo(const WorkDirCase& c, std::ostream* os) { *os << c.name; }

class WorkDirTest : public FileLocations1Test, public ::testing::WithParamInterface<WorkDirCase> {};

// A refused directory is replaced by a proposal and the field is opened again; the following Esc
// accepts that proposal. The proposal equals the value the fixture starts with, so in those cases
// the setting ends up unchanged.
TEST_P(WorkDirTest, NeedsADriveAndADirectoryOfItsOwn) {
  const WorkDirCase& c = GetParam();
  Script({key::kEnter, key::kAltC, c.typed, key::kEnter});
  // Topic 20 is the work directory itself and 29 the node home after it, so the number alone tells
  // a refusal from an accepted entry.
  ExpectEditing(c.proposed ? 20 : 29, c.proposed ? "edited again" : "on to the node home");
  Check([&] { EXPECT_EQ(From(6, 40), c.shown); });
  Script({key::kEscape});
  Run();
  EXPECT_EQ(settings.WorkDir, c.shown);
}

// The comparison with the other directories ignores case and trailing backslashes: c:\bbs counts
// as the main directory, and the node home typed with two backslashes at its end still counts as
// the node home.
INSTANTIATE_TEST_SUITE_P(
    Typed, WorkDirTest,
    ::testing::Values(WorkDirCase{"OwnDirectoryIsKept", "d:\\temp", "D:\\TEMP\\", false},
                      WorkDirCase{"NoDrive", "WORK", "C:\\BBS\\NODE1\\WORK\\", true},
                      WorkDirCase{"RootIsTooShort", "C:\\", "C:\\BBS\\NODE1\\WORK\\", true},
                      WorkDirCase{"SameAsMain", "c:\\bbs", "C:\\BBS\\NODE1\\WORK\\", true},
                      WorkDirCase{"SameAsNodeHome", "C:\\BBS\\NODE1\\\\", "C:\\BBS\\NODE1\\WORK\\",
                                  true}),
    [](const auto& param) { return std::string(param.param.name); });

// Directories the board opens by drive: one typed without a drive is
// emptied and must be entered again, even after Esc.
struct DriveCase {
  const char* name;
  int enters;
  int helpTopic;
  int row;
  // A pointer to member lets one test body read a different string of Settings for each case.
  std::string Settings::*setting;
};
void PrintTo(const DriveCase& c, std::ostream* os) { *os << c.name; }

class NeedsDriveTest : public FileLocations1Test, public ::testing::WithParamInterface<DriveCase> {};

// BBS\DIR has no drive, so the field is emptied and stays open. Esc on the empty field does not
// leave either; d:\dir then passes and is stored as D:\DIR\.
TEST_P(NeedsDriveTest, EmptiedAndRepeated) {
  const DriveCase& c = GetParam();
  // Switched on for all cases, because the Enter counts in the list include the stop at the
  // private directory.
  settings.PrivateTransfers = 1;
  settings.PrivateDir = "C:\\BBS\\PRIV\\";
  Enters(c.enters);
  Script({key::kAltC, "BBS\\DIR", key::kEnter});
  ExpectEditing(c.helpTopic);
  Check([&] { EXPECT_EQ(From(c.row, 40), ""); });
  Script({key::kEscape});
  ExpectEditing(c.helpTopic, "an empty value is refused too");
  Script({"d:\\dir", key::kEscape});
  Run();
  EXPECT_EQ(settings.*c.setting, "D:\\DIR\\");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NeedsDriveTest,
    ::testing::Values(DriveCase{"PrivateDirectory", 6, 54, 12, &Settings::PrivateDir},
                      DriveCase{"UserIndexDirectory", 8, 180, 15, &Settings::UserIndexDir},
                      DriveCase{"HelpDirectory", 9, 182, 16, &Settings::HelpDir}),
    [](const auto& param) { return std::string(param.param.name); });

// Unlike the directories above, a refused name stays in the field, in capitals, for correction.
// The setting keeps its old value until a name passes.
TEST_F(FileLocations1Test, TextFileWithoutBackslashIsRefusedAsTyped) {
  Enters(6);
  Script({key::kAltC, "lmratext", key::kEnter});
  ExpectEditing(kTextFileTopic);
  Check([&] {
    EXPECT_EQ(From(14, 40), "LMRATEXT");
    EXPECT_EQ(settings.TextFile, "C:\\BBS\\LMRATEXT") << "nothing stored";
  });
  Script({key::kHome, key::kIns, "C:\\", key::kEscape});
  Run();
  EXPECT_EQ(settings.TextFile, "C:\\LMRATEXT");
}

struct SingleFileCase {
  const char* name;
  int enters;
  int helpTopic;
  int row;
  const char* prompt;
  std::string Settings::*setting;
};
void PrintTo(const SingleFileCase& c, std::ostream* os) { *os << c.name; }

class SingleFileTest : public FileLocations1Test,
                       public ::testing::WithParamInterface<SingleFileCase> {};

// Emptying the name is stored at once although the field refuses to be left, so the setting is
// briefly empty while the prompt is drawn again without a name.
TEST_P(SingleFileTest, OffersItsFileAndCannotBeLeftEmpty) {
  const SingleFileCase& c = GetParam();
  // Copied before the script runs, since the setting is replaced by C:\NEW and F2 must have been
  // given the old name.
  const std::string named = settings.*c.setting;
  Enters(c.enters);
  Check([&] {
    EXPECT_EQ(TrimBoth(Text(24, 2, 77)), c.prompt);
    // The prompt is centred with two extra characters: the PWRD text has 20, so (80 - 22) / 2
    // gives column 29. The RATIO text has 21, and 57 / 2 rounds down to 28.
    EXPECT_EQ(console.Attr(24, (80 - static_cast<int>(std::string(c.prompt).size() + 2)) / 2), 0x70);
  });
  Script({key::kF2, key::kF3, key::kAltC, key::kEnter});
  ExpectEditing(c.helpTopic, "an empty name is refused");
  Check([&] {
    EXPECT_EQ(settings.*c.setting, "") << "the emptied name is stored";
    EXPECT_EQ(TrimBoth(Text(24, 2, 77)), "F2 to Edit  File") << "the prompt is back, naming no file";
  });
  Script({key::kEscape});
  ExpectEditing(c.helpTopic, "not even Esc leaves it empty");
  Script({"c:\\new", key::kEscape});
  Run();
  EXPECT_EQ(settings.*c.setting, "C:\\NEW");
  ASSERT_EQ(externalEdits.size(), 1u) << "F2 edits the file, F3 does nothing";
  EXPECT_EQ(externalEdits[0], std::make_pair(key::kF2, named));
  EXPECT_EQ(From(24, 2), "") << "the prompt is gone";
}

// These counts assume private transfers are off; with them on, both fields would be one Enter
// further.
INSTANTIATE_TEST_SUITE_P(
    Fields, SingleFileTest,
    ::testing::Values(
        SingleFileCase{"Password", 9, kPwrdTopic, 17, "F2 to Edit PWRD File", &Settings::PwrdFile},
        SingleFileCase{"Ratio", 10, kRatioTopic, 18, "F2 to Edit RATIO File", &Settings::RatioFile}),
    [](const auto& param) { return std::string(param.param.name); });

// Two kinds of field: the main directory and node home lose all trailing backslashes typed here,
// while the others end in exactly one, whether none or three were typed.
TEST_F(FileLocations1Test, TrailingBackslashesFollowTheKindOfField) {
  Script({key::kAltC, "c:\\board\\\\", key::kEnter});  // main: none
  // Passes the work directory unchanged; it still differs from the new main directory, so it is
  // not refused.
  Script({key::kEnter});
  Script({key::kAltC, "c:\\board\\n1\\", key::kEnter});  // node home: none
  Script({key::kAltC, "c:\\sec", key::kEnter});  // directory: exactly one
  Script({key::kAltC, "c:\\hold\\\\\\", key::kEscape});
  Run();
  EXPECT_EQ(settings.MainDir, "C:\\BOARD");
  EXPECT_EQ(settings.NodeHomeDir, "C:\\BOARD\\N1");
  EXPECT_EQ(settings.SecLevelDir, "C:\\SEC\\");
  EXPECT_EQ(settings.HoldDir, "C:\\HOLD\\");
}

// The comma keeps the hook field open. The single tone at the end shows that the corrected name
// went through without another complaint.
TEST_F(FileLocations1Test, ItemLineFieldsRefuseACommaWithToneTwo) {
  Enters(5);
  Script({key::kAltC, "c:\\a,b.bat", key::kEnter});
  ExpectEditing(kHookTopic);
  Script({key::kAltC, "c:\\ab.bat", key::kEscape});
  Run();
  EXPECT_EQ(settings.TransferHookFile, "C:\\AB.BAT");
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
}

}  // namespace
}  // namespace lumora
