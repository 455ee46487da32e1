/*
 * Pins the mapping between CP437 codes and Unicode in both directions, for single characters and
 * for whole strings, and then the UTF-8 decoder and encoder by themselves. The single-character
 * lookup answers -1 for what CP437 lacks, whereas the string conversion leaves such characters
 * out. Expected bytes are mostly written as hex escapes, so that malformed UTF-8 can stand in the
 * tables next to good text.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"

namespace lumora {
namespace {

// This holds only while the 256 glyphs differ from one another: if two codes shared a glyph, one
// of them would come back as the other.
TEST(Cp437, EveryCodeRoundTripsThroughItsGlyph) {
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = Cp437ToUnicode(static_cast<unsigned char>(code));
    EXPECT_EQ(UnicodeToCp437(glyph), code) << "code " << code;
    // The count-and-character constructor keeps code 0 as a string of one byte, where a C string
    // would be empty.
    const std::string single(1, static_cast<char>(code));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(single)), single) << "code " << code;
  }
}

TEST(Cp437, GlyphsOfTheDosScreen) {
  struct Case {
    unsigned char code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0x01, U'☺'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0F, U'☼'}, {0x10, U'►'},
      {0x14, U'¶'}, {0x15, U'§'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '},
      {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x82, U'é'},
      {0x9E, U'₧'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'},
      {0xCD, U'═'}, {0xDA, U'┌'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'},
      {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    // The braces turn the code into an int, so that a failure prints a number and not a raw
    // character.
    EXPECT_EQ(Cp437ToUnicode(c.code), c.glyph) << "code " << int{c.code};
  }
  // 0x00 is a blank distinct from the space and the no-break space.
  const char32_t blank = Cp437ToUnicode(0x00);
  // Were code 0 mapped to U+0020 or U+00A0, its glyph could not be told from that of 0x20 or 0xFF
  // on the way back.
  EXPECT_NE(blank, U' ');
  EXPECT_NE(blank, U'\u00A0');
}

TEST(Cp437, UnicodeToCp437) {
  EXPECT_EQ(UnicodeToCp437(U'é'), 130);
  EXPECT_EQ(UnicodeToCp437(U'╬'), 0xCE);
  EXPECT_EQ(UnicodeToCp437(U'a'), 'a');
  EXPECT_EQ(UnicodeToCp437(U'\t'), 9);      // ASCII controls keep their codes
  // Two characters can share a code: U+007F gives 0x7F, and so does ⌂, the glyph of that code.
  EXPECT_EQ(UnicodeToCp437(U'\x7F'), 0x7F);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'ő'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), -1);
  EXPECT_EQ(UnicodeToCp437(0x110000), -1);
  for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_EQ(UnicodeToCp437(c), static_cast<int>(c));
}

TEST(Cp437, Utf8ToCp437DropsWhatCp437CannotHold) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  // Literals are split before "b" because a hex escape takes in the hex digits after it: "\xC3b"
  // would be one escape.
  const Case cases[] = {
      {"Caf\xC3\xA9", "Caf\x82"},                     // é
      {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},  // ╔═╗
      {"a\xE2\x82\xAC" "b", "ab"},                     // € has no code
      {"a\xF0\x9F\x98\x80" "b", "ab"},                 // emoji
      {"a\xC3" "b", "ab"},                             // lead byte without its continuation
      {"a\x80\xBF" "b", "ab"},                         // stray continuation bytes
      {"a\xC0\xAF" "b", "ab"},                         // overlong '/'
      {"a\xED\xA0\x80" "b", "ab"},                     // surrogate
      {"a\xF4\x90\x80\x80" "b", "ab"},                 // above U+10FFFF
      {"a\xFF\xFE" "b", "ab"},
      {"ab\xE2\x95", "ab"},                            // cut short at the end
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437, Cp437ToUtf8) {
  EXPECT_EQ(Cp437ToUtf8("Caf\x82"), "Caf\xC3\xA9");
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
  // The length 2 keeps the 0x00 byte in the input; it comes out as E2 80 87, which is U+2007.
  EXPECT_EQ(Cp437ToUtf8(std::string("\x01\x00", 2)), "\xE2\x98\xBA\xE2\x80\x87");
}

// For an invalid sequence the length is what a caller skips: E2 82 "A" gives 2, so decoding
// resumes at "A", while E0 80 80 gives 1 because 80 cannot follow E0.
TEST(Utf8, DecodeReportsIncompleteAndInvalidLengths) {
  struct Case {
    std::string bytes;
    Utf8Step::Kind kind;
    std::size_t length;
    char32_t code_point;
  };
  const Case cases[] = {
      {"A", Utf8Step::kChar, 1, U'A'},
      {"\xC3\xA9", Utf8Step::kChar, 2, U'é'},
      {"\xE2\x82\xAC", Utf8Step::kChar, 3, U'€'},
      {"\xF0\x9F\x98\x80", Utf8Step::kChar, 4, U'\U0001F600'},
      {"\xE2\x82", Utf8Step::kIncomplete, 2, 0},
      {"\xF0", Utf8Step::kIncomplete, 1, 0},
      {"\xE2" "A", Utf8Step::kInvalid, 1, 0},      // 'A' is looked at again
      {"\xE2\x82" "A", Utf8Step::kInvalid, 2, 0},
      {"\xE0\x80\x80", Utf8Step::kInvalid, 1, 0},  // overlong
      {"\xC1\xBF", Utf8Step::kInvalid, 1, 0},
      {"\xBF", Utf8Step::kInvalid, 1, 0},
  };
  for (const Case& c : cases) {
    const Utf8Step step = DecodeUtf8(c.bytes);
    EXPECT_EQ(step.kind, c.kind) << c.bytes;
    EXPECT_EQ(step.length, c.length) << c.bytes;
    // The zeros in the other rows are fillers; no code point is promised for those kinds.
    if (c.kind == Utf8Step::kChar) {
      EXPECT_EQ(step.code_point, c.code_point) << c.bytes;
    }
  }
}

TEST(Utf8, EncodeRoundTrips) {
  for (char32_t c : {U'A', U'é', U'€', U'\U0001F600', U'\U0010FFFF'}) {
    std::string out;
    AppendUtf8(out, c);
    const Utf8Step step = DecodeUtf8(out);
    EXPECT_EQ(step.kind, Utf8Step::kChar);
    EXPECT_EQ(step.length, out.size());
    EXPECT_EQ(step.code_point, c);
  }
  std::string bad;
  // A surrogate has no UTF-8 form, so EF BF BD, the replacement character U+FFFD, is written and
  // the output stays valid.
  AppendUtf8(bad, 0xD800);
  EXPECT_EQ(bad, "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace lumora
