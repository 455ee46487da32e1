/*
 * Checks the text and number helpers by calling them directly, with a table of cases where many
 * inputs share one rule. Positions in a text count from 1, and 0 means not found. Input outside
 * the valid range gives a fixed result or leaves the text unchanged.
 */
#include <gtest/gtest.h>

#include "common/services.h"

namespace lumora {
namespace {

TEST(TextServicesTest, FindLastOf) {
  struct Case {
    int start;
    std::string text, pattern;
    int expected;
  };
  // A start of -1 searches from the end. "?" matches one character of any kind, so "B?S" finds
  // "BBS" at 4.
  const Case cases[] = {
      {-1, "C:\\BBS\\BLT.LST", "\\", 7},
      {6, "C:\\BBS\\BLT.LST", "\\", 3},
      {-1, "C:\\BBS\\BLT.LST", "B?S", 4},
      {-1, "C:\\BBS", "/", 0},
      {-1, "ab", "abc", 0},
      {-1, "", "\\", 0},
      {-1, "abcabc", "abc", 4},
      {3, "abcabc", "abc", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLastOf(c.start, c.text, c.pattern), c.expected)
        << c.text << " / " << c.pattern << " from " << c.start;
  }
}

TEST(TextServicesTest, ParseInteger) {
  struct Case {
    std::string text;
    std::int32_t expected;
  };
  // Blanks are skipped between digits too, so "1 2" reads as 12; the first other character ends
  // the number.
  const Case cases[] = {
      {" -12ab", -12}, {"1 2", 12}, {"abc", 0}, {"", 0}, {"  42", 42},
      {"-", 0},        {"7.9", 7},  {"2147483647", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.expected) << "'" << c.text << "'";
}

TEST(TextServicesTest, TrimAndCharacterAccess) {
  EXPECT_EQ(TrimRight(std::string("ab \0 \0", 6)), "ab");
  EXPECT_EQ(TrimBoth(std::string(" \0 ab c  ", 9)), "ab c");
  EXPECT_EQ(CharCodeAt("AB", 2), 'B');
  EXPECT_EQ(CharCodeAt("AB", 0), -1);
  EXPECT_EQ(CharCodeAt("AB", 3), -1);
  std::string text = "abc";
  SetCharAt(text, 2, 'X');
  SetCharAt(text, 0, 'Y');
  SetCharAt(text, 4, 'Z');
  EXPECT_EQ(text, "aXc");
}

TEST(TextServicesTest, PowerOfTwo) {
  EXPECT_EQ(PowerOfTwo(0), 1);
  EXPECT_EQ(PowerOfTwo(10), 1024);
  // Bit 31 is the sign bit of a 32-bit integer.
  EXPECT_EQ(PowerOfTwo(31), INT32_MIN);
  EXPECT_EQ(PowerOfTwo(32), 0);
  EXPECT_EQ(PowerOfTwo(-1), 0);
}

}  // namespace
}  // namespace lumora
