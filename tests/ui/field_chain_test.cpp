// The field chain runner: order, skips, jumps, rules after the edit,
// prompt steps, ignored exit codes.
#include "ui/field_chain.h"

#include <gtest/gtest.h>

#include "common/settings.h"
#include "platform/keys.h"
#include "tests/support/edit_fixture.h"
#include "ui/text_field_editor.h"

namespace lumora {
namespace {

using testing::EditTest;

struct Record {
  std::string a = "A";
  std::int16_t flag = 1;
  std::int16_t level = 5;
  std::string b = "B";
};

class FieldChainTest : public EditTest {
 protected:
  // Rows 5..8: a, flag, level (only when flag is 1), b.
  std::vector<FieldRow> Table() {
    return {
        TextField(5, 10, 1, 10, r.a).Upper(),
        YesNoField(6, 10, 2, r.flag),
        NumberField(7, 10, 3, 3, r.level).When([this] { return r.flag == 1; }),
        TextField(8, 10, 4, 10, r.b),
    };
  }
  void Run(std::vector<FieldRow> fields, int first = 0) {
    FieldChain chain(ctx, std::move(fields));
    chain.Run(first);
    EXPECT_TRUE(console.ScriptDone()) << console.Dump();
  }
  void ExpectRow(int row) {
    console.Then([this, row] { EXPECT_EQ(dos.CursorRow(), row); });
  }
  Record r;
};

TEST_F(FieldChainTest, WalksForwardAndBackAroundTheCircle) {
  ExpectRow(5);
  console.Key(key::kEnter);
  ExpectRow(6);
  console.Key(key::kEnter);
  ExpectRow(7);
  console.Key(key::kEnter);
  ExpectRow(8);
  console.Key(key::kEnter);
  ExpectRow(5);
  console.Key(key::kShiftTab);
  ExpectRow(8);
  console.Key(key::kUp);
  ExpectRow(7);
  console.Key(key::kEscape);
  Run(Table());
}

// A click on another field goes there, from a text field and from a number
// field, keeping what was typed; a click in the field being edited or
// where there is no field does nothing; an inactive field is no target.
TEST_F(FieldChainTest, AClickGoesToTheFieldClicked) {
  using key::Mouse;
  using key::MouseEvent;
  console.Key('x');
  console.Key(Mouse(MouseEvent::kClick, 8, 12));  // field b
  ExpectRow(8);
  console.Key(Mouse(MouseEvent::kClick, 8, 11));  // in b itself: nothing
  ExpectRow(8);
  console.Key(Mouse(MouseEvent::kClick, 7, 11));  // the level
  ExpectRow(7);
  console.Key(Mouse(MouseEvent::kClick, 12, 40));  // no field there: as Enter
  ExpectRow(8);
  console.Key(Mouse(MouseEvent::kWheelDown, 5, 10));  // the wheel: nothing
  ExpectRow(8);
  console.Key(key::kEscape);
  Run(Table());
  EXPECT_EQ(r.a, "X") << "what was typed is kept";
}

TEST_F(FieldChainTest, InactiveFieldsArePassedOverBothWays) {
  console.Key(key::kEnter).Key('n');  // flag off: the level field goes
  ExpectRow(8);
  console.Key(key::kShiftTab);
  ExpectRow(6);
  console.Key(key::kEscape);
  Run(Table());
  EXPECT_EQ(r.flag, 0);
}

TEST_F(FieldChainTest, StartsOnTheFirstActiveField) {
  r.flag = 0;
  ExpectRow(8);
  console.Key(key::kEscape);
  Run(Table(), 2);
}

TEST_F(FieldChainTest, ValuesAreStoredWhicheverWayTheFieldIsLeft) {
  console.Type("xy").Key(key::kShiftTab);      // a: back
  console.Type("1").Key(key::kPgUp);           // b: leave up
  Run(Table());
  EXPECT_EQ(r.a, "XY");
  EXPECT_EQ(r.b, "1");
  EXPECT_EQ(state.ExitCommand, Command::kPageUp);
}

TEST_F(FieldChainTest, RefusedValueRepeatsTheFieldEvenAfterEsc) {
  auto fields = Table();
  fields[2].After([](FieldValue& v, FieldStep&) {
    return v.number > 5 ? Verdict::StoreAndRepeat(2) : Verdict::Store();
  });
  console.Keys({key::kEnter, key::kEnter});
  console.Type("300");
  ExpectRow(7);
  console.Then([&] {
    EXPECT_EQ(console.Text(7, 10, 3), "300") << "the refused value is shown again";
  });
  console.Key('9').Key(key::kEscape);
  ExpectRow(7);
  console.Key('2').Key(key::kEscape);
  Run(fields);
  EXPECT_EQ(r.level, 2);
  EXPECT_EQ(console.Tones(), (std::vector<int>{2, 2}));
}

TEST_F(FieldChainTest, RefusedCommandKeyDoesNotLeadTheRepeatedEdit) {
  // The level is refused after PgDn; the repeated edit alone says where to go.
  struct Case {
    int key;
    Command command;
  };
  for (const Case& c : {Case{key::kEscape, Command::kNone}, Case{key::kPgUp, Command::kPageUp}}) {
    SCOPED_TRACE(c.key);
    state = FieldEditState{};
    r = Record{};
    auto fields = Table();
    fields[2].After([](FieldValue& v, FieldStep&) {
      return v.number > 5 ? Verdict::RepeatFromSetting() : Verdict::Store();
    });
    console.Keys({key::kEnter, key::kEnter, '9', key::kPgDn});
    ExpectRow(7);
    console.Key(c.key);
    Run(fields);
    EXPECT_EQ(state.ExitCommand, c.command);
    EXPECT_EQ(r.level, 5);
  }
}

TEST_F(FieldChainTest, RepeatFromSettingShowsTheStoredValue) {
  auto fields = Table();
  fields[0].After([](FieldValue& v, FieldStep&) {
    return v.text.empty() ? Verdict::RepeatFromSetting() : Verdict::Store();
  });
  console.Keys({key::kAltC, key::kEscape});
  console.Then([&] { EXPECT_EQ(console.Text(5, 10, 1), "A"); });
  console.Keys({key::kEscape});
  Run(fields);
  EXPECT_EQ(r.a, "A");
}

TEST_F(FieldChainTest, AfterRuleMayCorrectTheValue) {
  auto fields = Table();
  fields[2].After([](FieldValue& v, FieldStep&) {
    if (v.number == 0) v.number = 25;
    return Verdict::Store();
  });
  console.Keys({key::kEnter, key::kEnter, key::kAltC, key::kEscape});
  Run(fields);
  EXPECT_EQ(r.level, 25);
}

TEST_F(FieldChainTest, PromptStepRunsBeforeEveryEdit) {
  std::vector<bool> repeats;
  auto fields = Table();
  fields[3]
      .Before([&](FieldStep& step) {
        repeats.push_back(step.repeating);
        if (r.b == "B") r.b = "PROPOSED";  // may adjust the setting first
      })
      .After([](FieldValue& v, FieldStep&) {
        return v.text.find('\\') == std::string::npos ? Verdict::StoreAndRepeat()
                                                      : Verdict::Store();
      });
  console.Key(key::kShiftTab);
  console.Then([&] { EXPECT_EQ(console.Text(8, 10, 8), "PROPOSED"); });
  console.Key(key::kEnter);                            // refused: no backslash
  console.Keys({key::kAltC}).Type("C:\\X").Key(key::kShiftTab);
  console.Keys({key::kEnter});                         // back onto row 8
  console.Key(key::kEscape);
  Run(fields);
  EXPECT_EQ(repeats, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(r.b, "C:\\X");
}

TEST_F(FieldChainTest, JumpsReplaceTheUsualNeighbours) {
  auto fields = Table();
  fields[0].Next([] { return 3; });
  fields[3].Previous([] { return 1; });
  console.Key(key::kEnter);
  ExpectRow(8);
  console.Key(key::kShiftTab);
  ExpectRow(6);
  console.Key(key::kEscape);
  Run(fields);
}

TEST_F(FieldChainTest, IgnoredExitCodeAlwaysGoesOn) {
  auto fields = Table();
  fields[1].IgnoreExitCode();
  console.Keys({key::kEnter, key::kEscape});
  ExpectRow(7);
  console.Key(key::kEscape);
  Run(fields);
}

TEST_F(FieldChainTest, RulesCanEditExtraFieldsOnce) {
  std::string extra = "&H4";
  FieldExit extraExit = FieldExit::kNext;
  auto fields = Table();
  fields[0].After([&](FieldValue&, FieldStep& step) {
    FieldRow sub = TextField(5, 30, 9, 4, extra).Upper();
    FieldValue value{extra, 0};
    extraExit = step.chain.EditOnce(sub, value);
    extra = value.text;
    return Verdict::Store();
  });
  console.Key(key::kShiftTab);  // a goes back...
  console.Then([&] {
    EXPECT_EQ(dos.CursorRow(), 5);
    EXPECT_EQ(dos.CursorCol(), 30);
    EXPECT_EQ(state.HelpTopic, 9);
  });
  console.Keys({key::kAltC}).Type("&h5").Key(key::kEscape);
  ExpectRow(8);  // ...once the extra field is done, whatever it returned
  console.Key(key::kEscape);
  Run(fields);
  EXPECT_EQ(extra, "&H5");
  EXPECT_EQ(extraExit, FieldExit::kLeave);
}

TEST_F(FieldChainTest, DirectoryFieldsEndInOneBackslash) {
  std::string dir;
  std::string plain;
  std::vector<FieldRow> fields = {TextField(5, 10, 1, 20, dir).Directory(),
                                  TextField(6, 10, 2, 20, plain)};
  console.Type("C:\\WORK").Key(key::kEnter).Type("C:\\X\\").Key(key::kEscape);
  Run(fields);
  EXPECT_EQ(dir, "C:\\WORK\\");
  EXPECT_EQ(plain, "C:\\X") << "only the directory field's own edit keeps a backslash";
}

TEST_F(FieldChainTest, HelpTopicIsTheFieldsOwn) {
  console.Key(key::kF1).Key(key::kEnter).Key(key::kF1).Key(key::kEscape);
  Run(Table());
  EXPECT_EQ(helpShown, (std::vector<int>{1, 2}));
}

TEST_F(FieldChainTest, DrawValues) {
  r.level = 12;
  FieldChain chain(ctx, Table());
  dos.PrintAt("999", 7, 10, 0);
  chain.DrawValues();
  EXPECT_EQ(console.Text(5, 10, 1), "A");
  EXPECT_EQ(console.Text(6, 10, 1), "Y");
  EXPECT_EQ(console.Text(7, 10, 3), "12 ") << "a number covers its whole picture";
  EXPECT_EQ(console.Attr(7, 10), colours.valueColour);
  r.flag = 0;
  dos.ClearBox(7, 1, 7, 80, 0);
  chain.DrawValues(true);
  EXPECT_EQ(console.Text(7, 10, 3), "   ") << "inactive fields left out";
}

// A value longer than its field (a hand-written file, a record's wider
// field) is drawn cut to the field, NUL bytes as blanks, so it never runs
// over what stands beside the field.
TEST_F(FieldChainTest, DrawValuesKeepsTextsInsideTheirFields) {
  r.a = "ABCDEFGHIJKLMNOP";
  r.b = std::string("X\0\0Y", 4);
  std::string yesNo = "YES";
  std::vector<FieldRow> fields = Table();
  fields.push_back(YesNoTextField(9, 10, 5, yesNo));
  FieldChain chain(ctx, std::move(fields));
  dos.PrintAt("|", 5, 20, 0);
  dos.PrintAt("|", 9, 11, 0);
  chain.DrawValues();
  EXPECT_EQ(console.Text(5, 10, 11), "ABCDEFGHIJ|");
  EXPECT_EQ(console.Text(8, 10, 4), "X  Y");
  EXPECT_EQ(console.Text(9, 10, 2), "Y|");
}

// A program's field whose prompt on row 24 goes with the field: its keys
// blank the row when the field ends.
class PromptRowKeys final : public TextFieldKeys {
 public:
  bool Take(EditContext&, TextFieldModel&, int) override { return false; }
  void Ended(EditContext& ctx) override { ctx.dos.ClearBox(24, 4, 24, 77, ctx.colours.screenColour); }
  bool ClearsRow24() const override { return true; }
};

// Entering such a field says on row 24 that only what fits will be kept,
// before the editor cuts the value; when the field is left, row 24 shows
// again what the screen had there (on [D] a label and a field), and a file
// prompt goes with its field as usual.
TEST_F(FieldChainTest, OverLongValueIsAnnouncedOnRow24AsTheFieldIsEntered) {
  r.a = std::string(14, 'Q');
  r.b = std::string(12, 'R');
  const std::string notice = " This value is longer than its field: only 10 characters will be kept! ";
  const std::string row24 = "   Label on row 24:   Y";
  dos.PrintAt(row24, 24, 1, 0x1b);
  std::vector<FieldRow> fields = Table();
  fields[3]
      .Keys([](EditContext&) { return std::make_unique<PromptRowKeys>(); })
      .Before([](FieldStep& step) { step.ctx.dos.PrintAt(" F2 to Edit PWRD File ", 24, 29, 0x70); });
  console.Then([&] {
    EXPECT_EQ(console.Text(24, 4, static_cast<int>(notice.size())), notice);
    EXPECT_EQ(console.Text(5, 10, 11), "QQQQQQQQQQ ");
  });
  console.Key(key::kEnter);
  console.Then([&] {
    EXPECT_EQ(TrimRight(console.Row(24)), row24) << "row 24 is back as it was";
    EXPECT_EQ(console.Attr(24, 4), 0x1b);
  });
  console.Keys({key::kEnter, key::kEnter});  // onto b, with its file prompt
  console.Then([&] { EXPECT_EQ(console.Text(24, 4, static_cast<int>(notice.size())), notice); });
  console.Key(key::kEscape);
  Run(std::move(fields));
  EXPECT_EQ(TrimRight(console.Row(24)), "") << "the file prompt's row is blanked when its field ends";
  EXPECT_EQ(r.a, std::string(10, 'Q'));
  EXPECT_EQ(r.b, std::string(10, 'R'));
}

TEST(FieldBuildersTest, YesNoFieldsShowAndStoreAsTold) {
  struct Case {
    std::int16_t setting;
    YesWhen shown;
    std::int16_t yes, no;
    const char* expectedShown;
    const char* answer;
    std::int16_t stored;
  };
  const Case cases[] = {
      {2, YesWhen::kOne, 1, 0, "N", "Y", 1},
      {2, YesWhen::kNonZero, 1, 0, "Y", "N", 0},
      {0, YesWhen::kNonZero, -1, 0, "N", "Y", -1},   // a setting that stores -1 for yes
      {1, YesWhen::kZero, 0, 1, "N", "Y", 0},        // a question asked the other way round
      {0, YesWhen::kZero, 0, 1, "Y", "", 1},         // an empty answer is not yes
  };
  for (const Case& c : cases) {
    std::int16_t setting = c.setting;
    FieldRow field = YesNoField(1, 1, 1, setting, c.shown, c.yes, c.no);
    EXPECT_EQ(field.load().text, c.expectedShown) << c.setting;
    field.store(FieldValue{c.answer, 0});
    EXPECT_EQ(setting, c.stored) << c.setting << " answered " << c.answer;
  }
}

TEST(FieldBuildersTest, IntegerSettingsAreRoundedWithinTheirType) {
  std::uint8_t level = 0;
  std::int16_t small = 0;
  std::int32_t large = 0;
  NumberField(1, 1, 1, 3, level).store(FieldValue{{}, 300});
  NumberField(1, 1, 1, 5, small).store(FieldValue{{}, 99999});
  NumberField(1, 1, 1, 5, large).store(FieldValue{{}, 99999.4});
  EXPECT_EQ(level, 255);
  EXPECT_EQ(small, 32767);
  EXPECT_EQ(large, 99999);
  NumberField(1, 1, 1, 3, level).store(FieldValue{{}, -5});
  EXPECT_EQ(level, 0);
}

TEST_F(FieldChainTest, RulesNameOtherRowsByTheSettingTheyEdit) {
  FieldChain chain(ctx, Table());
  EXPECT_EQ(chain.IndexOf(&r.a), 0);
  EXPECT_EQ(chain.IndexOf(&r.level), 2);
  EXPECT_EQ(chain.IndexOf(&r.b), 3);
  Record other;
  EXPECT_EQ(chain.IndexOf(&other.level), -1) << "a setting no row edits";

  // A rule that changes another setting redraws that row only.
  std::vector<FieldRow> fields = Table();
  fields[1].After([this](FieldValue&, FieldStep& step) {
    r.level = 42;
    r.b = "CHANGED";
    step.chain.DrawValueOf(r.level);
    EXPECT_EQ(console.Text(7, 10, 3), "42 ");
    EXPECT_EQ(console.Text(8, 10, 7), "       ") << "b was not redrawn";
    return Verdict::Store();
  });
  console.Key(key::kEnter);  // a
  console.Key(key::kEnter);  // flag
  console.Key(key::kEscape);
  Run(std::move(fields));  EXPECT_EQ(r.level, 42) << "the rule ran";
}

TEST_F(FieldChainTest, LabelledLinesDrawTheirLabelsOnTheFieldsRows) {
  std::vector<LabelledField> lines = {
      {" First  :", TextField(5, 12, 1, 10, r.a)},
      {" Second :          Third:", YesNoField(6, 12, 2, r.flag)},
      {"", NumberField(6, 30, 3, 3, r.level)},
  };
  console.Then([this] {
    EXPECT_EQ(console.Text(5, 3, 9), " First  :");
    EXPECT_EQ(console.Text(6, 3, 25), " Second :Y         Third:");
    EXPECT_EQ(console.Text(6, 30, 3), "5  ");
    EXPECT_EQ(console.Attr(5, 3), colours.labelColour);
  });
  console.Key(key::kEscape);
  RunSettingsScreen(ctx, std::move(lines));
  EXPECT_TRUE(console.ScriptDone()) << console.Dump();
}

TEST(FieldBuildersTest, SinglesLoadAsTheirShortestText) {
  for (const float stored : {2.675f, 0.5f, 1.1f, 12.35f}) {
    float setting = stored;
    const double loaded = NumberField(1, 1, 1, 2, setting).load().number;
    EXPECT_EQ(FormatNumberText(loaded), FormatNumberText(stored)) << stored;
  }
}

TEST(PlainNumberTextTest, NoLeadingBlank) {
  EXPECT_EQ(PlainNumberText(5), "5");
  EXPECT_EQ(PlainNumberText(-3), "-3");
  EXPECT_EQ(PlainNumberText(0), "0");
  EXPECT_EQ(PlainNumberText(100000), "100000");
  EXPECT_EQ(PlainNumberText(1.5), "1.5");
}

}  // namespace
}  // namespace lumora
