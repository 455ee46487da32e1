// The board's paths and the one reader of LMCONF.@@@: what it returns of a
// sound file, and the problems it names in a damaged one. Real files on a
// temporary drive C:.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/board.h"
#include "common/settings.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

TEST(BoardPathsTest, EveryFileOfTheBoardFromTheHomeDirectoryAndTheSettings) {
  Settings settings;
  settings.MainDir = "C:\\BBS\\MAIN";
  settings.UserIndexDir = "C:\\BBS\\NDX\\";
  settings.CoSysopFile = "D:\\COSYS";
  const BoardPaths paths = BoardPaths::Of("C:\\BBS", settings);
  EXPECT_EQ(paths.users, "C:\\BBS\\MAIN\\users");
  EXPECT_EQ(paths.extUsers, "C:\\BBS\\MAIN\\lmextusr");
  EXPECT_EQ(paths.coSysopFile, "D:\\COSYS");
  EXPECT_EQ(paths.conferenceFile, "C:\\BBS\\LMCONF.@@@");
  EXPECT_EQ(paths.conferenceSecurity, "C:\\BBS\\lmconf.sec");
  EXPECT_EQ(paths.IndexFile('Q'), "C:\\BBS\\NDX\\pcbndx.Q");
}

class ConferenceFileTest : public BoardTest {};

std::string Header(int recordLength) {
  return {static_cast<char>(recordLength & 0xFF), static_cast<char>((recordLength >> 8) & 0xFF)};
}

TEST_F(ConferenceFileTest, ARecordPartlyWrittenReadsAsZerosAfterTheFileEnds) {
  ConferenceRecord first;
  first.ConfName = "Main Board";
  first.ReadLevel = 10;
  const auto bytes = EncodeConference(first);
  // One whole record, then 498 bytes of a second whose name is "Second":
  // the count is the length divided by 500, as the board program has it,
  // so the 1000 bytes hold two records.
  std::string second(498, '\0');
  second.replace(40, 6, "Second");
  root.WriteFile("BBS/LMCONF.@@@", Header(500) + std::string(bytes.begin(), bytes.end()) + second);

  const ConferenceFileContents file = ReadConferenceFile(dos, ConferenceFileName("C:\\BBS"));
  ASSERT_TRUE(file.found);
  EXPECT_EQ(file.HeaderRecordLength(), 500);
  ASSERT_EQ(file.records.size(), 2u);
  EXPECT_EQ(file.Conference(0).ConfName, "Main Board");
  EXPECT_EQ(file.Conference(0).ReadLevel, 10);
  EXPECT_EQ(file.Conference(1).ConfName.substr(0, 6), "Second");
  EXPECT_EQ(file.records[1][498], 0);
  EXPECT_EQ(file.records[1][499], 0);
  EXPECT_EQ(file.problems, std::vector<std::string>{"ends in a partial conference record of 498 bytes"});
}

TEST_F(ConferenceFileTest, TheHeaderAndLengthProblemsOfADamagedFile) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"header only", Header(500), {}},
      {"one byte", "\xF4", {"is shorter than its 2-byte header"}},
      {"record length 2", Header(2) + std::string(500, ' '), {"header gives the record length 2, not 500"}},
      {"a partial record of 1 byte", Header(500) + std::string(501, ' '),
       {"ends in a partial conference record of 1 byte"}},
      {"1025 conferences", Header(500) + std::string(500 * 1025, ' '), {"holds 1025 conferences, more than 1024"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    root.WriteFile("BBS/LMCONF.@@@", c.bytes);
    const ConferenceFileContents file = ReadConferenceFile(dos, "C:\\BBS\\LMCONF.@@@", /*withRecords=*/false);
    EXPECT_TRUE(file.found);
    EXPECT_TRUE(file.records.empty());
    EXPECT_EQ(file.problems, c.problems);
  }
  const ConferenceFileContents missing = ReadConferenceFile(dos, "C:\\BBS\\NONE.@@@");
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.problems, std::vector<std::string>{"is missing"});
}

}  // namespace
}  // namespace lumora
