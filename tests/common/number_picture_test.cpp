// Numbers in a picture of digit positions and decimals.
#include "common/number_picture.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(NumberPictureTest, Formats) {
  struct Case {
    int digits, decimals;
    double value;
    const char* picture;  // FormatNumberPicture
    const char* field;    // FormatNumberField
  };
  const Case cases[] = {
      {3, 0, 5, "  5", "  5"},
      {3, 0, 120, "120", "120"},
      {3, 0, 0, "  0", "   "},
      {3, 0, 12345, "%45", "%45"},       // higher-order digits are lost
      {1, 0, 10, "%", "%"},
      {2, 2, 0.5, " 0.50", "  .50"},
      {2, 2, 0, " 0.00", "  .00"},
      {2, 2, 12.5, "12.50", "12.50"},
      {2, 2, 2.675, " 2.68", " 2.68"},    // half up on the shortest text, not the binary value
      {2, 2, 0.125, " 0.13", "  .13"},
      {2, 2, 9.995, "10.00", "10.00"},    // the carry reaches the integer part
      {1, 2, 9.995, "%.00", "%.00"},
      {3, 0, 2.5, "  3", "  3"},
      {3, 0, -5, " -5", " -5"},
      {2, 2, -0.5, "-0.50", "-0.50"},
      {2, 0, -12, "%2", "%2"},            // the sign needs a position too
      {2, 2, -0.001, " 0.00", "  .00"},   // rounds to zero: no sign
      {0, 0, 7, "7", "7"},                // no positions counts as one
      {5, 0, 32767, "32767", "32767"},
      {2, 2, 1.1f, " 1.10", " 1.10"},     // a single-precision setting
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumberPicture(c.digits, c.decimals, c.value), c.picture)
        << c.value << " in " << c.digits << "." << c.decimals;
    EXPECT_EQ(FormatNumberField(c.digits, c.decimals, c.value), c.field)
        << c.value << " in " << c.digits << "." << c.decimals;
  }
}

TEST(NumberPictureTest, WidthCountsDigitsPointAndDecimals) {
  EXPECT_EQ(NumberPictureWidth(3, 0), 3);
  EXPECT_EQ(NumberPictureWidth(2, 2), 5);
  EXPECT_EQ(NumberPictureWidth(0, 0), 1);
}

TEST(NumberPictureTest, ValueOfAShownText) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {{"12.50", 12.5}, {" -5", -5},  {"   ", 0},  {"  .50", 0.5},
                        {"1 2", 12},     {"%45", 0},   {"-", 0},    {"0  ", 0},
                        {" 5-", 5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumberPictureValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace lumora
