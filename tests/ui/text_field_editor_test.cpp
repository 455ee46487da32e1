// The text field editor: the key model through tables of key sequences, and
// the whole editor through the headless console.
#include "ui/text_field_editor.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tests/support/edit_fixture.h"

namespace lumora {
namespace {

using testing::EditTest;
using testing::KeySequence;

// One row of kModelCases. The rows are filled by position, so a new member belongs at the end with
// a default; otherwise the existing rows shift or stop compiling.
struct ModelCase {
  const char* name;
  std::string entry;
  int width;
  std::vector<int> keys;
  // Expected after the keys.
  std::string text;  // the first n characters, trailing blanks dropped
  // Counted from 1. Width + 1 means the cursor has left the field: abc typed into three columns
  // gives 4.
  int cursor;
  // When this is false, exitCode and command are not compared, so such rows can leave them at
  // their defaults.
  bool ends;
  FieldExit exitCode = FieldExit::kNext;
  Command command = Command::kNone;
  bool insert = false;
  // Set-up.
  TextFieldOptions options = {};
  // Copied into options.listCell by the test, whatever the row's options say.
  bool listMode = false;
};

// The width given here is replaced by the row's own width. upperCase is what turns a typed y into
// the accepted Y.
TextFieldOptions YesNo() { return {.width = 1, .yesNoOnly = true, .upperCase = true}; }
TextFieldOptions DigitsOnly() { return {.digitsOnly = true}; }
TextFieldOptions CursorBehindText() { return {.cursorBehindText = true}; }

class TextFieldModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(TextFieldModelTest, KeysGiveTextCursorAndExit) {
  const ModelCase& c = GetParam();
  FieldEditState state;
  // A leftover command is planted on purpose. Rows that end with kNone then show that the model
  // emptied it, not merely that nobody had set it.
  state.ExitCommand = Command::kSearch;
  TextFieldOptions options = c.options;
  // Width and list mode are separate columns of the table, and they override whatever the row's
  // options contain.
  options.width = c.width;
  options.listCell = c.listMode;
  TextFieldModel model(c.entry, options, state);
  for (int key : c.keys) {
    // The model is asked before each key, as a field that has ended takes no more input. Keys left
    // over in a row are not applied.
    if (model.WantsEnd()) break;
    model.Apply(key);
  }
  EXPECT_EQ(model.TrimmedText(), c.text);
  EXPECT_EQ(model.Cursor(), c.cursor);
  EXPECT_EQ(model.WantsEnd(), c.ends);
  if (c.ends) {
    EXPECT_EQ(model.Exit(), c.exitCode);
    EXPECT_EQ(state.ExitCommand, c.command);
  }
  EXPECT_EQ(model.InsertMode(), c.insert);
  EXPECT_EQ(static_cast<int>(model.PaddedText().size()), c.width) << "always padded to the width";
}

// Some rows hang on a single column. The path C:\MSG has six characters: in a field of 40 the
// cursor starts behind it at 7, in a field of 6 it stays on the last character. An insertion that
// fills the field ends it with the cursor at 2 and insert still on, while typing into the last
// column ends it at width + 1. After End on abc def the cursor is at 8, and Ctrl-Left takes it to
// 5 and then to 1.
const ModelCase kModelCases[] = {
    {"TypingIntoTheLastColumnEndsTheField", "", 3, KeySequence({"abc"}), "abc", 4, true},
    {"OverwriteReplacesAtTheCursor", "abc", 5, KeySequence({"X"}), "Xbc", 2, false},
    {"TypingBehindTheTextLengthensIt", "ab", 5, KeySequence({key::kEnd, "cd"}), "abcd", 5, false},
    {"RightFromTheLastColumnEnds", "abc", 3, KeySequence({key::kRight, key::kRight, key::kRight}),
     "abc", 4, true},
    {"EndOnAFullFieldEnds", "abc", 3, KeySequence({key::kEnd}), "abc", 4, true},
    {"EndOnAShortFieldStays", "ab", 3, KeySequence({key::kEnd}), "ab", 3, false},
    {"HomeGoesToColumnOne", "abc", 5, KeySequence({key::kEnd, key::kHome}), "abc", 1, false},
    {"LeftInColumnOneGoesBack", "abc", 5, KeySequence({key::kLeft}), "abc", 1, true, FieldExit::kPrevious},
    {"LeftMovesInsideTheText", "abc", 5, KeySequence({key::kEnd, key::kLeft}), "abc", 3, false},
    {"BackspaceInColumnOneDoesNothing", "abc", 5, KeySequence({key::kBackspace}), "abc", 1, false},
    {"BackspaceDeletesLeftOfTheCursor", "abc", 5, KeySequence({key::kEnd, key::kBackspace}), "ab",
     3, false},
    {"DelPullsTheRestLeft", "abc", 5, KeySequence({key::kDel}), "bc", 1, false},
    {"DelBehindTheTextDoesNothing", "abc", 5, KeySequence({key::kEnd, key::kDel}), "abc", 4, false},
    {"InsRefusedBehindTheText", "ab", 5, KeySequence({key::kEnd, key::kIns}), "ab", 3, false},
    {"InsRefusedOnAFullField", "abcde", 5, KeySequence({key::kIns}), "abcde", 1, false},
    {"InsertPushesTheTextRight", "ab", 5, KeySequence({key::kIns, "X"}), "Xab", 2, false, FieldExit::kNext, Command::kNone,
     true},
    {"InsSwitchesInsertOff", "ab", 5, KeySequence({key::kIns, key::kIns}), "ab", 1, false},
    {"InsertEndsItselfBehindTheText", "ab", 5, KeySequence({key::kIns, key::kEnd}), "ab", 3, false},
    {"AnInsertionFillingTheFieldEndsIt", "abcd", 5, KeySequence({key::kIns, "X"}), "Xabcd", 2, true,
     FieldExit::kNext, Command::kNone, true},
    {"EscKeepsTheEdits", "abc", 5, KeySequence({"Z", key::kEscape}), "Zbc", 2, true, FieldExit::kLeave},
    {"EnterEnds", "abc", 5, KeySequence({key::kEnter}), "abc", 1, true},
    {"TabEnds", "abc", 5, KeySequence({key::kTab}), "abc", 1, true},
    {"DownEnds", "abc", 5, KeySequence({key::kDown}), "abc", 1, true},
    {"UpGoesBack", "abc", 5, KeySequence({key::kUp}), "abc", 1, true, FieldExit::kPrevious},
    {"ShiftTabGoesBack", "abc", 5, KeySequence({key::kShiftTab}), "abc", 1, true, FieldExit::kPrevious},
    {"OtherControlCodesAreIgnored", "abc", 5, KeySequence({1, 31}), "abc", 1, false},
    {"AltRRestoresTheEntryValue", "abc", 10, KeySequence({key::kEnd, "XY", key::kAltR}), "abc", 1,
     false},
    {"AltREndsAListCell", "abc", 5, KeySequence({key::kAltR}), "abc", 1, true, FieldExit::kNext, Command::kNone, false, {},
     true},
    {"AltCBlanksTheField", "abc", 5, KeySequence({key::kEnd, key::kAltC}), "", 1, false},
    {"AltCIgnoredInAListCell", "abc", 5, KeySequence({key::kAltC}), "abc", 1, false, FieldExit::kNext, Command::kNone, false,
     {}, true},
    {"CtrlEndBlanksToTheEnd", "abc def", 10, KeySequence({key::kRight, key::kRight, key::kCtrlEnd}),
     "ab", 3, false},
    {"CtrlEndLeavesAListCell", "abc", 5, KeySequence({key::kCtrlEnd}), "abc", 1, true, FieldExit::kLeave, Command::kNone, false,
     {}, true},
    {"CtrlLeftToTheStartOfTheWord", "abc def", 10, KeySequence({key::kEnd, key::kCtrlLeft}),
     "abc def", 5, false},
    {"CtrlLeftTwiceToColumnOne", "abc def", 10,
     KeySequence({key::kEnd, key::kCtrlLeft, key::kCtrlLeft}), "abc def", 1, false},
    {"CtrlRightToTheNextWord", "abc def", 10, KeySequence({key::kCtrlRight}), "abc def", 5, false},
    {"CtrlRightStaysOnTheLastWord", "abc def", 10, KeySequence({key::kCtrlRight, key::kCtrlRight}),
     "abc def", 5, false},
    {"PgDn", "abc", 5, KeySequence({key::kPgDn}), "abc", 1, true, FieldExit::kLeave, Command::kPageDown},
    {"PgUp", "abc", 5, KeySequence({key::kPgUp}), "abc", 1, true, FieldExit::kLeave, Command::kPageUp},
    {"AltT", "a", 5, KeySequence({key::kAltT}), "a", 1, true, FieldExit::kLeave, Command::kTop},
    {"AltB", "a", 5, KeySequence({key::kAltB}), "a", 1, true, FieldExit::kLeave, Command::kBottom},
    {"AltL", "a", 5, KeySequence({key::kAltL}), "a", 1, true, FieldExit::kLeave, Command::kRepeat},
    {"AltLInAListCell", "a", 5, KeySequence({key::kAltL}), "a", 1, true, FieldExit::kLeave, Command::kNone, false, {}, true},
    {"AltD", "a", 5, KeySequence({key::kAltD}), "a", 1, true, FieldExit::kLeave, Command::kDelete},
    {"AltA", "a", 5, KeySequence({key::kAltA}), "a", 1, true, FieldExit::kLeave, Command::kAdd},
    {"AltS", "a", 5, KeySequence({key::kAltS}), "a", 1, true, FieldExit::kLeave, Command::kSearch},
    {"ProgramKeysMeanNothingHere", "a", 5,
     KeySequence({key::kCtrlPgDn, key::kAltI, key::kF2, key::kF3, key::kF7, key::kF8}), "a", 1,
     false},
    {"UnknownExtendedKeyIgnored", "a", 5, KeySequence({key::kF5}), "a", 1, false},
    {"UnknownExtendedKeyEndsAListCell", "a", 5, KeySequence({key::kF5}), "a", 1, true, FieldExit::kNext, Command::kNone, false,
     {}, true},
    {"YesNoUpperCasesY", "N", 1, KeySequence({"y"}), "Y", 2, true, FieldExit::kNext, Command::kNone, false, YesNo()},
    {"YesNoRefusesX", "N", 1, KeySequence({"X"}), "N", 1, false, FieldExit::kNext, Command::kNone, false, YesNo()},
    {"DigitsOnlyRefusesLetters", "", 5, KeySequence({"1a2"}), "12", 3, false, FieldExit::kNext, Command::kNone, false,
     DigitsOnly()},
    {"CursorBehindTheText", "C:\\MSG", 40, {}, "C:\\MSG", 7, false, FieldExit::kNext, Command::kNone, false,
     CursorBehindText()},
    {"CursorBehindAFullTextIsOnItsLastCharacter", "C:\\MSG", 6, {}, "C:\\MSG", 6, false, FieldExit::kNext, Command::kNone,
     false, CursorBehindText()},
};

// The row names become part of the test names, so they must be unique and hold only letters and
// digits. The outer param is googletest's wrapper and its inner param is the ModelCase.
INSTANTIATE_TEST_SUITE_P(Keys, TextFieldModelTest, ::testing::ValuesIn(kModelCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A plain TEST can share this suite name because the table's cases are registered with the prefix
// Keys/.
TEST(TextFieldModelTest, AltRAlsoEmptiesTheCommand) {
  FieldEditState state;
  state.ExitCommand = Command::kPageDown;
  TextFieldModel model("abc", {5}, state);
  EXPECT_EQ(state.ExitCommand, Command::kNone) << "emptied on entry";
  // The constructor has already emptied the command, so it is set again here. Without that, the
  // last check would pass even if Alt-R did nothing.
  state.ExitCommand = Command::kSearch;
  model.Apply(key::kAltR);
  EXPECT_EQ(state.ExitCommand, Command::kNone);
}

// A paste types its characters while they fit and never ends the field:
// what does not fit is cut, and the field's rules drop what they refuse.
TEST(TextFieldModelTest, PasteIsCutToTheFieldAndNeverEndsIt) {
  struct Case {
    const char* what;
    std::string entry;
    TextFieldOptions options;
    std::vector<int> keys;  // before the paste
    std::string pasted;
    std::string text;
    int cursor;
  };
  // Pasting abcdefgh into five columns leaves the cursor on column 5, not on 6 as typing would,
  // and so the field stays open. In the insert case only a and b fit beside xyz; c and d are
  // dropped and the cursor stops at 3.
  const Case cases[] = {
      {"into an empty field", "", {.width = 5}, {}, "ab", "ab", 3},
      {"cut at the width", "", {.width = 5}, {}, "abcdefgh", "abcde", 5},
      {"over the text", "xyz", {.width = 5}, {key::kHome}, "ab", "abz", 3},
      {"inserted", "xyz", {.width = 5}, {key::kHome, key::kIns}, "abcd", "abxyz", 3},
      {"upper case", "", {.width = 5, .upperCase = true}, {}, "ab1", "AB1", 4},
      {"digits only", "", {.width = 5, .digitsOnly = true}, {}, "a1b2", "12", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldEditState state;
    TextFieldModel model(c.entry, c.options, state);
    // These keys place the cursor or switch insert on, so they have to come before the paste.
    for (int code : c.keys) model.Apply(code);
    for (char ch : c.pasted) model.Paste(ch);
    EXPECT_FALSE(model.WantsEnd());
    EXPECT_EQ(model.TrimmedText(), c.text);
    EXPECT_EQ(model.Cursor(), c.cursor);
  }
}

// A directory ends in exactly one backslash, whether it was typed with none, one or three, but an
// empty directory stays empty. An ordinary field loses its trailing backslash. A list cell is left
// as typed, even when it is also a directory.
TEST(TextFieldModelTest, FinishAppliesTheTrailingBackslashRules) {
  struct Case {
    std::string typed;
    bool directory;
    bool listMode;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\BBS", true, false, "C:\\BBS\\"},
      {"C:\\BBS\\\\\\", true, false, "C:\\BBS\\"},
      {"C:\\BBS\\", true, false, "C:\\BBS\\"},
      {"", true, false, ""},
      {"C:\\BBS\\", false, false, "C:\\BBS"},
      {"C:\\BBS\\\\", false, true, "C:\\BBS\\\\"},
      {"C:\\BBS", true, true, "C:\\BBS"},
  };
  for (const Case& c : cases) {
    FieldEditState state;
    TextFieldModel model(c.typed, {.width = 20, .directory = c.directory, .listCell = c.listMode},
                         state);
    EXPECT_EQ(model.Finish(), c.expected) << c.typed << (c.directory ? " dir" : "");
  }
}

// ---- The editor on the headless console ------------------------------------

class TextFieldEditorTest : public EditTest {
 protected:
  // Edits `value` at row 5, column 10 with the keys; returns the exit.
  FieldExit Edit(std::string& value, int width, std::initializer_list<testing::KeyItem> keys,
           bool digitsOnly = false, bool yesNoOnly = false, bool upperCase = false) {
    Script(keys);
    // The options carry the column but no row, so the cursor has to be put on row 5 before the
    // editor starts.
    dos.Locate(5, 10);
    const FieldExit exitCode = EditTextField(ctx, value,
                                       {.width = width,
                                        .digitsOnly = digitsOnly,
                                        .yesNoOnly = yesNoOnly,
                                        .upperCase = upperCase,
                                        .column = 10,
                                        .colour = colours.editColour});
    EXPECT_TRUE(console.ScriptDone()) << "every key is read";
    return exitCode;
  }
};

// The first check is queued before Edit adds its keys, so it sees the field as first drawn, with
// nothing typed yet.
TEST_F(TextFieldEditorTest, FieldIsDrawnInTheFieldColourThenInTheValueColour) {
  console.Then([&] {
    EXPECT_EQ(console.Text(5, 10, 6), "abc   ");
    // Column 15 is the last of the six columns from 10 and holds only padding. Its colour shows
    // that the full width is painted, not just the text.
    EXPECT_EQ(console.Attr(5, 15), colours.editColour) << "the padded field while editing";
    EXPECT_EQ(dos.CursorCol(), 10);
    EXPECT_TRUE(dos.GetCursor().visible);
  });
  std::string value = "abc";
  EXPECT_EQ(Edit(value, 6, {"X", key::kEnter}), FieldExit::kNext);
  EXPECT_EQ(value, "Xbc");
  EXPECT_EQ(console.Text(5, 10, 6), "Xbc   ");
  EXPECT_EQ(console.Attr(5, 15), colours.valueColour);
  EXPECT_FALSE(dos.GetCursor().visible);
  // The cursor ends where the field began, though the X had moved it one column to the right.
  EXPECT_EQ(dos.CursorCol(), 10);
  EXPECT_EQ(state.LastKey, key::kEnter);
}

TEST_F(TextFieldEditorTest, EndToEndCases) {
  struct Case {
    const char* name;
    std::string entry;
    int width;
    std::vector<int> keys;
    bool directory;
    bool listMode;
    std::string value;
    FieldExit exitCode;
    Command command;
  };
  // These rows repeat a few of the model's rules through EditTextField, to show that the result of
  // Finish, the exit and the command all reach the caller. In the last row list mode wins over
  // directory, and both backslashes stay.
  const Case cases[] = {
      {"automatic advance", "", 3, KeySequence({"abc"}), false, false, "abc", FieldExit::kNext, Command::kNone},
      {"esc keeps the edits", "old", 5, KeySequence({"new", key::kEscape}), false, false, "new", FieldExit::kLeave, Command::kNone},
      {"alt-r then enter", "old", 5, KeySequence({"xy", key::kAltR, key::kEnter}), false, false,
       "old", FieldExit::kNext, Command::kNone},
      {"alt-c then enter", "old", 5, KeySequence({key::kAltC, key::kEnter}), false, false, "", FieldExit::kNext, Command::kNone},
      {"pgdn", "old", 5, KeySequence({key::kPgDn}), false, false, "old", FieldExit::kLeave, Command::kPageDown},
      {"directory gets a backslash", "", 20, KeySequence({"C:\\BBS", key::kEnter}), true, false,
       "C:\\BBS\\", FieldExit::kNext, Command::kNone},
      {"several backslashes become one", "", 20, KeySequence({"C:\\BBS\\\\\\", key::kEnter}), true,
       false, "C:\\BBS\\", FieldExit::kNext, Command::kNone},
      {"ordinary field loses it", "", 20, KeySequence({"C:\\BBS\\", key::kEnter}), false, false,
       "C:\\BBS", FieldExit::kNext, Command::kNone},
      {"list mode leaves them", "", 20, KeySequence({"C:\\BBS\\\\", key::kEnter}), true, true,
       "C:\\BBS\\\\", FieldExit::kNext, Command::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case keeps the command and last key of one case out of the next.
    state = FieldEditState{};
    Script(c.keys);
    std::string value = c.entry;
    dos.Locate(5, 10);
    // Called directly because the fixture's Edit has no parameter for directory or listCell.
    const FieldExit exitCode = EditTextField(ctx, value,
                                       {.width = c.width,
                                        .directory = c.directory,
                                        .listCell = c.listMode,
                                        .column = 10,
                                        .colour = colours.editColour});
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(state.ExitCommand, c.command);
    EXPECT_TRUE(console.ScriptDone());
  }
}

// Pasted characters reach the field being edited; Enter typed after them
// ends it as usual.
TEST_F(TextFieldEditorTest, PastedTextGoesIntoTheField) {
  std::vector<int> keys;
  // Each character is wrapped by key::Pasted, which marks it as pasted instead of typed. Plain
  // characters would end the field at the ninth one and leave the rest of the script unread.
  for (char c : std::string("Night Owl BBS")) keys.push_back(key::Pasted(c));
  keys.push_back(key::kEnter);
  Script(keys);
  std::string value = "old";
  dos.Locate(5, 10);
  EXPECT_EQ(EditTextField(ctx, value, {.width = 9, .column = 10, .colour = colours.editColour}),
            FieldExit::kNext);
  // The nine columns take Night Owl and drop the other four characters. The old value is
  // overwritten from column 1, and the field stays open until the typed Enter.
  EXPECT_EQ(value, "Night Owl");
  EXPECT_TRUE(console.ScriptDone());
}

// Outside a reader that takes a paste, pasted characters are nothing.
TEST_F(TextFieldEditorTest, APasteReachesNoOtherReader) {
  // Without an AcceptInput for pastes, WaitKey passes over both pasted characters and returns the
  // typed b.
  Script({key::Pasted('A'), key::Pasted('q'), 'b'});
  EXPECT_EQ(dos.WaitKey(), 'b');
  Script({key::Pasted('A'), 'b'});
  // The object needs a name so that it still exists during the WaitKey below; an unnamed temporary
  // would be destroyed at the end of this statement.
  const AcceptInput paste(dos, AcceptInput::kPaste);
  EXPECT_EQ(dos.WaitKey(), key::Pasted('A'));
}

TEST_F(TextFieldEditorTest, ListCellEndsInYellowOnBlack) {
  Script({key::kEnter});
  std::string value = "A";
  dos.Locate(5, 10);
  // The field colour is passed as usual, yet the cell must end in 0x0e: black background in the
  // high half, yellow text in the low half.
  EditTextField(ctx, value, {.width = 4, .listCell = true, .column = 10, .colour = colours.editColour});
  EXPECT_EQ(console.Attr(5, 10), 0x0e);
}

// A refused character changes neither the text nor the cursor; it only sounds. X is refused, then
// y becomes Y and ends the one-column field without Enter. In 1a23 only the a is refused, and the
// 3 fills the third column.
TEST_F(TextFieldEditorTest, RefusedCharactersSoundToneTwo) {
  std::string value = "N";
  EXPECT_EQ(Edit(value, 1, {"X", "y"}, false, true, true), FieldExit::kNext);
  EXPECT_EQ(value, "Y");
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
  // The tones add up, so the list is emptied before the second field is checked.
  console.ClearTones();
  std::string digits;
  Edit(digits, 3, {"1a23"}, true);
  EXPECT_EQ(digits, "123");
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
}

// No keys are queued, because the editor must return at once. Seven characters in a width of four
// come back whole instead of being cut.
TEST_F(TextFieldEditorTest, ValueLongerThanTheWidthIsNotEdited) {
  std::string value = "toolong";
  dos.Locate(5, 10);
  EXPECT_EQ(EditTextField(ctx, value, {.width = 4, .column = 10, .colour = colours.editColour}), FieldExit::kNext);
  EXPECT_EQ(value, "toolong");
}

// The checks stand between the keys: a line cursor first, a block after Ins, and a line again
// after End, since insert mode switches itself off behind the text. Enter comes last, from Edit.
TEST_F(TextFieldEditorTest, InsertModeShowsABlockCursor) {
  console.Then([&] {
    EXPECT_FALSE(dos.GetCursor().IsBlock());
    EXPECT_EQ(dos.GetCursor().startLine, 6);
    EXPECT_EQ(dos.GetCursor().endLine, 7);
  });
  console.Key(key::kIns).Then([&] {
    EXPECT_TRUE(dos.GetCursor().IsBlock());
    EXPECT_EQ(dos.GetCursor().endLine, 7);
  });
  console.Key(key::kEnd).Then([&] {
    EXPECT_FALSE(dos.GetCursor().IsBlock()) << "insert ends behind the text";
  });
  std::string value = "ab";
  Edit(value, 5, {key::kEnter});
}

class MonochromeTextFieldTest : public EditTest {
 protected:
  // The argument selects the monochrome screen, on which the cursor and colour checks below
  // depend.
  MonochromeTextFieldTest() : EditTest(true) {}
};

TEST_F(MonochromeTextFieldTest, CursorShapesUseFourteenScanLines) {
  console.Then([&] { EXPECT_EQ(dos.GetCursor().startLine, 12); });
  console.Key(key::kIns).Then([&] {
    EXPECT_EQ(dos.GetCursor().startLine, 0);
    EXPECT_EQ(dos.GetCursor().endLine, 13);
  });
  console.Key(key::kEnter);
  std::string value = "ab";
  dos.Locate(5, 10);
  EditTextField(ctx, value, {.width = 5, .column = 10, .colour = colours.editColour});
  EXPECT_EQ(console.Attr(5, 10), 0x07) << "the monochrome value colour";
}

TEST_F(TextFieldEditorTest, ClockOnRowTwentyFive) {
  console.Time().SetTimeOfDay(9, 5, 7);
  std::string value;
  Edit(value, 5, {key::kEnter});
  EXPECT_EQ(console.Text(25, 5, 10), " 09:05:07 ");
  // Columns 5 and 14 are the two ends of the ten-column clock, so the blanks around the time carry
  // the colour too.
  EXPECT_EQ(console.Attr(25, 5), colours.editColour);
  EXPECT_EQ(console.Attr(25, 14), colours.editColour);
}

TEST_F(TextFieldEditorTest, ClockKeepsTimeWhileWaiting) {
  console.Time().SetTimeOfDay(23, 59, 58);
  // The clock must move while no key arrives. From 23:59:58, a wait of a little over three seconds
  // passes midnight and shows 00:00:01.
  console.Pause(std::chrono::seconds(3)).Pause(Millis(150)).Then([&] {
    EXPECT_EQ(console.Text(25, 5, 10), " 00:00:01 ");
  });
  std::string value;
  Edit(value, 5, {key::kEnter});
}

TEST_F(TextFieldEditorTest, F1ShowsTheFieldsHelpAndEditingGoesOn) {
  // F1 passes this number on to the help display. The 12 typed afterwards lands in the same edit,
  // so help does not end the field.
  state.HelpTopic = 14;
  std::string value;
  Edit(value, 5, {key::kF1, "12", key::kEnter});
  EXPECT_EQ(helpShown, std::vector<int>{14});
  EXPECT_EQ(value, "12");
}

}  // namespace
}  // namespace lumora
