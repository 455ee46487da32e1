// Golden bytes of the directory list record, written out by hand here
// independently of the encoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/dir_list_record.h"

namespace lumora {
namespace {

std::string Field(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Encoded into a buffer of stray bytes, so that a byte the encoder skips shows.
std::vector<std::uint8_t> Encoded(const DirListRecord& record) {
  std::vector<std::uint8_t> out(kDirListRecordLength, 0xee);
  record.Encode(out);
  return out;
}

// "C:\BBS\DIR1" / "C:\FILES\UTIL\" / "Utilities" / level 20.
const std::string kGolden = Field("C:\\BBS\\DIR1", 30) + Field("C:\\FILES\\UTIL\\", 30) +
                            Field("Utilities", 35) + std::string(1, '\x14');

TEST(DirListRecord, EncodesAtTheOffsetsPaddedWithBlanks) {
  const DirListRecord record{"C:\\BBS\\DIR1", "C:\\FILES\\UTIL\\", "Utilities", 20};
  ASSERT_EQ(kGolden.size(), 96u);
  EXPECT_EQ(Encoded(record), Bytes(kGolden));
  EXPECT_EQ(DirListRecord::Decode(Bytes(kGolden)), record);
}

TEST(DirListRecord, TextsAreCutToTheirFieldAndTheLevelIsOneByte) {
  const DirListRecord record{std::string(40, 'N'), std::string(31, 'S'), std::string(50, 'c'), 255};
  const std::string expected = std::string(30, 'N') + std::string(30, 'S') + std::string(35, 'c') + "\xff";
  EXPECT_EQ(Encoded(record), Bytes(expected));
}

TEST(DirListRecord, TheDefaultEntryIsBlankWithLevelTen) {
  EXPECT_EQ(Encoded(DirListRecord{}), Bytes(std::string(95, ' ') + "\x0a"));
}

TEST(DirListRecord, DecodingKeepsBytesOtherThanTrailingBlanks) {
  // A NUL in a name (the board's end mark) and leading blanks survive.
  std::string raw = Field(std::string("\0X", 2), 30) + Field("  D:\\A\\", 30) + Field("", 35) + "\x07";
  std::vector<std::uint8_t> in = Bytes(raw);
  const DirListRecord record = DirListRecord::Decode(in);
  EXPECT_EQ(record.DirFile, std::string("\0X", 2));
  EXPECT_EQ(record.Subdirectory, "  D:\\A\\");
  EXPECT_EQ(record.Category, "");
  EXPECT_EQ(record.SecurityLevel, 7);
  EXPECT_EQ(Encoded(record), in);
}

}  // namespace
}  // namespace lumora
