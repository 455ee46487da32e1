// Random keys through both field editor models, with a fixed seed: whatever
// the sysop presses, the models stay inside their fields and end sanely.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ui/number_field_editor.h"
#include "ui/text_field_editor.h"
#include "platform/keys.h"

namespace lumora {
namespace {

// Each of the four kinds comes up a quarter of the time. Extended keys are negative codes, here 0
// to -139; the last kind repeats the digits, signs and editing keys the models act on, which an
// even draw over all codes would seldom give.
int RandomKey(std::mt19937& random) {
  switch (random() % 4) {
    case 0: return -static_cast<int>(random() % 140);      // extended keys, and 0
    case 1: return static_cast<int>(random() % 32);        // control codes
    case 2: return 32 + static_cast<int>(random() % 224);  // printable CP437
    default: {
      static constexpr int kCommon[] = {'0', '5', '9', '-', '.', ' ', 'y', 'N', '\\',
                                        key::kLeft, key::kRight, key::kIns, key::kDel,
                                        key::kBackspace, key::kEnd, key::kHome};
      return kCommon[random() % std::size(kCommon)];
    }
  }
}

TEST(FieldModelsFuzzTest, TextFieldStaysInsideItsField) {
  // The fixed seed makes a failing round come back on the next run. Every draw shifts those after
  // it, so adding or moving a random() call changes all later rounds.
  std::mt19937 random(20261220);
  for (int round = 0; round < 20000; ++round) {
    FieldEditState state;
    TextFieldOptions options;
    options.listCell = random() % 4 == 0;
    options.directory = random() % 3 == 0;
    options.cursorBehindText = random() % 2 == 0;
    options.width = 1 + static_cast<int>(random() % 40);
    options.digitsOnly = random() % 5 == 0;
    options.yesNoOnly = random() % 5 == 0;
    options.upperCase = random() % 2 == 0;
    // The entry is 0 to width characters long, so it fits its field; a width of 1 gives "" or "a".
    // It is letters even where the options ask for digits or yes and no.
    std::string entry(random() % (options.width + 1), 'a');
    TextFieldModel model(entry, options, state);
    for (int k = 0; k < 200 && !model.WantsEnd(); ++k) {
      model.Apply(RandomKey(random));
      ASSERT_GE(model.Cursor(), 1);
      // One past the width is the place behind the last column.
      ASSERT_LE(model.Cursor(), options.width + 1);
      ASSERT_GE(model.Length(), 0);
      ASSERT_LE(model.Length(), options.width);
      ASSERT_EQ(static_cast<int>(model.PaddedText().size()), options.width);
    }
    const std::string text = model.Finish();
    // Finish() may return one character more than the field held during the edit; a directory
    // field gains its closing backslash when it ends.
    ASSERT_LE(static_cast<int>(text.size()), options.width + 1) << "round " << round;
  }
}

TEST(FieldModelsFuzzTest, NumberFieldStaysInsideItsPicture) {
  std::mt19937 random(1220);
  for (int round = 0; round < 20000; ++round) {
    FieldEditState state;
    const int digits = static_cast<int>(random() % 7);
    const int decimals = static_cast<int>(random() % 4);
    // The draw is made an int before the subtraction, as unsigned arithmetic would wrap below
    // zero. Values often exceed the picture: 123456 / 10 is 12345.6, which two digits cannot hold.
    const double value = static_cast<double>(static_cast<int>(random() % 2000000) - 1000000) /
                         std::pow(10.0, random() % 4);
    NumberFieldModel model(value, digits, decimals, state);
    const int width = model.Width();
    for (int k = 0; k < 200; ++k) {
      // The end is tested after BeginPass and before the next key, so no key is applied to a model
      // that has asked to end.
      model.BeginPass();
      if (model.WantsEnd()) break;
      model.SkipDecimalPoint();
      model.Apply(RandomKey(random));
      ASSERT_EQ(model.Width(), width) << "the picture keeps its width";
      ASSERT_GE(model.Cursor(), 1);
      ASSERT_LE(model.Cursor(), width + 2);
    }
    const double result = model.Finish();
    // Also holds for rounds that stop after 200 keys without the model asking to end.
    ASSERT_TRUE(std::isfinite(result)) << "round " << round;
  }
}

}  // namespace
}  // namespace lumora
