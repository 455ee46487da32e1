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

// "C:\BBS\DIR1" / "C:\FILES\UTIL\" / "Utilities" / level 20.
const std::string kGolden = Field("C:\\BBS\\DIR1", 30) + Field("C:\\FILES\\UTIL\\", 30) +
                            Field("Utilities", 35) + std::string(1, '\x14');

TEST(DirListRecord, EncodesAtTheOffsetsPaddedWithBlanks) {
  const DirListRecord record{"C:\\BBS\\DIR1", "C:\\FILES\\UTIL\\", "Utilities", 20};
  const auto bytes = EncodeDirList(record);
  ASSERT_EQ(kGolden.size(), 96u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), Bytes(kGolden));
  EXPECT_EQ(DecodeDirList(bytes), record);
}

TEST(DirListRecord, TextsAreCutToTheirFieldAndTheLevelIsOneByte) {
  const DirListRecord record{std::string(40, 'N'), std::string(31, 'S'), std::string(50, 'c'), 255};
  const auto bytes = EncodeDirList(record);
  const std::string expected = std::string(30, 'N') + std::string(30, 'S') + std::string(35, 'c') + "\xff";
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), Bytes(expected));
}

TEST(DirListRecord, TheDefaultEntryIsBlankWithLevelTen) {
  const auto bytes = EncodeDirList(DirListRecord{});
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
            Bytes(std::string(95, ' ') + "\x0a"));
}

TEST(DirListRecord, DecodingKeepsBytesOtherThanTrailingBlanks) {
  // A NUL in a name (the board's end mark) and leading blanks survive.
  std::string raw = Field(std::string("\0X", 2), 30) + Field("  D:\\A\\", 30) + Field("", 35) + "\x07";
  std::vector<std::uint8_t> in = Bytes(raw);
  const DirListRecord record = DecodeDirList(std::span<const std::uint8_t, 96>(in.data(), 96));
  EXPECT_EQ(record.DirFile, std::string("\0X", 2));
  EXPECT_EQ(record.Subdirectory, "  D:\\A\\");
  EXPECT_EQ(record.Category, "");
  EXPECT_EQ(record.SecurityLevel, 7);
  const auto back = EncodeDirList(record);
  EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), in);
}

TEST(DirListRecord, AFileHoldsItsLengthDividedBy96Entries) {
  struct Case {
    std::size_t length;
    std::size_t entries;
  };
  for (const Case c : {Case{0, 0}, Case{95, 0}, Case{96, 1}, Case{200, 2}, Case{288, 3}}) {
    std::string raw(c.length, ' ');
    for (std::size_t i = 95; i < c.length; i += 96) raw[i] = static_cast<char>(i / 96 + 1);
    const std::vector<std::uint8_t> in = Bytes(raw);
    const auto records = DecodeDirListFile(in);
    ASSERT_EQ(records.size(), c.entries) << c.length;
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].SecurityLevel, i + 1);
    EXPECT_EQ(EncodeDirListFile(records).size(), c.entries * 96) << c.length;
  }
}

}  // namespace
}  // namespace lumora
