// Text settings kept on item lines of SRCONFIG: the field chain keeps out
// what the line's reader would take apart (a comma, a leading blank, a
// leading double quote), and a refused value is edited again as typed.
#include <gtest/gtest.h>

#include <ostream>

#include "ui/field_chain.h"
#include "platform/keys.h"
#include "tests/support/edit_fixture.h"

namespace lumora {
namespace {

using testing::EditTest;

struct ItemLineCase {
  const char* name;
  std::vector<int> keys;  // typed into the field, ended by Esc
  std::string stored;
  std::vector<int> tones;
};
void PrintTo(const ItemLineCase& c, std::ostream* os) { *os << c.name; }

class ItemLineTest : public EditTest, public ::testing::WithParamInterface<ItemLineCase> {};

TEST_P(ItemLineTest, KeepsTheLineReadable) {
  const ItemLineCase& c = GetParam();
  std::string setting = "OLD";
  Script(c.keys);
  FieldChain chain(ctx, {TextField(10, 40, 68, 40, setting).Upper().ItemLine()});
  chain.Run();
  EXPECT_EQ(setting, c.stored);
  EXPECT_EQ(console.Tones(), c.tones);
  EXPECT_TRUE(console.ScriptDone());
}

std::vector<int> Keys(std::initializer_list<testing::KeyItem> items) {
  return testing::KeySequence(items);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ItemLineTest,
    ::testing::Values(
        ItemLineCase{"PlainTextIsStored", Keys({key::kAltC, "c:\\hook.bat", key::kEscape}),
                     "C:\\HOOK.BAT", {}},
        ItemLineCase{"LeadingBlanksAreDropped", Keys({key::kAltC, "  x.bat", key::kEscape}),
                     "X.BAT", {}},
        // Esc does not leave a refused value; the field comes back with the
        // text as typed until it is mended.
        ItemLineCase{"CommaIsRefusedUntilMended",
                     Keys({key::kAltC, "A,B", key::kEscape, key::kEscape, key::kHome, key::kRight,
                           key::kDel, key::kEscape}),
                     "AB", {2, 2}},
        ItemLineCase{"LeadingQuoteIsRefused",
                     Keys({key::kAltC, "\"Q", key::kEnter, key::kHome, key::kDel, key::kEscape}),
                     "Q", {2}},
        ItemLineCase{"QuoteAfterBlanksIsRefused",
                     Keys({key::kAltC, " \"Q", key::kEnter, key::kAltC, "Q", key::kEscape}),
                     "Q", {2}},
        ItemLineCase{"EmptyIsFine", Keys({key::kAltC, key::kEscape}), "", {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditTest, RefusedItemTextNeverReachesTheSettingNorTheRule) {
  std::string setting = "OLD";
  int ruleRuns = 0;
  Script({key::kAltC, "A,B", key::kEnter});
  console.Then([&] {
    EXPECT_EQ(setting, "OLD") << "nothing stored while refused";
    EXPECT_EQ(console.Text(10, 40, 3), "A,B") << "edited again as typed";
    EXPECT_EQ(ruleRuns, 0);
  });
  Script({key::kEnd, key::kBackspace, key::kBackspace, "B", key::kEscape});
  FieldChain chain(ctx, {TextField(10, 40, 68, 40, setting).ItemLine().After(
                            [&](FieldValue&, FieldStep&) {
                              ++ruleRuns;
                              return Verdict::Store();
                            })});
  chain.Run();
  EXPECT_EQ(setting, "AB");
  EXPECT_EQ(ruleRuns, 1);
}

TEST_F(EditTest, RefusedItemTextRunsThePromptStepAgain) {
  std::string setting;
  std::vector<bool> repeats;
  Script({"A,B", key::kEnter, key::kAltC, "AB", key::kEscape});
  FieldChain chain(ctx, {TextField(10, 40, 68, 40, setting).ItemLine().Before(
                            [&](FieldStep& step) { repeats.push_back(step.repeating); })});
  chain.Run();
  EXPECT_EQ(repeats, (std::vector<bool>{false, true}));
  EXPECT_EQ(setting, "AB");
}

TEST_F(EditTest, EditOnceAlsoRefusesTextsThatDoNotFit) {
  std::string setting;
  FieldValue value{"&H4"};
  // The comma fills the last column, which ends the edit; the refused text
  // comes back and is mended.
  Script({key::kEnd, ",", key::kRight, key::kRight, key::kRight, key::kDel, key::kEscape});
  FieldChain chain(ctx, {});
  const FieldExit exitCode = chain.EditOnce(TextField(6, 53, 28, 4, setting).ItemLine(), value);
  EXPECT_EQ(value.text, "&H4");
  EXPECT_EQ(exitCode, FieldExit::kLeave) << "the exit of the edit that was accepted";
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
}

TEST_F(EditTest, RefuseAndRepeatEditsTheRefusedValueWithoutStoringIt) {
  std::string setting = "KEEP";
  Script({key::kAltC, "NAME", key::kEnter});
  console.Then([&] {
    EXPECT_EQ(setting, "KEEP");
    EXPECT_EQ(console.Text(14, 40, 4), "NAME");
  });
  Script({key::kHome, "\\", key::kEscape});
  FieldChain chain(ctx, {TextField(14, 40, 69, 35, setting).After([](FieldValue& v, FieldStep&) {
    return v.text.find('\\') != std::string::npos ? Verdict::Store() : Verdict::RefuseAndRepeat(2);
  })});
  chain.Run();
  EXPECT_EQ(setting, "\\AME");
  EXPECT_EQ(console.Tones(), std::vector<int>{2});
}

}  // namespace
}  // namespace lumora
