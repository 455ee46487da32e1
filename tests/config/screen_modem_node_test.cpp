// Screen [D], Modem / Node / Subscription Information, through the headless
// console.
#include "config/screen_modem_node.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "platform/keys.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/screen_settings.h"

namespace lumora {
namespace {

using testing::KeyItem;
using testing::ScreenTest;
using testing::ModemNodeSettings;

// Help topics, which tell the fields apart while the script runs.
constexpr int kModemInitTopic = 6;
// The interrupt and address fields report this topic too, so the tests tell them apart from the
// port by the text on row 6.
constexpr int kPortTopic = 28;
constexpr int kOpenBaudTopic = 7;
constexpr int kSubscriptionTopic = 22;
constexpr int kNewUserDaysTopic = 61;
constexpr int kExpiredLevelTopic = 24;
constexpr int kRingBackTopic = 25;
constexpr int kRingBackWaitTopic = 26;
constexpr int kNodeNumberTopic = 27;

class ModemNodeTest : public ScreenTest {
 protected:
  // Runs before each test body, so a test changes only the settings it is about.
  ModemNodeTest() { ModemNodeSettings(settings); }
  // Enter on this many fields from the first one keeps their values.
  void Enters(int count) {
    // The count depends on which fields are skipped. Ring-back mode is 9 Enters away with
    // subscriptions off, but 12 with them on, because the three subscription fields then come in
    // between.
    for (int i = 0; i < count; ++i) console.Key(key::kEnter);
  }
  void Run() { RunScreen(EditModemNode); }
};

// Only Escape is pressed, so every change found in the settings afterwards was made by showing the
// screen, not by an edit.
TEST_F(ModemNodeTest, DrawsLabelsAndValuesAfterTheShowingRules) {
  settings.ModemInit = "at z s0=1";
  settings.AnswerRing = 3;
  settings.NewUserSubsDays = 30;  // subscription mode is off
  settings.RingBackMode = 1;
  // Too short a wait while ring-back is on: it is replaced by 45, as 20 is in the table of cases
  // below.
  settings.RingBackWaitSecs = 10;
  settings.FilterHighAscii = 2;
  Script({key::kEscape});
  Run();

  EXPECT_EQ(From(5, 3), " Modem Initialization String     : ATZS0=1");
  EXPECT_EQ(settings.ModemInit, "ATZS0=1") << "the setting itself loses its blanks";
  EXPECT_EQ(From(6, 3), " Comm Port  (0 - 4)              : 1") << "no interrupt or address yet";
  EXPECT_EQ(Text(8, 3, 36), " Lock Comm Port at opening baud  : N");
  // The label starts in column 49 and the number in column 66. A value as first drawn is
  // left-aligned, so 3 is followed by a blank; once edited, a single digit shows with the blank in
  // front, as in \" 1\".
  EXPECT_EQ(Text(8, 49, 19), "Answer on Ring # 3 ") << "the ring number covers the colon";
  EXPECT_EQ(From(13, 3), " Operate in a Subscription mode        : N");
  EXPECT_EQ(From(14, 3), " Default New User Subscription in Days : 0");
  EXPECT_EQ(settings.NewUserSubsDays, 0);
  EXPECT_EQ(From(19, 3), " Seconds to Wait For 'Ring Back' : 45");
  EXPECT_EQ(settings.RingBackWaitSecs, 45);
  EXPECT_EQ(From(23, 3), " Filter all high ascii characters: Y");
  EXPECT_EQ(From(24, 3), " Using a 'front-end' to load LMRA: N");
  EXPECT_EQ(console.Attr(5, 3), colours.labelColour);
  EXPECT_EQ(console.Attr(6, 38), colours.valueColour);
}

TEST_F(ModemNodeTest, PortAboveFourIsRefusedAndPortThreeAsksForItsDetails) {
  // Enter passes the modem string. The port is a single digit, so 5 is judged as soon as it is
  // typed, without another Enter.
  Script({key::kEnter, "5"});
  Check([&] {
    EXPECT_EQ(console.Tones(), std::vector<int>{2});
    EXPECT_EQ(Text(6, 38, 1), "5") << "the refused port is shown again";
    EXPECT_EQ(state.HelpTopic, kPortTopic);
  });
  // Typing replaces the refused 5. Port 3 is accepted without a tone, which is why the list at the
  // end still holds a single 2.
  Script({"3"});
  Check([&] {
    EXPECT_EQ(Text(6, 47, 6), "IRQ ? ");
    EXPECT_EQ(Text(6, 53, 4), "&H4 ") << "proposed for an empty interrupt";
    EXPECT_EQ(Text(6, 61, 10), "ADDRESS ? ");
  });
  // Esc in either detail field does not leave the screen.
  Script({key::kEscape});
  // The first Escape took the proposed interrupt and moved on to the address, so this check sees
  // the second proposal.
  Check([&] {
    EXPECT_EQ(Text(6, 71, 6), "&H3F8 ") << "proposed for an empty address";
    EXPECT_EQ(state.HelpTopic, kPortTopic);
  });
  Script({key::kEscape});
  ExpectEditing(kOpenBaudTopic, "on to the baud rate after the details");
  // The two earlier Escapes were used up by the detail fields; this one, on the baud rate, leaves
  // the screen.
  Script({key::kEscape});
  Run();

  EXPECT_EQ(settings.CommPort, 3);
  EXPECT_EQ(settings.CommPortIrq, "&H4");
  EXPECT_EQ(settings.CommPortAddress, "&H3F8");
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
}

TEST_F(ModemNodeTest, PortDetailsKeepTheirValuesAndStepBackWithThePort) {
  settings.CommPort = 4;
  settings.CommPortIrq = "&H5";
  settings.CommPortAddress = "&H2E8";
  // Up on port 4 still leads through the interrupt and address first. The direction is remembered,
  // so finishing them goes back to the modem string instead of on to the baud rate.
  Script({key::kEnter, key::kUp});
  Check([&] { EXPECT_EQ(Text(6, 53, 4), "&H5 "); });
  // Alt-C empties the field so that the new text does not mix with &H5. The first Enter ends the
  // interrupt and the second keeps the address as it was.
  Script({key::kAltC, "&h7", key::kEnter, key::kEnter});
  ExpectEditing(kModemInitTopic, "Up on the port goes back to the modem string");
  Script({key::kEscape});
  Run();

  // Typed as &h7 and stored in capitals.
  EXPECT_EQ(settings.CommPortIrq, "&H7");
  EXPECT_EQ(settings.CommPortAddress, "&H2E8");
}

TEST_F(ModemNodeTest, PortsWithoutDetailsBlankTheirPlace) {
  // Puts old details on the screen in another colour, so the test can see that both the text and
  // its attribute are replaced. A place that was blank from the start would prove nothing.
  dos.PrintAt("IRQ ? &H4      ADDRESS ? &H3F8", 6, 47, 0x07);
  Script({key::kEnter, "2"});
  ExpectEditing(kOpenBaudTopic);
  Check([&] {
    EXPECT_EQ(From(6, 47), "");
    EXPECT_EQ(console.Attr(6, 47), colours.labelColour);
  });
  Script({key::kEscape});
  Run();
  EXPECT_EQ(settings.CommPort, 2);
}

// A value typed into one field and what becomes of it.
struct RuleCase {
  const char* name;
  std::function<void(Settings&)> setup;
  int enters;                    // Enter on the fields before it
  // A value that fills its field, such as 11 or 256, is taken without Enter; a shorter one, such
  // as 0 or -5, needs it.
  std::vector<int> keys;         // typed there (and after a repeat)
  int row, column;               // where the field shows...
  // Its length also decides how many columns are compared, so the blank in \" 45\" is part of the
  // check.
  std::string shown;             // ...this once the keys are read
  std::function<int(const Settings&)> stored;
  int expected;
  // The complete list for the visit: one 2 for each refusal, and empty when a value is kept or
  // quietly corrected.
  std::vector<int> tones;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ModemNodeRuleTest : public ModemNodeTest, public ::testing::WithParamInterface<RuleCase> {};

// The field is read before the closing Escape, so a correction has to be visible at once, while
// the setting is compared only after the screen has closed.
TEST_P(ModemNodeRuleTest, StoresCorrectsOrRefuses) {
  const RuleCase& c = GetParam();
  if (c.setup) c.setup(settings);
  Enters(c.enters);
  Script(c.keys);
  Check([&] { EXPECT_EQ(Text(c.row, c.column, static_cast<int>(c.shown.size())), c.shown); });
  Script({key::kEscape});
  Run();
  EXPECT_EQ(c.stored(settings), c.expected);
  EXPECT_EQ(console.Tones(), c.tones);
}

// The three subscription fields are skipped while the mode is off. Without this setup, 9 Enters
// would reach ring-back mode instead of the new-user days.
auto SubscriptionOn = [](Settings& s) { s.SubscriptionMode = 1; };

// Naming the list type lets a braced mix of texts and key codes convert to KeyItem, which a
// template argument could not deduce from the braces.
std::vector<int> Keys(std::initializer_list<KeyItem> items) { return testing::KeySequence(items); }

// Some bad values are corrected in silence: ring 0 or 11 becomes 1, baud 0 becomes 300 and a wait
// of 20 becomes 45. Others sound a tone and keep the cursor in place: days of -1, level 256, node
// number 0 or 100 and node count 0. A stored value is judged as well, so Enter on an unedited node
// number of 100 is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, ModemNodeRuleTest,
    ::testing::Values(
        RuleCase{"AnswerRingZeroBecomesOne", nullptr, 4, Keys({"0", key::kEnter}), 8, 66, " 1",
                 [](const Settings& s) { return int{s.AnswerRing}; }, 1, {}},
        RuleCase{"AnswerRingElevenBecomesOne", nullptr, 4, Keys({"11"}), 8, 66, " 1",
                 [](const Settings& s) { return int{s.AnswerRing}; }, 1, {}},
        RuleCase{"AnswerRingTenIsKept", nullptr, 4, Keys({"10"}), 8, 66, "10",
                 [](const Settings& s) { return int{s.AnswerRing}; }, 10, {}},
        RuleCase{"NegativeConnectWaitIsKept", nullptr, 5, Keys({"-5"}), 9, 38, "-5",
                 [](const Settings& s) { return int{s.ConnectWaitSecs}; }, -5, {}},
        RuleCase{"MinimumBaudZeroBecomes300", nullptr, 6, Keys({"0", key::kEnter}), 10, 38, " 300",
                 [](const Settings& s) { return int{s.MinBaud}; }, 300, {}},
        RuleCase{"NegativeSubscriptionDaysRefused", SubscriptionOn, 9,
                 Keys({"-1", key::kEnter, "30", key::kEnter}), 14, 44, " 30",
                 [](const Settings& s) { return int{s.NewUserSubsDays}; }, 30, {2}},
        RuleCase{"ExpiredLevel256RefusedThen255Kept", SubscriptionOn, 11, Keys({"256", "255"}), 16, 44, "255",
                 [](const Settings& s) { return int{s.SubsExpiredLevel}; }, 255, {2}},
        RuleCase{"RingBackWaitTwentyBecomes45", [](Settings& s) {
                   // The wait can be reached only with ring-back on. Starting from 60 makes the
                   // change to 45 visible.
                   s.RingBackMode = 1;
                   s.RingBackWaitSecs = 60;
                 },
                 10, Keys({"20", key::kEnter}), 19, 38, " 45",
                 [](const Settings& s) { return int{s.RingBackWaitSecs}; }, 45, {}},
        // After the refusal the stored 0 is proposed as 1, which Esc takes.
        RuleCase{"NodeNumberZeroRefused", nullptr, 10, Keys({"0", key::kEnter}), 21, 38, " 1",
                 [](const Settings& s) { return int{s.NodeNumber}; }, 1, {2}},
        RuleCase{"NodeNumber100Refused", [](Settings& s) { s.NodeNumber = 100; }, 10,
                 Keys({key::kEnter, "5", key::kEnter}), 21, 38, " 5",
                 [](const Settings& s) { return int{s.NodeNumber}; }, 5, {2}},
        // Esc does not leave a refused node count.
        RuleCase{"NodeCountZeroRefusedEvenOnEsc", nullptr, 11,
                 Keys({"0", key::kEnter, key::kEscape, "3", key::kEnter}), 22, 38, " 3",
                 [](const Settings& s) { return int{s.NodeCount}; }, 3, {2, 2}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ModemNodeTest, SubscriptionOffZeroesAndSkipsItsFields) {
  settings.SubscriptionMode = 1;
  settings.NewUserSubsDays = 30;
  settings.SubsWarnDays = 5;
  settings.SubsExpiredLevel = 20;
  // Eight Enters stop on the subscription question itself; the ninth, in the script below, keeps
  // it on and enters the days.
  Enters(8);
  Script({key::kEnter});
  ExpectEditing(kNewUserDaysTopic, "with subscriptions the days come next");
  Script({key::kUp, "N"});
  ExpectEditing(kRingBackTopic, "switched off, the three fields are skipped");
  // The zeros appear as soon as N is answered, before the screen is left. The trailing blanks
  // prove that no digit of the old 30 or 20 remains.
  Check([&] {
    EXPECT_EQ(Text(14, 44, 3), "0  ");
    EXPECT_EQ(Text(15, 44, 3), "0  ");
    EXPECT_EQ(Text(16, 44, 3), "0  ");
  });
  // Skipping has to work in both directions, or Up would land on the expired level, which is no
  // longer in use.
  Script({key::kUp});
  ExpectEditing(kSubscriptionTopic, "and skipped going back");
  Script({key::kEscape});
  Run();
  EXPECT_EQ(settings.SubscriptionMode, 0);
  EXPECT_EQ(settings.NewUserSubsDays, 0);
  EXPECT_EQ(settings.SubsWarnDays, 0);
  EXPECT_EQ(settings.SubsExpiredLevel, 0);
}

TEST_F(ModemNodeTest, SubscriptionOnGoesBackThroughItsFields) {
  settings.SubscriptionMode = 1;
  // Eight fields lead to the subscription question; that question and its three fields make
  // twelve.
  Enters(12);
  ExpectEditing(kRingBackTopic);
  Script({key::kUp});
  ExpectEditing(kExpiredLevelTopic);
  Script({key::kEscape});
  Run();
}

TEST_F(ModemNodeTest, RingBackOffZeroesAndSkipsTheWait) {
  settings.RingBackMode = 1;
  settings.RingBackWaitSecs = 60;
  Enters(9);
  // N clears the old 60 and jumps over the wait to the node number, and Up from there jumps over
  // it again.
  Script({"N"});
  ExpectEditing(kNodeNumberTopic);
  Check([&] { EXPECT_EQ(Text(19, 38, 3), "0  "); });
  Script({key::kUp});
  ExpectEditing(kRingBackTopic);
  Script({key::kEscape});
  Run();
  EXPECT_EQ(settings.RingBackMode, 0);
  EXPECT_EQ(settings.RingBackWaitSecs, 0);
}

TEST_F(ModemNodeTest, RingBackOnProposesFortyFiveSeconds) {
  Enters(9);
  Script({"Y"});
  ExpectEditing(kRingBackWaitTopic);
  Check([&] { EXPECT_EQ(Text(19, 38, 3), " 45"); });
  // Nothing is typed in the wait field. Escape accepts the proposed 45, which is how it reaches
  // the setting.
  Script({key::kEscape});
  Run();
  EXPECT_EQ(settings.RingBackWaitSecs, 45);
}

}  // namespace
}  // namespace lumora
