// The conference data file as the configuration utility keeps it open:
// header, count, record offsets, append limit and the refusal of a damaged
// header. Real files on a temporary drive C:.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/conference_table.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

// The file the table knows as C:\BBS\LMCONF.@@@, named from the root of the temporary drive.
constexpr const char* kHostFile = "BBS/LMCONF.@@@";

// Two bytes, low byte first: 500 is 0x01F4 and gives F4 01; -1 gives FF FF.
std::string Header(int recordLength) {
  return {static_cast<char>(recordLength & 0xFF), static_cast<char>((recordLength >> 8) & 0xFF)};
}

// The tail is filled with a value other than zero, so bytes lost or zeroed on the way to the file
// and back show up in a comparison.
ConferenceRecord Named(const std::string& name, std::uint8_t level) {
  ConferenceRecord record;
  record.ConfName = name;
  record.MsgBase = "C:\\MSG\\" + name;
  record.ReadLevel = level;
  record.Public = 1;
  record.Tail.fill(0x5A);
  return record;
}

std::string Encoded(const ConferenceRecord& record) {
  const auto bytes = EncodeConference(record);
  return std::string(bytes.begin(), bytes.end());
}

class ConferenceTableTest : public BoardTest {
 protected:
  // Writing any file creates the BBS directory, without which Open could not create the conference
  // file.
  ConferenceTableTest() { root.WriteFile("BBS/.keep", ""); }
  bool Open() { return table.Open(dos, "C:\\BBS", &error); }
  ConferenceTable table;
  std::string error;
};

TEST_F(ConferenceTableTest, FreshFileGetsTheHeaderAndTheFirstAppendMakesIt502Bytes) {
  ASSERT_TRUE(Open()) << error;
  // The length 4 is given because the literal holds zero bytes. Two bytes of header and two of
  // filler leave less than one record, so the count is 0.
  EXPECT_EQ(root.ReadFile(kHostFile), std::string("\xF4\x01\x00\x00", 4));
  EXPECT_EQ(table.ConfCount(), 0);
  EXPECT_EQ(table.LoadedConfCount(), 0);
  EXPECT_EQ(table.FileName(), "C:\\BBS\\LMCONF.@@@");

  const ConferenceRecord main = Named("MAIN", 10);
  ASSERT_TRUE(table.Append(main));
  EXPECT_EQ(table.ConfCount(), 1);
  // The loaded count stays at what Open found, while ConfCount follows the appends.
  EXPECT_EQ(table.LoadedConfCount(), 0);
  EXPECT_EQ(table.MainConfCopy(), main);
  // Record 0 starts at offset 2 and so overwrites the two filler bytes: the file is 2 + 500 bytes
  // long, not 4 + 500.
  EXPECT_EQ(root.ReadFile(kHostFile), Header(500) + Encoded(main));

  // A second append does not replace the copy of conference 0.
  ASSERT_TRUE(table.Append(Named("SECOND", 20)));
  EXPECT_EQ(table.MainConfCopy(), main);
}

TEST_F(ConferenceTableTest, EmptyOrTwoByteFileIsStartedAfresh) {
  // A file of two zero bytes has no usable record length, but it holds no records either, so it is
  // started again instead of being refused.
  for (const std::string& content : {std::string(), std::string("\x00\x00", 2)}) {
    root.WriteFile(kHostFile, content);
    ASSERT_TRUE(Open()) << error;
    EXPECT_EQ(table.ConfCount(), 0);
    EXPECT_EQ(root.ReadFile(kHostFile), std::string("\xF4\x01\x00\x00", 4));
  }
}

TEST_F(ConferenceTableTest, RecordsLieAtTwoPlus500TimesTheirNumber) {
  const ConferenceRecord a = Named("A", 1), b = Named("B", 2), c = Named("C", 3);
  root.WriteFile(kHostFile, Header(500) + Encoded(a) + Encoded(b) + Encoded(c));
  ASSERT_TRUE(Open()) << error;
  EXPECT_EQ(table.ConfCount(), 3);
  EXPECT_EQ(table.LoadedConfCount(), 3);
  // 2 + 2 * 500.
  EXPECT_EQ(table.RecordOffset(2), 1002);
  EXPECT_EQ(table.MainConfCopy(), a);

  ConferenceRecord read;
  ASSERT_TRUE(table.Read(2, read));
  EXPECT_EQ(read, c);
  // With three records the valid numbers are 0 to 2.
  EXPECT_FALSE(table.Read(3, read));
  EXPECT_FALSE(table.Read(-1, read));

  const ConferenceRecord changed = Named("CHANGED", 99);
  ASSERT_TRUE(table.Write(1, changed));
  EXPECT_FALSE(table.Write(3, changed));  // beyond the end: only Append adds
  EXPECT_EQ(root.ReadFile(kHostFile), Header(500) + Encoded(a) + Encoded(changed) + Encoded(c));
}

TEST_F(ConferenceTableTest, PartlyWrittenLastRecordReadsAsZeroBytesWhereTheFileEnds) {
  // 2 + 500 + 498 bytes: 1000 \ 500 = 2 conferences, the second cut short.
  const std::string second = Encoded(Named("SHORT", 7));
  root.WriteFile(kHostFile, Header(500) + Encoded(Named("A", 1)) + second.substr(0, 498));
  ASSERT_TRUE(Open()) << error;
  ASSERT_EQ(table.ConfCount(), 2);
  ConferenceRecord read;
  ASSERT_TRUE(table.Read(1, read));
  EXPECT_EQ(read.ConfName, "SHORT");
  // Named filled the tail with 0x5A, so zeros here stand for the two bytes that were cut off.
  EXPECT_EQ(read.Tail[59], 0);
  EXPECT_EQ(read.Tail[60], 0);
}

TEST_F(ConferenceTableTest, HeaderWithoutTheRecordLength500IsRefusedAndTheFileLeftAlone) {
  // Whole records follow the header, so the stored length is the only thing that can cause the
  // refusal.
  const std::string body = Encoded(Named("A", 1)) + Encoded(Named("B", 2));
  for (int stored : {0, -1, -500, 1, 499, 501, 2000}) {
    SCOPED_TRACE(stored);
    const std::string content = Header(stored) + body;
    root.WriteFile(kHostFile, content);
    error.clear();
    EXPECT_FALSE(Open());
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(table.ConfCount(), 0);
    EXPECT_NE(error.find("C:\\BBS\\LMCONF.@@@"), std::string::npos) << error;
    // The message must show the value as signed: the bytes FF FF are reported as -1, not 65535.
    EXPECT_NE(error.find(std::to_string(stored)), std::string::npos) << error;
    EXPECT_EQ(root.ReadFile(kHostFile), content);
    ConferenceRecord read;
    EXPECT_FALSE(table.Read(0, read));
    // After a refused Open the table must not write, or a damaged file would be changed further;
    // the comparison below checks that.
    EXPECT_FALSE(table.Append(Named("X", 1)));
    EXPECT_EQ(root.ReadFile(kHostFile), content);
  }
}

TEST_F(ConferenceTableTest, FileThatCannotBeOpenedIsReportedByName) {
  // The node directory is missing, so the file cannot be created.
  EXPECT_FALSE(table.Open(dos, "C:\\NOWHERE", &error));
  EXPECT_NE(error.find("C:\\NOWHERE\\LMCONF.@@@"), std::string::npos) << error;
  EXPECT_FALSE(root.Exists("NOWHERE"));
}

TEST_F(ConferenceTableTest, AppendIsRefusedAt1024Conferences) {
  // One short of the limit, so the first append must still succeed and the second must fail
  // without changing the file's size.
  root.WriteFile(kHostFile, Header(500) + std::string(500 * 1023, '\0'));
  ASSERT_TRUE(Open()) << error;
  ASSERT_EQ(table.ConfCount(), 1023);
  EXPECT_TRUE(table.Append(Named("LAST", 1)));
  EXPECT_EQ(table.ConfCount(), 1024);
  EXPECT_FALSE(table.Append(Named("TOO MANY", 1)));
  EXPECT_EQ(table.ConfCount(), 1024);
  EXPECT_EQ(root.ReadFile(kHostFile).size(), 2u + 500u * 1024u);
}

}  // namespace
}  // namespace lumora
