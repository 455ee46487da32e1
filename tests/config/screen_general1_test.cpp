// Screen [B], General Information #1: drawing, field rules and navigation.
#include "config/screen_general1.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/edit_fixture.h"

namespace lumora {
namespace {

using testing::EditTest;

// Holds its own Settings and calls the editor directly. The starting values are ones the tests
// look for again, such as the 10 minutes and 100 KB that must return after a refused entry.
class GeneralInfo1Test : public EditTest {
 protected:
  GeneralInfo1Test() {
    s.BbsName = "Test Board";
    s.SysopName = "SYSOP";
    s.EventWarnMins = 10;
    s.ZipCommentsText = "N";
    s.MinUploadSpaceKb = 100;
    s.MaxCaptureMsgs = 50;
    s.PageStartTime = "08:00";
    s.PageStopTime = "22:00";
  }
  void Run() {
    EditGeneralInfo1(ctx, s);
    // Leftover keys mean the editor was left sooner than the script expected; the screen dump
    // shows where it stood.
    EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  }
  // Fields from the board name on, with Enter: field 1 is the board name.
  void EnterTimes(int count) {
    // The counts used in the tests rely on questionnaires being off, which skips row 8: six Enters
    // reach row 12. With questionnaires on, the same field would take seven.
    for (int i = 0; i < count; ++i) console.Key(key::kEnter);
  }
  // The field being edited is the one at the cursor.
  void ExpectAt(int row, int column = 0) {
    // The check runs later, while the editor plays the script, when this call has long returned;
    // row and column are therefore captured by value.
    console.Then([this, row, column] {
      EXPECT_EQ(dos.CursorRow(), row);
      // Column 0 means that the column is not checked. It matters on row 23, where both page times
      // share one row.
      if (column != 0) {
        EXPECT_EQ(dos.CursorCol(), column);
      }
    });
  }
  // Values start in column 38 except for the page times, which pass their own column.
  std::string Value(int row, int length, int column = 38) const {
    return console.Text(row, column, length);
  }
  Settings s;
};

TEST_F(GeneralInfo1Test, DrawsLabelsAndValues) {
  s.BbsName.clear();
  s.TodayEnabled = 2;
  s.ScriptQuestCount = 7;  // questionnaires are off: the count goes to 0
  s.UploadTimeCredit = 1.5f;
  // Queued ahead of Esc, so it sees the first drawing, while the board name setting itself has not
  // been stored yet.
  console.Then([&] {
    EXPECT_EQ(console.Text(4, 3, 34), " Name of Your BBS                :");
    EXPECT_EQ(console.Attr(4, 3), colours.labelColour);
    EXPECT_EQ(Value(4, 36), kDefaultBbsName);
    // The escape is a backquote; it ends before the T, which is not a hexadecimal digit.
    EXPECT_EQ(console.Text(6, 3, 34), " Enable the \x60TODAY' function     :");
    EXPECT_EQ(Value(6, 1), "Y") << "any non-zero value";
    EXPECT_EQ(Value(7, 1), "N");
    EXPECT_EQ(Value(8, 2), "0 ");
    EXPECT_EQ(Value(12, 2), "10");
    EXPECT_EQ(Value(15, 1), "N");
    EXPECT_EQ(Value(21, 4), "1.5 ");
    EXPECT_EQ(console.Attr(21, 38), colours.valueColour);
    EXPECT_EQ(console.Text(23, 12, 23), "Sysop Page Start Time: ");
    EXPECT_EQ(console.Text(23, 40, 24), "   Sysop Page Stop Time:");
    EXPECT_EQ(console.Attr(23, 12), 0x1e) << "yellow on blue";
    EXPECT_EQ(Value(23, 5, 35), "08:00") << "shown even when not edited";
    EXPECT_EQ(Value(23, 5, 65), "22:00");
  });
  console.Key(key::kEscape);
  Run();
  EXPECT_EQ(s.BbsName, kDefaultBbsName) << "stored once the field is left";
  EXPECT_EQ(s.ScriptQuestCount, 0);
  EXPECT_EQ(state.ExitCommand, Command::kNone);
}

class MonochromeGeneralInfo1Test : public GeneralInfo1Test {
 protected:
  // Runs after the base constructors, so these colours replace the ones set there before the
  // editor draws anything.
  MonochromeGeneralInfo1Test() { colours = ScreenColours::For(true); }
};

TEST_F(MonochromeGeneralInfo1Test, UsesTheMonochromeColours) {
  console.Key(key::kEscape);
  Run();
  EXPECT_EQ(console.Attr(5, 3), 0x0f);
  EXPECT_EQ(console.Attr(5, 38), 0x07);
  EXPECT_EQ(console.Attr(23, 12), 0x0f);
}

// Turning questionnaires off clears the count on the screen and in the settings, 5 to 0, and takes
// row 8 out of the chain both ways: from row 7 on to row 10, and with Shift-Tab straight back.
TEST_F(GeneralInfo1Test, QuestionnairesOffZeroesAndSkipsTheCount) {
  s.ScriptQuestEnabled = 1;
  s.ScriptQuestCount = 5;
  EnterTimes(3);
  ExpectAt(7);
  console.Key('n');  // a full yes/no field moves on by itself
  ExpectAt(10);
  console.Then([&] {
    EXPECT_EQ(Value(8, 2), "0 ");
    EXPECT_EQ(s.ScriptQuestCount, 0);
  });
  console.Key(key::kShiftTab);
  ExpectAt(7);
  console.Key(key::kEscape);
  Run();
  EXPECT_EQ(s.ScriptQuestEnabled, 0);
}

// The chain follows the answer just given, not the one the screen was opened with, so y opens row
// 8 at once.
TEST_F(GeneralInfo1Test, QuestionnairesOnEditTheCount) {
  s.ScriptQuestEnabled = 0;
  EnterTimes(3);
  console.Key('y');
  ExpectAt(8);
  // The second digit moves on by itself; an Enter after it would go one field too far.
  console.Keys({'1', '2'});  // fills the two positions
  ExpectAt(10);
  console.Key(key::kShiftTab);
  ExpectAt(8);
  console.Key(key::kEscape);
  Run();
  EXPECT_EQ(s.ScriptQuestEnabled, 1);
  EXPECT_EQ(s.ScriptQuestCount, 12);
}

// 75 and -5 each fill both positions and are refused without a tone, and the old 10 comes back.
// The next digits replace it, so 60, the upper limit, is accepted and the cursor moves on to row
// 15.
TEST_F(GeneralInfo1Test, MinutesBeforeTheEventAcceptOnlyZeroToSixty) {
  EnterTimes(6);
  ExpectAt(12);
  console.Keys({'7', '5'});
  ExpectAt(12);
  console.Then([&] {
    EXPECT_EQ(Value(12, 2), "10") << "the stored value comes back";
    EXPECT_EQ(s.EventWarnMins, 10);
  });
  console.Keys({'-', '5'});
  ExpectAt(12);
  console.Keys({'6', '0'});
  ExpectAt(15);
  console.Key(key::kEscape);
  Run();
  EXPECT_EQ(s.EventWarnMins, 60);
  EXPECT_TRUE(console.Tones().empty());
}

// 32767 is the largest signed 16-bit number. One more is refused, the old 100 comes back
// right-aligned, and the limit itself passes without a second tone.
TEST_F(GeneralInfo1Test, DriveSpaceAbove32767IsRefusedWithATone) {
  EnterTimes(8);
  ExpectAt(16);
  console.Type("32768");
  ExpectAt(16);
  console.Then([&] {
    EXPECT_EQ(Value(16, 5), "  100");
    EXPECT_EQ(console.Tones(), std::vector<int>{2});
  });
  console.Type("32767");
  ExpectAt(17);
  console.Key(key::kEscape);
  Run();
  EXPECT_EQ(s.MinUploadSpaceKb, 32767);
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
}

// An entry of 0 is accepted but replaced, so the old 50 becomes 25 and not 0.
TEST_F(GeneralInfo1Test, ZeroMessagesToCaptureIsStoredAs25) {
  EnterTimes(9);
  ExpectAt(17);
  console.Keys({'0', key::kEnter, key::kEscape});
  Run();
  EXPECT_EQ(s.MaxCaptureMsgs, 25);
}

// One answer is kept twice, as a number and as a letter, and both must change together: y gives 1
// and Y, an emptied field gives 0 and N.
TEST_F(GeneralInfo1Test, ZipCommentsKeepTheTextTwin) {
  s.ZipComments = 0;
  EnterTimes(7);
  ExpectAt(15);
  // The y already moves on to the next field, so Shift-Tab is needed to come back to row 15.
  console.Keys({'y', key::kShiftTab});
  ExpectAt(15);
  console.Then([&] {
    EXPECT_EQ(s.ZipComments, 1);
    EXPECT_EQ(s.ZipCommentsText, "Y");
  });
  console.Keys({key::kAltC, key::kEscape});
  Run();
  EXPECT_EQ(s.ZipComments, 0);
  EXPECT_EQ(s.ZipCommentsText, "N") << "an empty answer is stored as N";
}

TEST_F(GeneralInfo1Test, UploadTimeCreditHasTwoDecimals) {
  s.UploadTimeCredit = 0.3333333f;
  // Before editing, the number is drawn with all its digits and no leading zero; the two decimals
  // appear once the field has been edited.
  console.Then([&] { EXPECT_EQ(Value(21, 8), ".3333333"); });
  EnterTimes(13);
  ExpectAt(21);
  // The first two digits go before the point and the third after it, so 1, 2, 5 reads 12.50. The
  // eleven columns compared next also show that nothing of the longer old text is left behind.
  console.Keys({'1', '2', '5', key::kEnter});
  ExpectAt(22);
  console.Then([&] { EXPECT_EQ(Value(21, 11), "12.50      "); });
  console.Key(key::kEscape);
  Run();
  EXPECT_FLOAT_EQ(s.UploadTimeCredit, 12.5f);
}

// The fields form a ring: Shift-Tab on the first goes to the last and Enter on the last returns to
// the first. With the chat limit off, the last is row 22.
TEST_F(GeneralInfo1Test, WithoutChatLimitTheChainSkipsThePageTimes) {
  s.LimitSysopChat = 0;
  console.Key(key::kShiftTab);
  ExpectAt(22);
  console.Key(key::kEnter);
  ExpectAt(4);
  console.Key(key::kEscape);
  Run();
}

// The limit adds two stops at the end of the ring, start time and stop time, so three Shift-Tabs
// from the board name are needed to reach row 22.
TEST_F(GeneralInfo1Test, WithChatLimitTheChainGoesThroughThePageTimes) {
  s.LimitSysopChat = 1;
  console.Key(key::kShiftTab);
  ExpectAt(23, 65);
  console.Key(key::kShiftTab);
  ExpectAt(23, 35);
  console.Key(key::kShiftTab);
  ExpectAt(22);
  console.Key(key::kEnter);
  ExpectAt(23, 35);
  console.Key(key::kAltC).Type("0930");
  console.Key(key::kEnter);
  ExpectAt(23, 65);
  console.Key(key::kEnter);
  ExpectAt(4);
  console.Key(key::kEscape);
  Run();
  // The time is stored as typed; no colon is put in.
  EXPECT_EQ(s.PageStartTime, "0930");
}

// The next field is chosen after the answer is stored: from row 22 the old setting would have led
// back to the board name.
TEST_F(GeneralInfo1Test, SwitchingChatLimitOnLeadsToThePageTimes) {
  s.LimitSysopChat = 0;
  console.Key(key::kShiftTab);
  ExpectAt(22);
  console.Key('y');
  ExpectAt(23, 35);
  console.Key(key::kEscape);
  Run();
  EXPECT_EQ(s.LimitSysopChat, 1);
}

// Typing replaces the old name without Alt-C. PgDn stores the open field as Esc does, but leaves
// kPageDown as the exit command where Esc leaves kNone.
TEST_F(GeneralInfo1Test, PgDnStoresTheFieldAndLeavesDown) {
  console.Key(key::kEnter).Type("new sysop").Key(key::kPgDn);
  Run();
  EXPECT_EQ(s.SysopName, "NEW SYSOP");
  EXPECT_EQ(state.ExitCommand, Command::kPageDown);
}

// A single digit does not fill the two positions, so it is PgDn that completes the entry and
// stores 5.
TEST_F(GeneralInfo1Test, PgDnOnANumberStoresIt) {
  EnterTimes(6);
  console.Keys({'5', key::kPgDn});
  Run();
  EXPECT_EQ(s.EventWarnMins, 5);
  EXPECT_EQ(state.ExitCommand, Command::kPageDown);
}

// Nothing is typed: leaving the field is enough to cut the 45 characters set here to 40.
TEST_F(GeneralInfo1Test, BoardNameIsCutToFortyCharacters) {
  s.BbsName = std::string(45, 'x');
  console.Key(key::kEscape);
  Run();
  EXPECT_EQ(s.BbsName, std::string(40, 'x'));
}

}  // namespace
}  // namespace lumora
