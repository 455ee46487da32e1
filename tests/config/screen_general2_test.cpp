// Screen [C], General Information #2, through the headless console.
#include "config/screen_general2.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "platform/keys.h"
#include "tests/support/screen_fixture.h"

namespace lumora {
namespace {

using testing::ScreenTest;

// The longest label checked here fills columns 3 to 44, so its colon is in column 44, column 45
// stays blank and the answer starts in 46.
constexpr int kValueColumn = 46;

// Keys and checks are queued in the order they should happen, then Run opens the screen and plays
// them. A script therefore has to end with a key that leaves the screen.
class GeneralInfo2Test : public ScreenTest {
 protected:
  // Each Enter keeps a field's value and goes on to the next. The count is of fields, not of
  // screen rows: three Enters pass rows 5, 6 and 7 and land on row 9.
  void Enters(int count) {
    for (int i = 0; i < count; ++i) console.Key(key::kEnter);
  }
  void Run() { RunScreen(EditGeneralInfo2); }
  std::string Value(int row, int length = 1) const { return Text(row, kValueColumn, length); }
};

TEST_F(GeneralInfo2Test, DrawsLabelsAndValues) {
  settings.PreloadText = -1;
  settings.WarnFlagsAtLogoff = 1;
  // Neither Y nor N, so both the drawing and the stored result show how an unknown text is
  // treated.
  settings.SwapOnShell = "X";
  settings.AutoAnsiDetect = 1;
  settings.ArchiveMaxLines = 12345;
  settings.ForceBulletinMenu = 2;
  // The lambda runs inside Run, before the Escape queued after it, so it sees the values as first
  // drawn.
  Check([&] {
    EXPECT_EQ(Text(5, 3, 42), " Preload LMRATEXT file (Uses More Memory):");
    EXPECT_EQ(Value(5), "Y") << "any non-zero preload is yes";
    EXPECT_EQ(Value(6), "Y");
    EXPECT_EQ(Value(7), "N");
    EXPECT_EQ(Text(9, 3, 38), " Swap out Lumora when Shelling       :");
    EXPECT_EQ(Value(9), "N") << "anything but Y is shown as N";
    EXPECT_EQ(Value(17), "N") << "detection on: the disabling question shows N";
    EXPECT_EQ(Value(21, 5), "12345");
    EXPECT_EQ(Value(23), "Y");
    EXPECT_EQ(console.Attr(21, 3), colours.labelColour);
    EXPECT_EQ(console.Attr(21, kValueColumn), colours.valueColour);
  });
  // No answer is typed, so the N found after Run comes from opening and leaving the screen alone.
  Script({key::kEscape});
  Run();
  EXPECT_EQ(settings.SwapOnShell, "N") << "and stored as N";
}

TEST_F(GeneralInfo2Test, AnsiDetectionOffShowsYes) {
  // The question asks about disabling detection, so its answer is the reverse of the setting: 0
  // shows Y and 1 shows N.
  settings.AutoAnsiDetect = 0;
  Check([&] { EXPECT_EQ(Value(17), "Y"); });
  Script({key::kEscape});
  Run();
}

// A Y/N answer on one row and the value it stores.
struct AnswerCase {
  const char* name;
  // May be null when the fixture's starting settings will do; the test body checks before calling
  // it.
  std::function<void(Settings&)> setup;
  int enters;  // Enter on the rows above it
  const char* answer;
  // Brings settings of different types to int. The braces in the lambdas reject a narrowing
  // conversion at compile time.
  std::function<int(const Settings&)> stored;
  int expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AnswerCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class GeneralInfo2AnswerTest : public GeneralInfo2Test,
                               public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(GeneralInfo2AnswerTest, StoresTheAnswer) {
  const AnswerCase& c = GetParam();
  if (c.setup) c.setup(settings);
  Enters(c.enters);
  Script({c.answer, key::kEscape});
  Run();
  EXPECT_EQ(c.stored(settings), c.expected);
}

// Cases that expect 0 first store a nonzero value, so an ignored answer would fail them. Yes is
// stored as -1 for the preload and as 1 for the warning flags and the bulletin menu, while yes to
// disabling ANSI detection stores 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, GeneralInfo2AnswerTest,
    ::testing::Values(
        AnswerCase{"PreloadYesStoresMinusOne", nullptr, 0, "Y",
                   [](const Settings& s) { return int{s.PreloadText}; }, -1},
        AnswerCase{"PreloadNoStoresZero", [](Settings& s) { s.PreloadText = -1; }, 0, "N",
                   [](const Settings& s) { return int{s.PreloadText}; }, 0},
        AnswerCase{"WarnFlagsYesStoresOne", nullptr, 1, "Y",
                   [](const Settings& s) { return int{s.WarnFlagsAtLogoff}; }, 1},
        AnswerCase{"PrivateTransfersNoStoresZero", [](Settings& s) { s.PrivateTransfers = 1; }, 4,
                   "N", [](const Settings& s) { return int{s.PrivateTransfers}; }, 0},
        AnswerCase{"DisableAnsiYesStoresZero", [](Settings& s) { s.AutoAnsiDetect = 1; }, 8, "Y",
                   [](const Settings& s) { return int{s.AutoAnsiDetect}; }, 0},
        AnswerCase{"DisableAnsiNoStoresOne", nullptr, 8, "N",
                   [](const Settings& s) { return int{s.AutoAnsiDetect}; }, 1},
        AnswerCase{"BulletinMenuYesStoresOne", nullptr, 12, "Y",
                   [](const Settings& s) { return int{s.ForceBulletinMenu}; }, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(GeneralInfo2Test, AnsiAnswerShowsAgainOnTheNextVisit) {
  settings.AutoAnsiDetect = 1;
  Enters(8);
  Script({"Y", key::kEscape});
  Run();
  // The second visit proves nothing unless the first stored 0, so the test stops here if it did
  // not.
  ASSERT_EQ(settings.AutoAnsiDetect, 0);
  Check([&] { EXPECT_EQ(Value(17), "Y"); });
  Script({key::kEscape});
  Run();
}

TEST_F(GeneralInfo2Test, SwapIsEditedAsItsText) {
  Enters(3);
  Script({"Y", key::kEscape});
  Run();
  EXPECT_EQ(settings.SwapOnShell, "Y");

  // Alt-C leaves it empty, which the next visit shows and stores as N.
  Enters(3);
  Script({key::kAltC, key::kEscape});
  Run();
  EXPECT_EQ(settings.SwapOnShell, "");
  // Only Escape is pressed, so the change from empty to N comes from the visit itself and not from
  // typing.
  Script({key::kEscape});
  Run();
  EXPECT_EQ(settings.SwapOnShell, "N");
}

TEST_F(GeneralInfo2Test, ArchiveLinesTakeFiveDigits) {
  Enters(11);
  // Five digits fill the field, so no Enter follows them. 99999 is also above 65535, so a 16-bit
  // setting could not hold it.
  Script({"99999", key::kEscape});
  Run();
  EXPECT_EQ(settings.ArchiveMaxLines, 99999);
}

}  // namespace
}  // namespace lumora
