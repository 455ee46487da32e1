// Golden byte tests for the fixed-layout records shared by both programs.
// Expected bytes are written out by hand here, independent of the encoders.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/conference_record.h"
#include "common/record_layout.h"
#include "common/user_records.h"

namespace lumora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes ints so that characters and hex values can stand in one list without casts; only the low
// eight bits of a value are kept.
Bytes Of(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// Brings arrays, spans and vectors to one type, so that they compare with a literal byte list and
// a failure prints the bytes.
template <typename Range>
Bytes ToVector(const Range& range) {
  return Bytes(range.begin(), range.end());
}

// A buffer where every byte differs from its neighbours and none is a blank,
// so that any stray write shows.
template <std::size_t N>
std::array<std::uint8_t, N> Pattern() {
  std::array<std::uint8_t, N> bytes{};
  // The values run from 0x41 to 0x7D. Since 7 and 61 share no factor, a value comes back only
  // after 61 bytes, so data moved by a few bytes shows as well.
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(0x41 + (i * 7) % 61);
  return bytes;
}

// Writes the characters alone, without padding. The caller fills the buffer with the wanted
// background first and picks an offset at which the text fits.
void Place(std::span<std::uint8_t> buf, std::size_t offset, std::string_view text) {
  std::copy(text.begin(), text.end(), buf.begin() + static_cast<std::ptrdiff_t>(offset));
}

// ---- Layout helper ------------------------------------------------------------

TEST(RecordLayout, IntegersAreLittleEndian) {
  std::array<std::uint8_t, 8> buf{};
  WriteInt16LE(buf, 0, 0x1234);
  WriteInt16LE(buf, 2, -2);
  WriteInt32LE(buf, 4, -123456789);  // 0xF8A432EB
  EXPECT_EQ(ToVector(buf), Of({0x34, 0x12, 0xFE, 0xFF, 0xEB, 0x32, 0xA4, 0xF8}));
  EXPECT_EQ(ReadInt16LE(buf, 0), 0x1234);
  EXPECT_EQ(ReadInt16LE(buf, 2), -2);
  EXPECT_EQ(ReadInt32LE(buf, 4), -123456789);
  // Byte 3 is the high byte of the -2 written above; read as a single byte it is 255, without a
  // sign.
  EXPECT_EQ(ReadUInt8(buf, 3), 0xFF);
}

TEST(RecordLayout, TextIsPaddedCutAndReadWithoutTrailingBlanks) {
  std::array<std::uint8_t, 8> buf;
  // The field covers bytes 1 to 5. The x at 0, 6 and 7 stand guard and would change if padding or
  // an overlong text left the field.
  buf.fill('x');
  WriteText(buf, 1, 5, "ab");
  EXPECT_EQ(ToVector(buf), Of({'x', 'a', 'b', ' ', ' ', ' ', 'x', 'x'}));
  EXPECT_EQ(ReadText(buf, 1, 5), "ab");

  WriteText(buf, 1, 5, "abcdefgh");
  EXPECT_EQ(ToVector(buf), Of({'x', 'a', 'b', 'c', 'd', 'e', 'x', 'x'}));

  // Leading and inner blanks stay, so do NUL bytes; only trailing blanks go.
  const auto odd = Of({' ', 'a', ' ', 'b', 0, ' ', ' '});
  // The length 5 is given because a plain literal would end at the NUL byte, and the test would
  // then expect a shorter text.
  EXPECT_EQ(ReadText(odd, 0, 7), std::string(" a b\0", 5));
  EXPECT_EQ(ReadText(Of({' ', ' ', ' '}), 0, 3), "");
}

TEST(RecordLayout, OverlayReplacesOnlyTheGivenCharacters) {
  std::array<std::uint8_t, 6> buf;
  buf.fill('x');
  // Unlike WriteText, an overlay does not pad: bytes 2 and 3 belong to the field but keep what
  // they held. An empty text therefore changes nothing, and a long one is still cut at the width
  // of 4.
  OverlayText(buf, 0, 4, "ab");
  EXPECT_EQ(ToVector(buf), Of({'a', 'b', 'x', 'x', 'x', 'x'}));
  OverlayText(buf, 0, 4, "");
  EXPECT_EQ(ToVector(buf), Of({'a', 'b', 'x', 'x', 'x', 'x'}));
  OverlayText(buf, 0, 4, "123456");
  EXPECT_EQ(ToVector(buf), Of({'1', '2', '3', '4', 'x', 'x'}));
}

TEST(RecordLayout, TilingCheckFindsGapsOverlapsAndBadWidths) {
  using E = FieldEncoding;
  constexpr std::array<RecordField, 2> good = {{{"a", 0, 3, E::kText}, {"b", 3, 2, E::kInt16}}};
  constexpr std::array<RecordField, 2> gap = {{{"a", 0, 3, E::kText}, {"b", 4, 2, E::kInt16}}};
  constexpr std::array<RecordField, 2> overlap = {{{"a", 0, 3, E::kText}, {"b", 2, 2, E::kInt16}}};
  // These two fields meet without a gap and end at 6, so the width is the one thing wrong: an
  // int16 has to be two bytes wide.
  constexpr std::array<RecordField, 2> bad_width = {{{"a", 0, 3, E::kText}, {"b", 3, 3, E::kInt16}}};
  // The checks run while compiling, so TilesExactly has to stay usable in constant expressions.
  static_assert(TilesExactly(good, 5));
  static_assert(!TilesExactly(good, 6));
  static_assert(!TilesExactly(gap, 6));
  // The fields end at 4, which equals the given length. Comparing the end alone would accept them;
  // the start of b at 2, where a ends at 3, gives the overlap away.
  static_assert(!TilesExactly(overlap, 4));
  static_assert(!TilesExactly(bad_width, 6));
}

// ---- Conference record -------------------------------------------------------------

ConferenceRecord SampleConference() {
  // The texts all differ, so two text fields exchanged in the encoder or the decoder would show in
  // the tests that use this record.
  ConferenceRecord r;
  r.MsgBase = "C:\\MSG\\MAIN";
  r.ConfName = "Main Board";
  r.DirListFile = "C:\\BBS\\DIR.LST";
  r.DlPathFile = "C:\\BBS\\DLPATH.LST";
  r.PubUploadDir = "C:\\UP\\";
  r.PrivUploadDir = "C:\\PRIVUP\\";
  r.PubUploadList = "C:\\BBS\\UPLOAD";
  r.PrivUploadList = "C:\\BBS\\PRIVUPL";
  r.DirMenuFile = "C:\\BBS\\DIRMENU";
  r.Echo = 1;
  r.ReadLevel = 10;
  r.ReplyLevel = 20;
  r.WriteLevel = 30;
  r.Public = 1;
  r.MsgBlocks = 4;
  r.PubUploadLevel = 40;
  // The highest value a byte holds; it would come back as -1 if the level were read with a sign.
  r.PrivUploadLevel = 255;
  r.DirIndexFile = "C:\\BBS\\DIRNDX";
  r.DoorMenuFile = "C:\\BBS\\DOORS";
  r.DoorListFile = "C:\\BBS\\DOORS.LST";
  r.BltMenuFile = "C:\\BBS\\BLT";
  r.BltListFile = "C:\\BBS\\BLT.LST";
  r.PrivMailOnly = 1;
  // The 61 bytes run from 0xA0 to 0xDC, so none of them can pass for a cleared byte or a blank.
  for (std::size_t i = 0; i < r.Tail.size(); ++i) r.Tail[i] = static_cast<std::uint8_t>(0xA0 + i);
  return r;
}

TEST(ConferenceRecord, EncodesEveryFieldAtItsOffset) {
  std::array<std::uint8_t, 500> expected;
  // Text fields are padded with blanks, so the first 439 bytes start that way. The number bytes at
  // 280 to 287 and at 438 are laid over them below, and the tail fills 439 to 499.
  std::fill(expected.begin(), expected.begin() + 439, std::uint8_t{' '});
  Place(expected, 0, "C:\\MSG\\MAIN");
  Place(expected, 40, "Main Board");
  Place(expected, 65, "C:\\BBS\\DIR.LST");
  Place(expected, 100, "C:\\BBS\\DLPATH.LST");
  Place(expected, 130, "C:\\UP\\");
  Place(expected, 160, "C:\\PRIVUP\\");
  Place(expected, 190, "C:\\BBS\\UPLOAD");
  Place(expected, 220, "C:\\BBS\\PRIVUPL");
  Place(expected, 250, "C:\\BBS\\DIRMENU");
  // In record order: Echo, ReadLevel, ReplyLevel, WriteLevel, Public, MsgBlocks, PubUploadLevel,
  // PrivUploadLevel. They take one byte each, which leads up to the next text at 288.
  const std::uint8_t levels[] = {1, 10, 20, 30, 1, 4, 40, 255};
  std::copy(std::begin(levels), std::end(levels), expected.begin() + 280);
  Place(expected, 288, "C:\\BBS\\DIRNDX");
  Place(expected, 318, "C:\\BBS\\DOORS");
  Place(expected, 348, "C:\\BBS\\DOORS.LST");
  Place(expected, 378, "C:\\BBS\\BLT");
  Place(expected, 408, "C:\\BBS\\BLT.LST");
  expected[438] = 1;
  for (std::size_t i = 0; i < 61; ++i) expected[439 + i] = static_cast<std::uint8_t>(0xA0 + i);

  const auto encoded = EncodeConference(SampleConference());
  // Comparing byte by byte and stopping at the first difference reports the offset, which tells
  // which field is wrong.
  for (std::size_t i = 0; i < 500; ++i) {
    ASSERT_EQ(encoded[i], expected[i]) << "byte " << i;
  }
  // Decodes the bytes placed by hand and not the encoder's output; otherwise the same wrong offset
  // on both sides would cancel out.
  EXPECT_EQ(DecodeConference(expected), SampleConference());
}

TEST(ConferenceRecord, TailBytesAndUnusualTextsSurviveAReadAndWrite) {
  // Arbitrary bytes everywhere: text fields without trailing blanks, odd
  // values in the tail. Decoding and encoding again gives the same bytes.
  const auto stored = Pattern<500>();
  const ConferenceRecord decoded = DecodeConference(stored);
  EXPECT_EQ(decoded.Tail[0], stored[439]);
  EXPECT_EQ(decoded.Tail[60], stored[499]);
  EXPECT_EQ(EncodeConference(decoded), stored);

  // Changing one field leaves the tail alone.
  ConferenceRecord changed = decoded;
  changed.ConfName = "Other";
  const auto rewritten = EncodeConference(changed);
  EXPECT_TRUE(std::equal(rewritten.begin() + 439, rewritten.end(), stored.begin() + 439));
  // The old name filled all 25 bytes with other characters, so reading back just the five new ones
  // shows that the rest of the field was blanked.
  EXPECT_EQ(ReadText(rewritten, 40, 25), "Other");
}

TEST(ConferenceRecord, FreshRecordHasZeroTailAndBlankTexts) {
  ConferenceRecord fresh;
  fresh.ConfName = "A name that is longer than twenty-five";
  const auto bytes = EncodeConference(fresh);
  EXPECT_TRUE(std::all_of(bytes.begin() + 439, bytes.end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 40, [](std::uint8_t b) { return b == ' '; }));
  EXPECT_EQ(DecodeConference(bytes).ConfName, "A name that is longer tha");
  EXPECT_EQ(bytes[65], ' ');  // the cut name did not spill into DirListFile
}

TEST(ConferenceFile, HeaderCountAndOffsets) {
  // 0x01F4 is 500, low byte first. The header is written with four bytes although records start at
  // offset 2, so the first record later covers the two zero bytes.
  EXPECT_EQ(ToVector(kFreshConferenceHeader), Of({0xF4, 0x01, 0x00, 0x00}));
  const std::array<std::uint8_t, 2> header = {0xF4, 0x01};
  EXPECT_EQ(DecodeRecordLength(header), 500);

  struct Case {
    std::int64_t length;
    std::int64_t count;
  };
  // The counts are the file length divided by the record length, rounded down, with the two header
  // bytes left in: 1001 gives 2, where taking them off first would give 999 / 500 = 1.
  for (const Case c : {Case{0, 0}, Case{2, 0}, Case{4, 0}, Case{499, 0}, Case{502, 1},
                       Case{1001, 2}, Case{1502, 3}, Case{512002, 1024}}) {
    EXPECT_EQ(ConferenceCount(c.length, 500), c.count) << c.length;
  }
  // The offset is 2 + index * 500 with the index counted from 0, so index 2 starts at 2 + 1000 =
  // 1002.
  EXPECT_EQ(ConferenceRecordOffset(500, 0), 2);
  EXPECT_EQ(ConferenceRecordOffset(500, 2), 1002);
  EXPECT_EQ(ConferenceRecordOffset(500, 1023), 511502);
}

TEST(ConferenceFile, ShapeOnLoading) {
  const auto fresh = ShapeOfConferenceFile(0, {});
  EXPECT_TRUE(fresh.NeedsFreshHeader);
  EXPECT_EQ(fresh.RecordLength, 500);
  EXPECT_EQ(fresh.ConfCount, 0);

  const std::array<std::uint8_t, 4> only_header = {0xF4, 0x01, 0x00, 0x00};
  // The bytes passed hold a good length of 500, yet a file length of 2 still asks for a fresh
  // header. The file length decides here, not the content.
  EXPECT_TRUE(ShapeOfConferenceFile(2, only_header).NeedsFreshHeader);
  // A header of 4 bytes is not yet a record.
  const auto four = ShapeOfConferenceFile(4, only_header);
  EXPECT_FALSE(four.NeedsFreshHeader);
  EXPECT_EQ(four.ConfCount, 0);

  const auto three = ShapeOfConferenceFile(1502, only_header);
  EXPECT_EQ(three.RecordLength, 500);
  EXPECT_EQ(three.ConfCount, 3);

  // A damaged header (zero or negative length) would divide by zero; it is
  // read as the 500 every writer uses.
  const std::array<std::uint8_t, 2> zero = {0x00, 0x00};
  // 0xFE0C read as a signed 16-bit number is -500.
  const std::array<std::uint8_t, 2> negative = {0x0C, 0xFE};
  EXPECT_EQ(DecodeRecordLength(zero), 500);
  EXPECT_EQ(DecodeRecordLength(negative), 500);
  EXPECT_EQ(ShapeOfConferenceFile(1002, zero).ConfCount, 2);
  // The count has its own guard against a zero length, for a caller that did not go through
  // DecodeRecordLength.
  EXPECT_EQ(ConferenceCount(1002, 0), 0);
}

// ---- lmconf.sec ------------------------------------------------------------------------

TEST(ConfSecRecord, FourBytesFromTheConference) {
  ConferenceRecord conference;
  // The level takes one byte in the conference record but two here. 255 has to become FF 00;
  // widened with a sign it would become FF FF, which is -1.
  conference.ReadLevel = 255;
  conference.Public = 1;
  const ConfSecRecord sec = ConfSecFor(conference);
  std::array<std::uint8_t, 4> out{};
  EncodeConfSec(sec, out);
  EXPECT_EQ(ToVector(out), Of({0xFF, 0x00, 0x01, 0x00}));
  EXPECT_EQ(DecodeConfSec(out), sec);

  EncodeConfSec({10, 0}, out);
  EXPECT_EQ(ToVector(out), Of({0x0A, 0x00, 0x00, 0x00}));
}

// ---- Userdate ------------------------------------------------------------------------------

TEST(LeadingNumber, ReadsTheDecimalNumberAtTheStart) {
  struct Case {
    std::string_view text;
    double value;
  };
  // Blanks before the number are skipped but a tab is not. D marks an exponent just as E does, and
  // an exponent letter without digits after it is dropped, so "3E+" is 3. Too large an exponent
  // gives infinity, unless the digits before it are all zero.
  const Case cases[] = {
      {"", 0},          {"abc", 0},        {"   42", 42},      {"42abc", 42},
      {"12 34", 12},    {"-7", -7},        {"+3", 3},         {" -0.25x", -0.25},
      {".5", 0.5},      {"5.", 5},         {"1.2.3", 1.2},    {"1E3", 1000},
      {"2e-2", 0.02},   {"1D2", 100},      {"3E", 3},         {"3E+", 3},
      {"3Ex", 3},       {"-", 0},          {".", 0},          {"- 5", 0},
      {"\t5", 0},       {"0012", 12},      {"1e99999", std::numeric_limits<double>::infinity()},
      {"1e-99999", 0},  {"0.000e99999", 0},
  };
  for (const Case& c : cases) {
    // An exact comparison on purpose: the result has to be the very double the compiler makes of
    // the literal, for example 0.02 for "2e-2".
    EXPECT_EQ(LeadingNumber(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(LeadingNumber, RoundsHalvesToEvenAndStaysInInt16) {
  struct Case {
    double value;
    std::int16_t rounded;
  };
  // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Values outside the int16
  // range stop at its ends instead of wrapping, and NaN gives 0, because converting either
  // directly to an integer is undefined in C++.
  const Case cases[] = {
      {0, 0},        {2.4, 2},       {2.5, 2},        {3.5, 4},        {2.6, 3},
      {-2.5, -2},    {-3.5, -4},     {-2.6, -3},      {32767, 32767},  {40000, 32767},
      {-32768, -32768}, {-99999, -32768}, {std::numeric_limits<double>::infinity(), 32767},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt16(c.value), c.rounded) << c.value;
}

TEST(UserDateRecord, BuiltFromTextLines) {
  struct Case {
    std::string_view line;
    Bytes bytes;
  };
  // A record takes 18 bytes: a little-endian double, an int16 and eight characters. The two later
  // parts are read from columns 12 and 16 to the right, so they overlap: the number ends where its
  // text stops being numeric, and the X in the first line is the ninth character and is cut.
  const Case cases[] = {
      // Columns 1-10 "    123.5 ", column 12 on "42.5SYSOP   X", column 16 on "SYSOP   X".
      {"    123.5 |42.5SYSOP   X\r\n",
       Of({0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x5E, 0x40,  // 123.5
           0x2A, 0x00,                                      // 42 (half to even)
           'S', 'Y', 'S', 'O', 'P', ' ', ' ', ' '})},
      // The number of columns 1-10 stops at column 10 even without a separator.
      {"-00000000272999ABCDEFGHIJ",
       Of({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // -2.0
           0xB7, 0x0B,                                      // 2999
           'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'})},
      {"", Of({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '})},
      // Column 12 on reads 40000, more than an int16 holds.
      {"1         x4E4 AB",
       Of({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
           0xFF, 0x7F,                                      // 32767
           'A', 'B', ' ', ' ', ' ', ' ', ' ', ' '})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const UserDateRecord record = UserDateFromTextLine(c.line);
    std::array<std::uint8_t, 18> out{};
    EncodeUserDate(record, out);
    EXPECT_EQ(ToVector(out), c.bytes);
    // Decoding gives the record back, apart from the blanks the text lost.
    UserDateRecord expected = record;
    while (!expected.Column16Text.empty() && expected.Column16Text.back() == ' ') {
      expected.Column16Text.pop_back();
    }
    EXPECT_EQ(DecodeUserDate(out), expected);
  }
}

TEST(UserDateRecord, OnlyTheTextFormIsConverted) {
  struct Case {
    std::int64_t size;
    bool convert;
  };
  // A length that divides by 18 is taken for finished binary records, so 18, 36 and 54 are left
  // alone while 37 is converted. Lengths below 14 are left alone too, even 13, which does not
  // divide by 18.
  for (const Case c : {Case{-1, false}, Case{0, false}, Case{13, false}, Case{14, true},
                       Case{18, false}, Case{36, false}, Case{37, true}, Case{54, false}}) {
    EXPECT_EQ(UserdateNeedsConversion(c.size), c.convert) << c.size;
  }
}

// ---- Bit sets --------------------------------------------------------------------------------

TEST(BitSet, FlagsAreLeastSignificantFirst) {
  // Flag i is bit i % 8 of byte i / 8. Flags 0 and 3 make 0x01 + 0x08 = 0x09, and flags 9 and 15
  // are bits 1 and 7 of the second byte, 0x82.
  std::array<std::uint8_t, 2> bits{};
  SetFlag(bits, 0, true);
  SetFlag(bits, 3, true);
  SetFlag(bits, 9, true);
  SetFlag(bits, 15, true);
  EXPECT_EQ(ToVector(bits), Of({0x09, 0x82}));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(GetFlag(bits, i), i == 0 || i == 3 || i == 9 || i == 15) << i;
  }
  SetFlag(bits, 3, false);
  SetFlag(bits, 4, false);  // already clear
  EXPECT_EQ(ToVector(bits), Of({0x01, 0x82}));
}

TEST(BitSet, PositionsBeyondTheEndReadSetAndAreNeverWritten) {
  std::array<std::uint8_t, 3> storage = {0x00, 0x00, 0x5A};
  const std::span<std::uint8_t> bits(storage.data(), 2);  // the third byte lies outside
  EXPECT_TRUE(GetFlag(bits, 16));
  EXPECT_TRUE(GetFlag(bits, 1000));
  // A negative position has to be caught before the division by 8, since -1 / 8 is 0 in C++ and
  // would pick the first byte.
  EXPECT_TRUE(GetFlag(bits, -1));
  EXPECT_TRUE(GetFlag(std::span<const std::uint8_t>{}, 0));
  SetFlag(bits, 16, false);
  SetFlag(bits, 17, true);
  SetFlag(bits, -1, true);
  EXPECT_EQ(ToVector(storage), Of({0x00, 0x00, 0x5A}));
  // Position 15 is the last one inside the span and reads its real, clear bit, so the rule for
  // positions beyond the end starts exactly at 16.
  EXPECT_FALSE(GetFlag(bits, 15));
}

TEST(BitSet, BlankFilledSetKeepsTheBlankBitsBeyondTheCount) {
  std::array<std::uint8_t, 5> bits;
  // Starting from 0xFF shows that the old content does not survive: the buffer is first turned
  // into blanks, and then the counted flags are set or cleared.
  bits.fill(0xFF);
  FillBlankFlagSet(bits, 12, [](int i) { return i % 3 == 0; });  // 0, 3, 6, 9
  // Byte 0: flags 0 and 3 and 6 set: 0x49. Byte 1: flag 9 set, 8/10/11 clear,
  // bits 4..7 those of a blank.
  EXPECT_EQ(ToVector(bits), Of({0x49, 0x22, 0x20, 0x20, 0x20}));
}

// ---- MBF doubles ------------------------------------------------------------------------------

TEST(Mbf, ReadsTruncatedTowardZero) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::int32_t value;
  };
  // The last byte is the exponent, where 0x81 stands for 2^0; the top bit of the byte before it is
  // the sign, and the other bits follow an implied leading 1. So 0xA0 is 2^31. An exponent of 0
  // means zero whatever the other bits say. A value that does not fit after truncation gives 0 and
  // is not held at the limit, and so does a wrong number of bytes.
  const Case cases[] = {
      {"3.9", Of({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0x79, 0x82}), 3},
      {"-3.9", Of({0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xF9, 0x82}), -3},
      {"0.5", Of({0, 0, 0, 0, 0, 0, 0x00, 0x80}), 0},
      {"3 000 000 000", Of({0, 0, 0, 0, 0x5E, 0xD0, 0x32, 0xA0}), 0},
      {"2^31", Of({0, 0, 0, 0, 0, 0, 0x00, 0xA0}), 0},
      {"2147483647.75", Of({0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x9F}), 2147483647},
      {"-2147483648.5", Of({0, 0, 0x80, 0, 0, 0, 0x80, 0xA0}), std::numeric_limits<std::int32_t>::min()},
      {"-2147483649", Of({0, 0, 0, 0x01, 0, 0, 0x80, 0xA0}), 0},
      {"2^100", Of({0, 0, 0, 0, 0, 0, 0x00, 0xE5}), 0},
      {"largest exponent", Of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}), 0},
      {"2^-100", Of({0, 0, 0, 0, 0, 0, 0x00, 0x1D}), 0},
      {"exponent 0 with mantissa bits", Of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}), 0},
      {"7 bytes", Of({0, 0, 0, 0, 0, 0, 0x81}), 0},
      {"9 bytes", Of({0, 0, 0, 0, 0, 0, 0, 0x81, 0}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MbfToLong(c.bytes), c.value) << c.what;
}

TEST(Mbf, WritesTheExactDoubleOfTheInteger) {
  struct Case {
    std::int32_t value;
    Bytes bytes;
  };
  // Worked for 1000: it is 1.953125 * 2^9, so the exponent is 0x81 + 9 = 0x8A, and 0.953125 * 128
  // = 122 = 0x7A. The smallest int32 needs care, as its magnitude 2^31 does not fit in an int32
  // and cannot be formed by negating there.
  const Case cases[] = {
      {0, Of({0, 0, 0, 0, 0, 0, 0, 0})},
      {1, Of({0, 0, 0, 0, 0, 0, 0x00, 0x81})},
      {-1, Of({0, 0, 0, 0, 0, 0, 0x80, 0x81})},
      {1000, Of({0, 0, 0, 0, 0, 0, 0x7A, 0x8A})},
      {-123456, Of({0, 0, 0, 0, 0, 0x20, 0xF1, 0x91})},
      {16777217, Of({0, 0, 0, 0x80, 0, 0, 0x00, 0x99})},  // 2^24 + 1 needs more than 24 bits
      {2147483647, Of({0, 0, 0, 0xFE, 0xFF, 0xFF, 0x7F, 0x9F})},
      {std::numeric_limits<std::int32_t>::min(), Of({0, 0, 0, 0, 0, 0, 0x80, 0xA0})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToVector(LongToMbf(c.value)), c.bytes) << c.value;
    // Reads the bytes written by hand, so the reader is checked independently of what the writer
    // produced.
    EXPECT_EQ(MbfToLong(c.bytes), c.value) << c.value;
  }
}

TEST(Mbf, EveryMagnitudeRoundTrips) {
  // Each power of two and its neighbours, both signs, covers every exponent.
  for (int bit = 0; bit < 31; ++bit) {
    const std::int64_t power = std::int64_t{1} << bit;
    for (std::int64_t v : {power - 1, power, power + 1}) {
      if (v > std::numeric_limits<std::int32_t>::max()) continue;
      const auto value = static_cast<std::int32_t>(v);
      // The loop ends at 2^30 + 1, so negating is within range. The two limits of int32 are
      // covered by the table in the test before this one.
      EXPECT_EQ(MbfToLong(LongToMbf(value)), value);
      EXPECT_EQ(MbfToLong(LongToMbf(-value)), -value);
    }
  }
}

// ---- User record ------------------------------------------------------------------------------

TEST(UserRecord, TypedFieldsReadTheirBytes) {
  std::array<std::uint8_t, 400> raw;
  raw.fill(' ');
  Place(raw, 0, "JOHN DOE");
  Place(raw, 87, "940315");
  raw[107] = 110;
  raw[108] = 0x39;  // 12345 calls
  raw[109] = 0x30;
  raw[110] = 23;
  raw[113] = 0xFF;  // -1 downloads
  raw[114] = 0xFF;
  // The same eight bytes that the MBF table above lists for 1000.
  const Bytes thousand = Of({0, 0, 0, 0, 0, 0, 0x7A, 0x8A});
  std::copy(thousand.begin(), thousand.end(), raw.begin() + 208);
  raw[182] = 0x22;  // a blank with "private files available"
  raw[224] = 'Y';

  const UserRecord user(raw);
  EXPECT_EQ(user.Get(user_field::kName), "JOHN DOE");
  EXPECT_EQ(user.Get(user_field::kLastCalled), "940315");
  EXPECT_EQ(user.Get(user_field::kSecurityLevel), 110);
  EXPECT_EQ(user.Get(user_field::kTimesCalled), 12345);
  EXPECT_EQ(user.Get(user_field::kScreenLines), 23);
  EXPECT_EQ(user.Get(user_field::kDownloads), -1);
  EXPECT_EQ(user.Get(user_field::kTotalDownloaded), 1000);
  // Such a blank value lies far below 1 and truncates to 0, so a record filled with blanks shows
  // no upload total even though the field was never cleared.
  EXPECT_EQ(user.Get(user_field::kTotalUploaded), 0);  // eight blanks: exponent 0x20, tiny
  // Bit 0 of byte 182 tells whether the private files are ok and bit 1 whether they are available,
  // so 0x22 answers false and then true.
  EXPECT_FALSE(user.PrivateFilesOk());
  EXPECT_TRUE(user.PrivateFilesAvailable());
  EXPECT_TRUE(user.IsDeleted());
}

TEST(UserRecord, WritingAFieldChangesOnlyItsBytes) {
  struct Case {
    const char* what;
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer.
    void (*write)(UserRecord&);
    std::size_t offset;
    Bytes bytes;
  };
  // The bytes listed are the ones a write has to produce; the rest must stay. The name is padded
  // to its 25 bytes, while the password overlay touches two and leaves the old remainder. The file
  // flags rebuild their byte from a blank, 0x20 plus the bits, so nothing of the old byte
  // survives.
  const Case cases[] = {
      {"name", [](UserRecord& u) { u.Set(user_field::kName, "AL"); }, 0,
       Of({'A', 'L', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
           ' ', ' ', ' ', ' ', ' ', ' ', ' '})},
      {"password overlay", [](UserRecord& u) { u.Overlay(user_field::kPassword, "pw"); }, 49,
       Of({'p', 'w'})},
      {"security level", [](UserRecord& u) { u.Set(user_field::kSecurityLevel, 255); }, 107,
       Of({0xFF})},
      {"times called", [](UserRecord& u) { u.Set(user_field::kTimesCalled, -300); }, 108,
       Of({0xD4, 0xFE})},
      {"downloaded today", [](UserRecord& u) { u.Set(user_field::kDownloadedToday, 1); }, 115,
       Of({0, 0, 0, 0, 0, 0, 0x00, 0x81})},
      {"time used", [](UserRecord& u) { u.Set(user_field::kTimeUsed, 32000); }, 183,
       Of({0x00, 0x7D})},
      {"file flags", [](UserRecord& u) { u.SetFileFlags(true, true); }, 182, Of({0x23})},
      {"no file flags", [](UserRecord& u) { u.SetFileFlags(false, false); }, 182, Of({0x20})},
      {"registration", [](UserRecord& u) { SetFlag(u.MutableArea(user_field::kRegistrationFlags), 39, false); },
       197, Of({static_cast<std::uint8_t>(Pattern<400>()[197] & 0x7F)})},
      {"total uploaded", [](UserRecord& u) { u.Set(user_field::kTotalUploaded, -1); }, 216,
       Of({0, 0, 0, 0, 0, 0, 0x80, 0x81})},
      {"deleted", [](UserRecord& u) { u.SetDeleted(false); }, 224, Of({'N'})},
  };
  const auto original = Pattern<400>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each case, so that a write cannot hide a stray byte left by an earlier one.
    UserRecord user(original);
    c.write(user);
    // The expected record is the original with the listed bytes patched in. Comparing all 400
    // bytes catches a write that goes outside its field.
    auto expected = original;
    std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.offset));
    EXPECT_EQ(ToVector(user.bytes()), ToVector(expected));
  }
}

TEST(UserRecord, LoadAndSaveOfEveryFieldKeepsTheRecord) {
  // Read every interpreted field and write it back, as a load and save of an
  // unchanged user does: the bytes come out identical, kept areas included.
  auto raw = Pattern<400>();
  // Give the MBF fields values they can hold, as the board writes them.
  for (const MbfField& f : {user_field::kDownloadedToday, user_field::kTotalDownloaded,
                            user_field::kTotalUploaded}) {
    // Pattern bytes would not survive here, because reading truncates to an int32. Adding the
    // offset gives the three fields different whole numbers, so exchanged fields would show.
    const auto mbf = LongToMbf(123456 + static_cast<std::int32_t>(f.offset));
    std::copy(mbf.begin(), mbf.end(), raw.begin() + static_cast<std::ptrdiff_t>(f.offset));
  }
  UserRecord user(raw);
  for (const FixedTextField& f : {user_field::kName, user_field::kCityState, user_field::kPassword,
                             user_field::kDataPhone, user_field::kVoicePhone, user_field::kLastCalled,
                             user_field::kKept98, user_field::kProtocol, user_field::kKept101,
                             user_field::kExpireDate, user_field::kDeleted}) {
    // Get drops trailing blanks and Set pads them back, so the pair leaves a text field as it was.
    user.Set(f, user.Get(f));
  }
  for (const UInt8Field& f : {user_field::kKept100, user_field::kSecurityLevel, user_field::kScreenLines}) {
    user.Set(f, user.Get(f));
  }
  for (const Int16Field& f : {user_field::kTimesCalled, user_field::kUploads, user_field::kDownloads,
                              user_field::kTimeUsed}) {
    user.Set(f, user.Get(f));
  }
  for (const MbfField& f : {user_field::kDownloadedToday, user_field::kTotalDownloaded,
                            user_field::kTotalUploaded}) {
    user.Set(f, user.Get(f));
  }
  EXPECT_EQ(user, UserRecord(raw));
}

// ---- Extended user record ----------------------------------------------------------------------

TEST(ExtUserLayout, SizesForConferenceCounts) {
  struct Case {
    int conferences;
    std::size_t x, b, l, set1, set2, set3;
  };
  // X is the number of conferences above 40, B the bytes needed for X flags, and L = 4 * X + 3 *
  // B. For 50 conferences that is X 10, B 2 and L 40 + 6 = 46, with the flag sets at 40, 42 and
  // 44. The step from 48 to 49 shows B rounding up.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0},       {40, 0, 0, 0, 0, 0, 0},       {41, 1, 1, 7, 4, 5, 6},
      {42, 2, 1, 11, 8, 9, 10},    {48, 8, 1, 35, 32, 33, 34},   {49, 9, 2, 42, 36, 38, 40},
      {50, 10, 2, 46, 40, 42, 44}, {1024, 984, 123, 4305, 3936, 4059, 4182},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conferences);
    const ExtUserLayout layout = ExtUserLayoutFor(c.conferences);
    EXPECT_EQ(layout.Present(), c.conferences > 40);
    EXPECT_EQ(layout.X, c.x);
    EXPECT_EQ(layout.B, c.b);
    EXPECT_EQ(layout.L, c.l);
    EXPECT_EQ(layout.ValueBlockOffset, 0u);
    EXPECT_EQ(layout.ValueBlockLength, 4 * c.x);
    if (layout.Present()) {
      EXPECT_EQ(layout.FlagSet1Offset, c.set1);
      EXPECT_EQ(layout.FlagSet2Offset, c.set2);
      EXPECT_EQ(layout.FlagSet3Offset, c.set3);
    }
  }
}

TEST(ExtUserLayout, FlagSetsOfARecord) {
  const ExtUserLayout layout = ExtUserLayoutFor(50);
  Bytes record(layout.L, 0);
  // Positions inside a flag set count from conference 40, so conference 49 is flag 9: bit 1 of the
  // set's second byte, at 44 + 1.
  SetFlag(layout.MutableFlagSet(record, 3), 9, true);  // conference 49
  SetFlag(layout.MutableFlagSet(record, 1), 0, true);  // conference 40
  EXPECT_EQ(record[44 + 1], 0x02);
  EXPECT_EQ(record[40], 0x01);
  EXPECT_TRUE(GetFlag(layout.FlagSet(record, 3), 9));
  // The sets are numbered 1 to 3, and another number gives an empty span. GetFlag reads any
  // position of an empty span as set, so a caller that needs a real answer has to test for empty
  // first.
  EXPECT_TRUE(layout.FlagSet(record, 4).empty());
  EXPECT_TRUE(layout.FlagSet(Bytes(10, 0), 3).empty());  // record too short for the layout
}

TEST(ExtUserRecord, WideningKeepsValuesAndFlags) {
  // 41 conferences before (L 7), 50 now (L 46).
  const Bytes old_record = Of({0x11, 0x22, 0x33, 0x44, 0x01, 0x02, 0x03});
  const Bytes widened = WidenExtUserRecord(old_record, ExtUserLayoutFor(41), ExtUserLayoutFor(50));
  Bytes expected = Of({0x11, 0x22, 0x33, 0x44});
  // The value block grows from 4 to 40 bytes, and the added values are zero.
  expected.resize(40, 0);
  for (int set : {0x01, 0x02, 0x03}) {
    // The old flag byte moves to the start of its set's new place, from 4, 5 and 6 to 40, 42 and
    // 44; the byte added behind it is a blank, not a zero.
    expected.push_back(static_cast<std::uint8_t>(set));
    expected.push_back(' ');
  }
  EXPECT_EQ(widened, expected);

  // 38 before: there was no extended record; 42 now gives 8 zero bytes and
  // three blank flag bytes.
  EXPECT_EQ(WidenExtUserRecord({}, ExtUserLayoutFor(38), ExtUserLayoutFor(42)),
            Of({0, 0, 0, 0, 0, 0, 0, 0, ' ', ' ', ' '}));

  // A user with no old record (the old file was shorter) reads as zero bytes.
  Bytes missing(40, 0);
  // The byte each set had under the old layout counts as zero, and the one added by the new layout
  // is a blank, just as when a real record is widened.
  missing.insert(missing.end(), {0, ' ', 0, ' ', 0, ' '});
  EXPECT_EQ(WidenExtUserRecord({}, ExtUserLayoutFor(41), ExtUserLayoutFor(50)), missing);
}

// ---- Co-sysop record ------------------------------------------------------------------------------

TEST(CoSysopRecord, BuiltFromBlanksForTwelveConferences) {
  // Flags below the count are set or cleared by the function, and the remaining bits stay those of
  // a blank. In byte 0 this clears bit 5 of the blank, since flag 5 is within the 12.
  const CoSysopRecord record = CoSysopRecord::Build(12, [](int k) { return k == 0 || k == 7 || k == 8; });
  const auto bytes = record.bytes();
  EXPECT_EQ(bytes[0], 0x81);  // flags 0 and 7; flags 1-6 cleared
  EXPECT_EQ(bytes[1] & 0x0F, 0x01);  // flag 8 set, 9-11 cleared
  EXPECT_EQ(bytes[1] & 0xF0, 0x20 & 0xF0);
  EXPECT_TRUE(std::all_of(bytes.begin() + 2, bytes.end(), [](std::uint8_t b) { return b == 0x20; }));
  EXPECT_TRUE(record.Get(7));
  EXPECT_FALSE(record.Get(11));
  // A position at or past the count shows a leftover bit of the blank, so an answer has meaning
  // only for conferences the record was built for.
  EXPECT_TRUE(record.Get(13));     // bit 5 of a blank
  EXPECT_TRUE(record.Get(1024));   // beyond the record
}

TEST(CoSysopRecord, StoredRecordsAndFlagLists) {
  // A record made without Build starts as zero bytes and not as blanks, so its flags read clear.
  EXPECT_EQ(ToVector(CoSysopRecord().bytes()), Bytes(128, 0));
  EXPECT_EQ(ToVector(CoSysopRecord::FromStored({}).bytes()), Bytes(128, 0));

  // A record cut short by the end of the file keeps what was read.
  const CoSysopRecord partial = CoSysopRecord::FromStored(Of({0xFF, 0x01}));
  EXPECT_TRUE(partial.Get(7));
  EXPECT_TRUE(partial.Get(8));
  EXPECT_FALSE(partial.Get(9));
  // The last position of the record lies in the zero bytes added behind the short input and reads
  // clear; 1024, one further, would read set.
  EXPECT_FALSE(partial.Get(1023));

  const CoSysopRecord from_list = CoSysopRecord::Build(std::vector<bool>{false, true, false});
  EXPECT_EQ(from_list.bytes()[0], 0x22);  // 0x20 with flag 1 set, flags 0 and 2 clear
  EXPECT_EQ(from_list.bytes()[127], 0x20);

  // More flags than the record holds: the first 1024 are stored.
  const CoSysopRecord all = CoSysopRecord::Build(std::vector<bool>(1500, true));
  EXPECT_EQ(ToVector(all.bytes()), Bytes(128, 0xFF));

  CoSysopRecord edited = CoSysopRecord::Build(12, [](int) { return true; });
  edited.Set(3, false);
  edited.Set(2000, false);  // ignored
  // The twelve flags were all set, and clearing flag 3 takes 0x08 off 0xFF.
  EXPECT_EQ(edited.bytes()[0], 0xF7);
}

}  // namespace
}  // namespace lumora
