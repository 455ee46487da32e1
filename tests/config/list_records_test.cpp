// The list files' entries: golden bytes of the record layouts, and the
// doors list's lines.
#include "config/list_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/services.h"

namespace lumora {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(BulletinRecordTest, GoldenBytes) {
  const std::vector<std::uint8_t> golden = Bytes("C:\\BBS\\BLT1" + std::string(19, ' '));
  std::vector<std::uint8_t> bytes(kBulletinRecordLength, 0);
  BulletinRecord{"C:\\BBS\\BLT1"}.Encode(bytes);
  EXPECT_EQ(bytes, golden);
  EXPECT_EQ(BulletinRecord::Decode(golden).Path, "C:\\BBS\\BLT1");
}

TEST(BulletinRecordTest, LongPathIsCutTo30) {
  std::vector<std::uint8_t> bytes(kBulletinRecordLength, 0);
  BulletinRecord{std::string(31, 'A')}.Encode(bytes);
  EXPECT_EQ(bytes, Bytes(std::string(30, 'A')));
}

TEST(DownloadPathRecordTest, GoldenBytes) {
  struct Case {
    int level;
    std::uint8_t low, high;
  };
  for (const Case c : {Case{10, 0x0a, 0x00}, Case{255, 0xff, 0x00}, Case{300, 0x2c, 0x01},
                       Case{-1, 0xff, 0xff}}) {
    std::vector<std::uint8_t> golden = Bytes("D:\\FILES\\" + std::string(21, ' '));
    golden.push_back(c.low);
    golden.push_back(c.high);
    std::vector<std::uint8_t> bytes(kDownloadPathRecordLength, 0);
    DownloadPathRecord{"D:\\FILES\\", c.level}.Encode(bytes);
    EXPECT_EQ(bytes, golden) << c.level;
    const DownloadPathRecord back = DownloadPathRecord::Decode(golden);
    EXPECT_EQ(back.Path, "D:\\FILES\\");
    EXPECT_EQ(back.Security, c.level);
  }
}

TEST(DoorLineTest, FormatWritesTheEightItems) {
  DoorEntry door{"GAME    ", "SECRET", 20, -1, "C:\\DOORS\\GAME\\", 0, "N"};
  EXPECT_EQ(FormatDoorLine(door), "GAME,SECRET,20,,-1,C:\\DOORS\\GAME\\,0,N");
  EXPECT_EQ(FormatDoorsFile(std::vector<DoorEntry>{door, DoorEntry{}}),
            "GAME,SECRET,20,,-1,C:\\DOORS\\GAME\\,0,N\r\n,,0,,0,,0,N\r\n");
}

// A text holding a comma, or starting with a blank, is quoted so that the
// line reads back as the same door; other texts are written bare.
TEST(DoorLineTest, TextsReadBackAsWritten) {
  struct Case {
    DoorEntry door;
    std::string line;
  };
  const Case cases[] = {
      {{"GAME", "A,0", 20, -1, "C:\\DOORS\\", 0, "N"}, "GAME,\"A,0\",20,,-1,C:\\DOORS\\,0,N"},
      {{"G,1", "PW", 5, 0, "C:\\A,B\\", -1, ","}, "\"G,1\",PW,5,,0,\"C:\\A,B\\\",-1,\",\""},
      {{"GAME", " PW", 5, 0, " P ", 0, "Y"}, "GAME,\" PW\",5,,0,\" P\",0,Y"},
      {{"GAME", "PW", 5, 0, "P", 0, "Y"}, "GAME,PW,5,,0,P,0,Y"},
      // NUL bytes are text like any other, also at the end of an item.
      {{std::string("GA\0", 3), std::string("P\0W\0", 4), 5, 0, "P", 0, "Y"},
       std::string("GA\0,P\0W\0,5,,0,P,0,Y", 19)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDoorLine(c.door), c.line);
    const std::vector<DoorEntry> back = ParseDoorsFile(c.line + "\r\n");
    ASSERT_EQ(back.size(), 1u) << c.line;
    DoorEntry expected = c.door;
    expected.Path = TrimRight(expected.Path);
    EXPECT_EQ(back[0], expected) << c.line;
  }
}

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<DoorEntry> doors;
};

class DoorParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DoorParseTest, Reads) { EXPECT_EQ(ParseDoorsFile(GetParam().text), GetParam().doors); }

INSTANTIATE_TEST_SUITE_P(
    Doors, DoorParseTest,
    ::testing::Values(
        ParseCase{"AsWritten", "name,password,20,,-1,C:\\DOORS\\GAME\\,0,N\r\n",
                  {{"name", "password", 20, -1, "C:\\DOORS\\GAME\\", 0, "N"}}},
        ParseCase{"ItemFourIsDropped", "a,b,5,XX,0,P\\,-1,Y\r\n", {{"a", "b", 5, 0, "P\\", -1, "Y"}}},
        ParseCase{"QuotesAndLeadingBlanks", "\"a,b\",  pw , 7,,0,\" P \",0,N\r\n",
                  {{"a,b", "pw", 7, 0, " P ", 0, "N"}}},
        ParseCase{"LastLineWithoutLineEnd", "a,b,1,,0,p,0,N", {{"a", "b", 1, 0, "p", 0, "N"}}},
        // A short line is completed with empty items and a long one cut, so
        // the door after it is read as written.
        ParseCase{"MalformedLinesDoNotShiftTheNext",
                  "short,pw\r\nlong,pw,1,,0,p,0,N,extra,more\r\nnext,x,2,,-1,q,-1,N\r\n",
                  {{"short", "pw", 0, 0, "", 0, ""},
                   {"long", "pw", 1, 0, "p", 0, "N"},
                   {"next", "x", 2, -1, "q", -1, "N"}}},
        ParseCase{"BlankLinesAndEndOfFileMark", "\r\na,b,1,,0,p,0,N\r\n  \r\n\x1a", {{"a", "b", 1, 0, "p", 0, "N"}}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lumora
