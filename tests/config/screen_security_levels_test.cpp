// Screen [G], User Security Levels, through the headless console.
#include "config/screen_security_levels.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/keys.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/screen_settings.h"

namespace lumora {
namespace {

using testing::KeyItem;
using testing::ScreenTest;
using testing::SecurityLevelsSettings;

// Help topics identify the field being edited, since a value on the screen does not show where the
// cursor is.
constexpr int kArchiveMailTopic = 56;
constexpr int kScriptsTopic = 164;  // top of the right column

class SecurityLevelsTest : public ScreenTest {
 protected:
  // Supplies the starting levels, such as the 30 and 10 that the drawing test expects without
  // setting them.
  SecurityLevelsTest() { SecurityLevelsSettings(settings); }
  void Enters(int count) {
    for (int i = 0; i < count; ++i) console.Key(key::kEnter);
  }
  void Run() { RunScreen(EditSecurityLevels); }
};

TEST_F(SecurityLevelsTest, DrawsBothColumns) {
  settings.LevelZeroTime = 255;
  // A download or door level may be negative, and its minus sign takes one of the three columns.
  settings.LevelDoors = -3;
  Script({key::kEscape});
  Run();
  EXPECT_EQ(Text(5, 3, 25), "A) Archive Mail         :");
  EXPECT_EQ(Text(5, 43, 25), "Q) Script Questionaires :");
  EXPECT_EQ(Text(5, 69, 3), "30 ");
  EXPECT_EQ(Text(9, 29, 3), "-3 ");
  EXPECT_EQ(Text(19, 3, 78), std::string(78, ' ')) << "row 19 is empty";
  // One read across both columns: the left value starts in column 29, the right label ends in
  // column 67 and its value starts in 69.
  EXPECT_EQ(Text(24, 3, 65), "Zero Time Each Logon    : 255           Level Given New users   :");
  EXPECT_EQ(Text(24, 69, 3), "10 ");
  EXPECT_EQ(console.Attr(24, 3), colours.labelColour);
  EXPECT_EQ(console.Attr(24, 69), colours.valueColour);
}

struct LevelCase {
  const char* name;
  // Every refused value has to be followed by a valid one, because Escape does not leave a field
  // whose level is out of range.
  std::vector<int> keys;  // from the first field; the last key leaves
  std::function<int(const Settings&)> stored;
  int expected;
  std::vector<int> tones;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class SecurityLevelRangeTest : public SecurityLevelsTest,
                               public ::testing::WithParamInterface<LevelCase> {};

// Three digits such as 256 fill the field and are judged at once, while -5 is judged on Enter.
// Escape on a refused 256 is refused again, which gives two tones.
TEST_P(SecurityLevelRangeTest, RefusesOutsideTheRange) {
  const LevelCase& c = GetParam();
  Script(c.keys);
  Run();
  EXPECT_EQ(c.stored(settings), c.expected);
  EXPECT_EQ(console.Tones(), c.tones);
}

std::vector<int> Keys(std::initializer_list<KeyItem> items) { return testing::KeySequence(items); }
// Accepts 0 to 255: the cases try both ends, and refuse 256 and -5.
int ArchiveMail(const Settings& s) { return s.LevelArchiveMail; }
// Shares the upper limit of 255 but accepts -5, so the lower limit of the first field does not
// apply here.
int Download(const Settings& s) { return s.LevelDownload; }
// Starts at 1 instead of 0. Up from the first field reaches it in one step because the chain of
// fields is a circle.
int NewUser(const Settings& s) { return s.NewUserLevel; }

// Download is the fourth field; the new-user level is reached with Up from
// the first.
INSTANTIATE_TEST_SUITE_P(
    Levels, SecurityLevelRangeTest,
    ::testing::Values(
        LevelCase{"ArchiveMail256Refused", Keys({"256", "100", key::kEscape}), ArchiveMail, 100, {2}},
        LevelCase{"ArchiveMailMinusFiveRefused", Keys({"-5", key::kEnter, "5", key::kEscape}),
                  ArchiveMail, 5, {2}},
        LevelCase{"ArchiveMail255Accepted", Keys({"255", key::kEscape}), ArchiveMail, 255, {}},
        LevelCase{"ArchiveMailRefusedEvenOnEsc",
                  Keys({"256", key::kEscape, "0", key::kEscape}), ArchiveMail, 0, {2, 2}},
        LevelCase{"Download256Refused",
                  Keys({key::kEnter, key::kEnter, key::kEnter, "256", "200", key::kEscape}),
                  Download, 200, {2}},
        LevelCase{"DownloadMinusFiveAccepted",
                  Keys({key::kEnter, key::kEnter, key::kEnter, "-5", key::kEnter, key::kEscape}),
                  Download, -5, {}},
        LevelCase{"NewUserZeroRefused", Keys({key::kUp, "0", key::kEnter, "1", key::kEscape}),
                  NewUser, 1, {2}},
        LevelCase{"NewUserOneAccepted", Keys({key::kUp, "1", key::kEscape}), NewUser, 1, {}},
        LevelCase{"NewUser256Refused", Keys({key::kUp, "256", "255", key::kEscape}), NewUser, 255,
                  {2}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SecurityLevelsTest, RefusedValueIsShownAgain) {
  Script({"256"});
  Check([&] {
    EXPECT_EQ(state.HelpTopic, kArchiveMailTopic);
    EXPECT_EQ(Text(5, 29, 3), "256");
  });
  // A valid level has to replace the refused 256 before Escape can end the visit.
  Script({"1", key::kEscape});
  Run();
}

TEST_F(SecurityLevelsTest, LeftColumnThenRightColumnThenAround) {
  // The left column has 14 fields on rows 5 to 18, so 13 Enters reach the last of them. Row 19 is
  // empty, and the next Enter goes to row 20.
  Enters(13);
  ExpectEditing(158, "row 18 of the left column");
  Script({key::kEnter});
  ExpectEditing(159, "row 20 follows row 18");
  // Four of these walk from row 20 to row 24; the fifth crosses to row 5 of the right column.
  Enters(5);
  ExpectEditing(kScriptsTopic, "Enter on row 24 moves to the top of the right column");
  // Up has to undo that crossing exactly, back to row 24 and not to the row beside it.
  Script({key::kUp});
  ExpectEditing(163, "and back to row 24 of the left column");
  Script({key::kEscape});
  Run();
}

}  // namespace
}  // namespace lumora
