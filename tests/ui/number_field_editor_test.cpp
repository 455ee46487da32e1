// The numeric field editor: calculator entry, the keys, and what the field
// shows while and after it is edited.
#include "ui/number_field_editor.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/edit_fixture.h"

namespace lumora {
namespace {

using testing::EditTest;
using testing::KeySequence;

constexpr int kRow = 8;
constexpr int kColumn = 38;

// Keys and checks are queued before the editor starts and are used up while it runs, so a test
// lists them in the order they should happen. Tests that look at the screen between keys build the
// queue themselves and call Run; the others hand all their keys to Edit.
class NumberFieldEditorTest : public EditTest {
 protected:
  // Runs the editor on `value` with the keys; returns the exit.
  FieldExit Edit(double& value, int digits, int decimals, std::initializer_list<testing::KeyItem> keys) {
    Script(keys);
    return Run(value, digits, decimals);
  }
  FieldExit Run(double& value, int digits, int decimals) {
    // The options carry only the column, so the row has to come from the cursor position set here.
    dos.Locate(kRow, kColumn);
    const FieldExit exitCode = EditNumberField(
        ctx, value,
        {.digits = digits, .decimals = decimals, .column = kColumn, .colour = colours.editColour});
    EXPECT_TRUE(console.ScriptDone()) << "every key is read";
    return exitCode;
  }
  std::string Field(int width) const { return console.Text(kRow, kColumn, width); }
  // Expects the field text and the cursor's position within the field.
  void ExpectShown(const std::string& shown, int cursor) {
    // The check runs later, inside Run, when this call has already returned; shown and cursor are
    // therefore captured by copy.
    console.Then([this, shown, cursor] {
      EXPECT_EQ(Field(static_cast<int>(shown.size())), shown);
      // CursorCol is a screen column. Counted from 1 within the field, column 38 becomes 1 and
      // column 40 becomes 3.
      EXPECT_EQ(dos.CursorCol() - kColumn + 1, cursor) << "cursor with " << shown;
    });
  }
};

// The first digit replaces the old 120 instead of adding to it, and later digits push the number
// left: 7, 75, 750. No Enter is queued, because the third digit fills the field and ends it.
TEST_F(NumberFieldEditorTest, DigitsEnterFromTheRightAndAFullFieldEndsItself) {
  ExpectShown("120", 1);
  console.Key('7');
  ExpectShown("  7", 3);
  console.Key('5');
  ExpectShown(" 75", 3);
  console.Key('0');
  double value = 120;
  EXPECT_EQ(Run(value, 3, 0), FieldExit::kNext);
  EXPECT_EQ(value, 750);
  EXPECT_EQ(Field(3), "750");
  EXPECT_EQ(console.Attr(kRow, kColumn), colours.valueColour);
}

TEST_F(NumberFieldEditorTest, ZeroShowsAsBlanksAndAsZeroAtTheLeftAfterwards) {
  ExpectShown("   ", 3);
  console.Then([&] { EXPECT_EQ(console.Attr(kRow, kColumn), colours.editColour); });
  double value = 0;
  EXPECT_EQ(Edit(value, 3, 0, {key::kEnter}), FieldExit::kNext);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Field(3), "0  ");
}

// Two digits, the point and two decimals make five columns, so the last one is kColumn + 4. Its
// colour shows that the final repaint reaches the end of the field and not just the single 0.
TEST_F(NumberFieldEditorTest, ZeroWithDecimalsCoversTheWholeField) {
  double value = 0;
  Edit(value, 2, 2, {key::kEnter});
  EXPECT_EQ(Field(5), "0    ");
  EXPECT_EQ(console.Attr(kRow, kColumn + 4), colours.valueColour);
}

// Integer digits shift in from the right until both places are taken. Then the cursor steps over
// the point to position 4, and the decimals overwrite the zeros from left to right.
TEST_F(NumberFieldEditorTest, DecimalsFollowTheIntegerPart) {
  ExpectShown("  .00", 2);
  console.Key('1');
  ExpectShown(" 1.00", 2);
  console.Key('2');
  ExpectShown("12.00", 4);  // on the first decimal
  console.Key('5');
  ExpectShown("12.50", 5);
  console.Key(key::kEnter);
  double value = 0;
  EXPECT_EQ(Run(value, 2, 2), FieldExit::kNext);
  EXPECT_DOUBLE_EQ(value, 12.5);
  EXPECT_EQ(Field(5), "12.50");
}

TEST_F(NumberFieldEditorTest, PointJumpsToTheDecimals) {
  console.Key('1').Key('.');
  ExpectShown(" 1.00", 4);
  console.Key('5').Key(key::kEnter);
  double value = 0;
  Run(value, 2, 2);
  EXPECT_DOUBLE_EQ(value, 1.5);
}

TEST_F(NumberFieldEditorTest, PointIsIgnoredWithoutDecimals) {
  double value = 0;
  Edit(value, 3, 0, {"1.2", key::kEnter});
  EXPECT_EQ(value, 12);
}

TEST_F(NumberFieldEditorTest, MinusOnlyOnceAndInFront) {
  struct Case {
    std::vector<int> keys;
    double value;
  };
  // Every case has three positions. In 5- and 12- the minus comes after a digit and is dropped, so
  // the value stays positive.
  const Case cases[] = {
      {KeySequence({"-5", key::kEnter}), -5},
      {KeySequence({"--5", key::kEnter}), -5},
      {KeySequence({"5-", key::kEnter}), 5},
      {KeySequence({"12-", key::kEnter}), 12},
      {KeySequence({"-12"}), -12},  // the sign takes a position: the field is full
  };
  for (const Case& c : cases) {
    // The cases share the fixture's state, so each one starts from a fresh copy and inherits
    // nothing from the case before.
    state = FieldEditState{};
    Script(c.keys);
    double value = 0;
    Run(value, 3, 0);
    EXPECT_EQ(value, c.value) << ::testing::PrintToString(c.keys);
  }
}

// After a typed 1, Left or Right makes the next digit begin a new number, so 7 gives 7. F1 leaves
// the entry open, and the same 7 gives 17.
TEST_F(NumberFieldEditorTest, LeftAndRightStartANewNumberButF1DoesNot) {
  struct Case {
    int key;
    double value;
  };
  for (const Case& c : {Case{key::kLeft, 7}, Case{key::kRight, 7}, Case{key::kF1, 17}}) {
    state = FieldEditState{};
    Script({"1", c.key, "7", key::kEnter});
    double value = 0;
    Run(value, 2, 2);
    EXPECT_EQ(value, c.value) << "key " << c.key;
  }
  // Only one of the three cases presses F1, so help opens once.
  EXPECT_EQ(helpShown.size(), 1u);
}

TEST_F(NumberFieldEditorTest, EditingKeys) {
  struct Case {
    const char* name;
    double entry;
    int digits, decimals;
    std::vector<int> keys;
    double value;
    FieldExit exitCode;
    Command command;
  };
  // Del on the leading 1 of 120 leaves 20, but after Right the cursor is on the 2 and Del changes
  // nothing. In 12.3 Backspace returns to the first decimal, where 9 overwrites the 3 and gives
  // 12.9.
  const Case cases[] = {
      {"alt-r restores the entry value", 42, 3, 0, KeySequence({"99", key::kAltR, key::kEnter}), 42,
       FieldExit::kNext, Command::kNone},
      {"esc keeps the typed value", 42, 3, 0, KeySequence({"9", key::kEscape}), 9, FieldExit::kLeave, Command::kNone},
      {"alt-c clears", 42, 3, 0, KeySequence({key::kAltC, key::kEnter}), 0, FieldExit::kNext, Command::kNone},
      {"up goes back", 42, 3, 0, KeySequence({"7", key::kUp}), 7, FieldExit::kPrevious, Command::kNone},
      {"shift-tab goes back", 42, 3, 0, KeySequence({key::kShiftTab}), 42, FieldExit::kPrevious, Command::kNone},
      {"down ends", 42, 3, 0, KeySequence({key::kDown}), 42, FieldExit::kNext, Command::kNone},
      {"tab ends", 42, 3, 0, KeySequence({key::kTab}), 42, FieldExit::kNext, Command::kNone},
      {"pgdn", 42, 3, 0, KeySequence({"5", key::kPgDn}), 5, FieldExit::kLeave, Command::kPageDown},
      {"pgup", 42, 3, 0, KeySequence({key::kPgUp}), 42, FieldExit::kLeave, Command::kPageUp},
      {"alt-l", 42, 3, 0, KeySequence({key::kAltL}), 42, FieldExit::kLeave, Command::kRepeat},
      {"alt-s", 42, 3, 0, KeySequence({key::kAltS}), 42, FieldExit::kLeave, Command::kSearch},
      {"del blanks a leading digit", 120, 3, 0, KeySequence({key::kDel, key::kEnter}), 20, FieldExit::kNext, Command::kNone},
      {"del keeps an inner digit", 120, 3, 0,
       KeySequence({key::kRight, key::kDel, key::kEnter}), 120, FieldExit::kNext, Command::kNone},
      {"backspace moves left", 0, 2, 2, KeySequence({"12.3", key::kBackspace, "9", key::kEnter}),
       12.9, FieldExit::kNext, Command::kNone},
      {"the last decimal ends the field", 0, 2, 2, KeySequence({"12.34"}), 12.34, FieldExit::kNext, Command::kNone},
      {"overwrite after the point", 1.5, 2, 2, KeySequence({"3.", key::kEnter}), 3, FieldExit::kNext, Command::kNone},
      {"other keys are ignored", 42, 3, 0, KeySequence({key::kF5, "x", key::kEnter}), 0, FieldExit::kNext, Command::kNone},
      {"too large for the picture stays as it is", 12345, 3, 0, KeySequence({key::kEnter}), 12345,
       FieldExit::kNext, Command::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = FieldEditState{};
    Script(c.keys);
    double value = c.entry;
    EXPECT_EQ(Run(value, c.digits, c.decimals), c.exitCode);
    EXPECT_NEAR(value, c.value, 1e-9);
    EXPECT_EQ(state.ExitCommand, c.command);
    EXPECT_EQ(state.TypingState, 0);
  }
}

// The number editor leaves a command from an earlier field in place, where TextFieldModel empties
// it on construction. A caller that reads ExitCommand after a number field must clear it
// beforehand.
TEST_F(NumberFieldEditorTest, ExitCommandIsNotEmptiedOnEntry) {
  state.ExitCommand = Command::kPageDown;
  double value = 1;
  Edit(value, 3, 0, {key::kEnter});
  EXPECT_EQ(state.ExitCommand, Command::kPageDown);
}

TEST_F(NumberFieldEditorTest, ClockIsKept) {
  console.Time().SetTimeOfDay(10, 11, 12);
  double value = 1;
  Edit(value, 3, 0, {key::kEnter});
  EXPECT_EQ(console.Text(25, 5, 10), " 10:11:12 ");
}

}  // namespace
}  // namespace lumora
