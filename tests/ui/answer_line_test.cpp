// The answer line: what each option changes, and the interruption that no
// option turns off.
#include "ui/answer_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"
#include "tests/support/edit_fixture.h"

namespace lumora {
namespace {

using testing::EditTest;

class AnswerLineTest : public EditTest {
 protected:
  // Queues the whole script first, then reads one answer at row 5, column 10, where the tests look
  // for it. The ScriptDone check makes an answer that ends too early fail, since keys would be
  // left over.
  Answer Read(const AnswerLineOptions& options, const std::vector<int>& keys) {
    for (int code : keys) console.Key(code);
    dos.SetTextAttribute(0x1e);
    dos.Locate(5, 10);
    const Answer answer = ReadAnswerLine(dos, options);
    EXPECT_TRUE(console.ScriptDone());
    return answer;
  }
};

TEST_F(AnswerLineTest, KeysAndOptions) {
  struct Case {
    const char* what;
    AnswerLineOptions options;
    std::vector<int> keys;
    std::string answer;
    AnswerEnd end;
    std::string shown;  // row 5 from column 10
    int bells;
  };
  AnswerLineOptions wide;
  wide.width = 4;
  AnswerLineOptions upper = wide;
  upper.upperCase = true;
  AnswerLineOptions oneKey;
  oneKey.endWhenFull = true;
  // The default is put on the screen but not into the answer: Enter alone gives an empty text, and
  // the caller has to tell that case from a typed one.
  oneKey.defaultAnswer = "Y";
  AnswerLineOptions belled = wide;
  belled.bellWhenFull = true;
  AnswerLineOptions cursorKeys = wide;
  // With this option Right adds a blank and Left takes the last character back, so the keys a,
  // Right, b, Left build "a", "a ", "a b" and "a " again.
  cursorKeys.cursorKeysEdit = true;
  AnswerLineOptions escape = wide;
  escape.escapeEnds = true;
  AnswerLineOptions anyKey = wide;
  anyKey.printableOnly = false;
  AnswerLineOptions silent = wide;
  silent.echo = false;
  AnswerLineOptions field = wide;
  // Differs from the 0x1e that Read sets, so the colour check can tell the field's own colour from
  // the current one.
  field.fieldColour = 0x1f;
  const Case cases[] = {
      {"typed and taken back", wide, {'a', 'b', key::kBackspace, 'c', key::kEnter}, "ac",
       AnswerEnd::kEnter, "ac  ", 0},
      {"upper case", upper, {'a', 'B', '1', key::kEnter}, "AB1", AnswerEnd::kEnter, "AB1 ", 0},
      {"full: refused silently", wide, {'1', '2', '3', '4', '5', key::kEnter}, "1234",
       AnswerEnd::kEnter, "1234", 0},
      {"full: the bell", belled, {'1', '2', '3', '4', '5', '6', key::kEnter}, "1234",
       AnswerEnd::kEnter, "1234", 2},
      {"one key ends it", oneKey, {'n'}, "n", AnswerEnd::kEnter, "n", 0},
      {"the default is only shown", oneKey, {key::kEnter}, "", AnswerEnd::kEnter, "Y", 0},
      {"Left and Right edit", cursorKeys, {'a', key::kRight, 'b', key::kLeft, key::kEnter}, "a ",
       AnswerEnd::kEnter, "a   ", 0},
      {"cursor keys ignored", wide, {'a', key::kRight, key::kLeft, key::kEnter}, "a",
       AnswerEnd::kEnter, "a   ", 0},
      {"Esc ends where asked", escape, {'a', key::kEscape}, "", AnswerEnd::kEscape, "a   ", 0},
      {"Esc is no character", wide, {'a', key::kEscape, key::kEnter}, "a", AnswerEnd::kEnter,
       "a   ", 0},
      {"control codes where asked", anyKey, {key::kEscape, key::kEnter}, "\x1b", AnswerEnd::kEnter,
       "\x1b   ", 0},
      {"no echo", silent, {'a', 'b', key::kEnter}, "ab", AnswerEnd::kEnter, "    ", 0},
      {"in its own colour", field, {'a', 'b', key::kBackspace, key::kEnter}, "a",
       AnswerEnd::kEnter, "a   ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one console, so the screen and the recorded tones are cleared before each;
    // otherwise text or bells of the case before would be compared too.
    dos.ClearBox(1, 1, 25, 80, 7);
    console.ClearTones();
    const Answer answer = Read(c.options, c.keys);
    EXPECT_EQ(answer.text, c.answer);
    EXPECT_EQ(answer.end, c.end);
    EXPECT_EQ(console.Text(5, 10, static_cast<int>(c.shown.size())), c.shown);
    // A bell is recorded as tone 4, and each refused key rings once: 5 and 6 typed after 1234 give
    // {4, 4}, while a count of 0 expects an empty list.
    EXPECT_EQ(console.Tones(), std::vector<int>(static_cast<std::size_t>(c.bells), 4));
    if (c.options.fieldColour) {
      // Column 13 is the last of the four, 10 to 13, and this case types no further than column
      // 11, so the colour there must come from painting the whole field.
      EXPECT_EQ(console.Attr(5, 13), *c.options.fieldColour);
    }
  }
}

// Ctrl-C and Ctrl-Break end every answer as an interruption, with nothing
// in it, however the answer is set up and however far it got.
TEST_F(AnswerLineTest, InterruptEndsEveryAnswer) {
  AnswerLineOptions oneKey;
  oneKey.endWhenFull = true;
  oneKey.printableOnly = false;  // every key with a code would be an answer
  AnswerLineOptions line;
  line.width = 20;
  line.escapeEnds = true;
  for (int interrupt : {key::kCtrlC, key::kCtrlBreak}) {
    // The elements of a braced list are evaluated from left to right, so the first Read has used
    // up its keys before the second queues its own. The second answer is interrupted with text
    // already typed, which must be dropped.
    for (const Answer& answer : {Read(oneKey, {interrupt}), Read(line, {'y', 'x', key::kBackspace, interrupt})}) {
      EXPECT_TRUE(answer.Interrupted());
      EXPECT_EQ(answer.text, "");
    }
  }
}

TEST_F(AnswerLineTest, F1ShowsHelpAndGoesOn) {
  AnswerLineOptions options;
  options.width = 3;
  int helps = 0;
  options.help = [&] { ++helps; };
  EXPECT_EQ(Read(options, {'a', key::kF1, 'b', key::kEnter}).text, "ab");
  EXPECT_EQ(helps, 1);
  // Without a handler F1 is still no character and does not end the answer, so the same keys give
  // the same text.
  options.help = nullptr;
  EXPECT_EQ(Read(options, {'a', key::kF1, 'b', key::kEnter}).text, "ab");
}

}  // namespace
}  // namespace lumora
