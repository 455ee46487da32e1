// The user editor's field editors: the command keys and map cells through
// tables of key sequences, the whole editors through the headless console.
#include "maint/user_field_editors.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/edit_fixture.h"
#include "maint/maint_commands.h"

namespace lumora {
namespace {

using testing::EditTest;
using testing::KeySequence;

// A row of the text table. The exit and command are compared when `ends` is true, so rows that
// stay in the field leave both out. The default options are a five-column upper-case field on a
// record that is neither first nor last, and rows override them where one of these matters.
struct TextCase {
  const char* name;
  std::string entry;
  std::vector<int> keys;
  std::string text;
  bool ends;
  FieldExit exitCode = FieldExit::kNext;
  Command command = Command::kNone;
  UserTextOptions options = {5, true, false, {}};
};

UserTextOptions Cell() { return {1, true, true, {}}; }
// The inner pair says whether the record is the first and whether it is the last. Being first
// turns PgUp from kPageUp into kBottom, and being last turns PgDn from kPageDown into kTop; a
// swapped pair would break exactly those rows.
UserTextOptions OnFirst() { return {5, true, false, {true, false}}; }
UserTextOptions OnLast() { return {5, true, false, {false, true}}; }
UserTextOptions OnOnly() { return {5, true, false, {true, true}}; }
UserTextOptions Lower() { return {5, false, false, {}}; }

class UserTextModelTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(UserTextModelTest, KeysGiveTextExitAndCommand) {
  const TextCase& c = GetParam();
  FieldEditState state;
  // Seeded with a command other than kNone, so a row that expects kNone passes only if the model
  // resets the shared state itself when the field ends.
  state.ExitCommand = Command::kSearch;
  UserTextFieldModel model(c.entry, c.options, state);
  // Keys go in without asking WantsEnd in between, so a key that ends the field has to be the last
  // one of its row.
  for (int key : c.keys) model.Apply(key);
  EXPECT_EQ(model.Text(), c.text);
  EXPECT_EQ(model.WantsEnd(), c.ends);
  if (c.ends) {
    EXPECT_EQ(model.Exit(), c.exitCode);
    EXPECT_EQ(state.ExitCommand, c.command);
  }
}

// Typing overwrites from the first column: X over OLD gives XLD. In InsertAndDelete, Right moves
// to the C of AC, Ins and B give ABC, then Home and Del take off the A, leaving BC. Ctrl-End after
// one Right cuts from the B of ABCD on. The one-column map cells fill with a single key, so a
// letter or digit both sets the X and ends the field, and Left and Right there leave with
// kSwitchCell instead of moving.
const TextCase kTextCases[] = {
    {"TypedLettersAreUpperCased", "", KeySequence({"ab"}), "AB", false},
    {"LowerCaseStaysWhereAsked", "", KeySequence({"ab"}), "ab", false, FieldExit::kNext, Command::kNone, Lower()},
    {"TypingIntoTheLastColumnGoesOn", "", KeySequence({"abcde"}), "ABCDE", true, FieldExit::kNext},
    {"EscLeavesWithNoCommandAndKeepsTheEdit", "OLD", KeySequence({"X", key::kEscape}), "XLD", true, FieldExit::kLeave},
    {"UpGoesBack", "A", KeySequence({key::kUp}), "A", true, FieldExit::kPrevious},
    {"ShiftTabGoesBack", "A", KeySequence({key::kShiftTab}), "A", true, FieldExit::kPrevious},
    {"LeftInTheFirstColumnGoesBack", "A", KeySequence({key::kLeft}), "A", true, FieldExit::kPrevious},
    {"EnterGoesOn", "A", KeySequence({key::kEnter}), "A", true, FieldExit::kNext},
    {"PgDnIsNext", "A", KeySequence({key::kPgDn}), "A", true, FieldExit::kLeave, Command::kPageDown},
    {"PgDnOnTheLastRecordIsTop", "A", KeySequence({key::kPgDn}), "A", true, FieldExit::kLeave, Command::kTop, OnLast()},
    {"PgUpIsPrevious", "A", KeySequence({key::kPgUp}), "A", true, FieldExit::kLeave, Command::kPageUp},
    {"PgUpOnRecordOneIsBottom", "A", KeySequence({key::kPgUp}), "A", true, FieldExit::kLeave, Command::kBottom, OnFirst()},
    {"PgUpOnTheOnlyRecordIsBottom", "A", KeySequence({key::kPgUp}), "A", true, FieldExit::kLeave, Command::kBottom, OnOnly()},
    {"CtrlPgDnIsForward20", "A", KeySequence({key::kCtrlPgDn}), "A", true, FieldExit::kLeave, maint_command::kForward20},
    {"CtrlPgUpIsBack20", "A", KeySequence({key::kCtrlPgUp}), "A", true, FieldExit::kLeave, maint_command::kBack20},
    {"AltTIsTop", "A", KeySequence({key::kAltT}), "A", true, FieldExit::kLeave, Command::kTop},
    {"AltBIsBottom", "A", KeySequence({key::kAltB}), "A", true, FieldExit::kLeave, Command::kBottom},
    {"AltLRepeats", "A", KeySequence({key::kAltL}), "A", true, FieldExit::kLeave, Command::kRepeat},
    {"AltDDeletes", "A", KeySequence({key::kAltD}), "A", true, FieldExit::kLeave, Command::kDelete},
    {"AltAAdds", "A", KeySequence({key::kAltA}), "A", true, FieldExit::kLeave, Command::kAdd},
    {"AltSSearches", "A", KeySequence({key::kAltS}), "A", true, FieldExit::kLeave, Command::kSearch},
    {"AltMOpensTheMap", "A", KeySequence({key::kAltM}), "A", true, FieldExit::kLeave, maint_command::kMap},
    {"AltCClearsAndAltRRestores", "ABC", KeySequence({key::kAltC, "Q", key::kAltR}), "ABC", false},
    {"InsertAndDelete", "AC", KeySequence({key::kRight, key::kIns, "B", key::kHome, key::kDel}), "BC",
     false},
    {"CtrlEndCutsTheRest", "ABCD", KeySequence({key::kRight, key::kCtrlEnd}), "A", false},
    {"ForeignKeysAreIgnored",
     "A", KeySequence({key::kAltI, key::kCtrlHome, key::kF2, key::kF3, key::kF7, key::kF8}), "A", false},
    {"TrailingBackslashStays", "", KeySequence({"C:\\", key::kEnter}), "C:\\", true, FieldExit::kNext},
    {"MapCellTakesAnyLetterAsX", " ", KeySequence({"y"}), "X", true, FieldExit::kNext, Command::kNone, Cell()},
    {"MapCellTakesADigitAsX", " ", KeySequence({"7"}), "X", true, FieldExit::kNext, Command::kNone, Cell()},
    {"MapCellBlankClears", "X", KeySequence({" "}), "", true, FieldExit::kNext, Command::kNone, Cell()},
    {"MapCellLeftSwitches", "X", KeySequence({key::kLeft}), "X", true, FieldExit::kLeave, maint_command::kSwitchCell, Cell()},
    {"MapCellRightSwitches", "X", KeySequence({key::kRight}), "X", true, FieldExit::kLeave, maint_command::kSwitchCell, Cell()},
    {"MapCellPgDnIsNextEvenOnTheLastRecord", "X", KeySequence({key::kPgDn}), "X", true, FieldExit::kLeave, Command::kPageDown,
     UserTextOptions{1, true, true, {}}},
};

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, UserTextModelTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The exit has no default here because each row has to end the field; the test asserts that before
// it compares anything else.
struct NumberCase {
  const char* name;
  double entry;
  int digits;
  std::vector<int> keys;
  double value;
  FieldExit exitCode;
  Command command = Command::kNone;
};

class UserNumberModelTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(UserNumberModelTest, KeysGiveValueExitAndCommand) {
  const NumberCase& c = GetParam();
  FieldEditState state;
  state.ExitCommand = Command::kSearch;
  UserNumberFieldModel model(c.entry, c.digits, state);
  // Each key is preceded by BeginPass and a look at WantsEnd, so no key reaches a model that has
  // already ended.
  for (int key : c.keys) {
    model.BeginPass();
    if (model.WantsEnd()) break;
    model.Apply(key);
  }
  // One more pass after the last key lets the model act on it. Without this, a row such as 750 in
  // three digits could be judged before the full field has had its chance to end.
  model.BeginPass();
  ASSERT_TRUE(model.WantsEnd());
  EXPECT_EQ(model.Finish(), c.value);
  EXPECT_EQ(model.Exit(), c.exitCode);
  EXPECT_EQ(state.ExitCommand, c.command);
}

// The first digit replaces the old value instead of extending it: 750 typed over 120 gives 750,
// and 9 over 7 gives 9, not 79. Alt-R brings back the entry value but stays in the field, so that
// row needs Enter to end. The number model is given no first or last record, hence PgDn and PgUp
// have no kTop or kBottom rows here.
const NumberCase kNumberCases[] = {
    {"CalculatorTypingFillsAndGoesOn", 120, 3, KeySequence({"750"}), 750, FieldExit::kNext},
    {"EnterKeepsTheValue", 42, 3, KeySequence({key::kEnter}), 42, FieldExit::kNext},
    {"NegativeValues", 0, 3, KeySequence({"-5", key::kEnter}), -5, FieldExit::kNext},
    {"UpGoesBack", 7, 3, KeySequence({key::kUp}), 7, FieldExit::kPrevious},
    {"ShiftTabGoesBack", 7, 3, KeySequence({key::kShiftTab}), 7, FieldExit::kPrevious},
    {"EscKeepsTheTypedValue", 7, 3, KeySequence({"9", key::kEscape}), 9, FieldExit::kLeave},
    {"PgDnIsAlwaysNext", 7, 3, KeySequence({key::kPgDn}), 7, FieldExit::kLeave, Command::kPageDown},
    {"PgUpIsAlwaysPrevious", 7, 3, KeySequence({key::kPgUp}), 7, FieldExit::kLeave, Command::kPageUp},
    {"CtrlPgDnIsForward20", 7, 3, KeySequence({key::kCtrlPgDn}), 7, FieldExit::kLeave, maint_command::kForward20},
    {"CtrlPgUpIsBack20", 7, 3, KeySequence({key::kCtrlPgUp}), 7, FieldExit::kLeave, maint_command::kBack20},
    {"AltMOpensTheMap", 7, 3, KeySequence({"8", key::kAltM}), 8, FieldExit::kLeave, maint_command::kMap},
    {"AltLRepeats", 7, 3, KeySequence({key::kAltL}), 7, FieldExit::kLeave, Command::kRepeat},
    {"AltRRestores", 7, 3, KeySequence({"5", key::kAltR, key::kEnter}), 7, FieldExit::kNext},
    {"NineDigits", 0, 9, KeySequence({"123456789"}), 123456789, FieldExit::kNext},
};

INSTANTIATE_TEST_SUITE_P(Keys, UserNumberModelTest, ::testing::ValuesIn(kNumberCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class UserFieldEditorTest : public EditTest {};

TEST_F(UserFieldEditorTest, TextFieldEditsInPlaceAndShowsHelpWithoutClock) {
  state.HelpTopic = 3;
  // The keys are queued before the editor runs, since it reads them from the console itself. A and
  // B overwrite the O and L of OLD, and F1 in the middle must not disturb the edit, so the result
  // is ABD.
  console.Type("ab").Key(key::kF1).Key(key::kEnter);
  std::string value = "OLD";
  const FieldExit exit = EditUserTextField(ctx, {7, 19, 0x4f, 0x1b}, {12, true, false, {}}, value);
  EXPECT_EQ(exit, FieldExit::kNext);
  EXPECT_EQ(value, "ABD");
  EXPECT_EQ(helpShown, std::vector<int>{3});
  // The whole width of 12 is drawn, three letters and nine blanks, so nothing of a longer earlier
  // value could stay on the screen.
  EXPECT_EQ(console.Text(7, 19, 12), "ABD         ");
  EXPECT_EQ(console.Attr(7, 19), 0x1b) << "drawn in the value colour when it ends";
  EXPECT_EQ(console.Text(25, 1, 80), std::string(80, ' ')) << "no clock, no key status";
}

TEST_F(UserFieldEditorTest, NumberFieldEditsInPlaceAndReturnsTheCommand) {
  // Two digits leave the three-digit field unfilled, so it is still open when PgDn arrives and the
  // exit comes from that key.
  console.Type("25").Key(key::kPgDn);
  double value = 10;
  const FieldExit exit = EditUserNumberField(ctx, {10, 19, 0x4f, 0x1a}, 3, value);
  EXPECT_EQ(exit, FieldExit::kLeave);
  EXPECT_EQ(state.ExitCommand, Command::kPageDown);
  EXPECT_EQ(value, 25);
  EXPECT_EQ(console.Text(10, 19, 3), " 25");
  // The number is right-aligned in three columns, so column 19 holds a blank and column 20 the
  // first digit.
  EXPECT_EQ(console.Attr(10, 20), 0x1a);
}

}  // namespace
}  // namespace lumora
