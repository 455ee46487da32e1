// The user-file update after conferences were added: the USERS pass, the
// widening of lmextusr and their progress lines. Every resulting record is
// compared byte for byte with bytes made up here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/user_file_update.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

// User record i: bytes that differ from record to record and from field to
// field, with the three flag sets (193, 198, 203) holding `sets`.
std::string UserRecord(int i, const std::string& sets) {
  std::string record(400, '\0');
  for (int j = 0; j < 400; ++j) record[j] = static_cast<char>((i * 13 + j * 7 + 1) & 0xFF);
  for (int k = 0; k < 3; ++k) record.replace(193 + 5 * k, 5, sets);
  return record;
}

std::string Users(int n, const std::string& sets) {
  std::string file;
  for (int i = 0; i < n; ++i) file += UserRecord(i, sets);
  return file;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

const std::string kAllSet = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});

class UserFileUpdateTest : public BoardTest {
 protected:
  UserFileUpdateTest() { root.WriteFile("BBS/.keep", ""); }
  bool Update(int loaded, int now) { return UpdateUserFiles(dos, "C:\\BBS", loaded, now); }
  bool ScreenHas(const std::string& text) const { return console.Dump().find(text) != std::string::npos; }
  // The row that shows "Updating" at column 30.
  int ProgressRow() const {
    for (int row = 1; row <= 25; ++row) {
      if (console.Text(row, 30, 8) == "Updating") return row;
    }
    return 0;
  }
};

TEST_F(UserFileUpdateTest, ThreeToFiveClearsFlagsThreeToThirtyNineInEveryUserRecord) {
  root.WriteFile("BBS/USERS", Users(100, kAllSet) + "partial");
  ASSERT_TRUE(Update(3, 5));
  EXPECT_EQ(root.ReadFile("BBS/USERS"), Users(100, Bytes({0x07, 0, 0, 0, 0})) + "partial");
  EXPECT_FALSE(root.Exists("BBS/lmextusr"));
  EXPECT_FALSE(root.Exists("BBS/lmextusr.$$$"));

  EXPECT_TRUE(ScreenHas("Updating User Pointers.  Please wait...."));
  const int row = ProgressRow();
  ASSERT_GT(row, 1);
  EXPECT_EQ(console.Text(row - 1, 1, 40), "Updating User Pointers.  Please wait....");
  EXPECT_EQ(console.Text(row, 38, 12), " 100 of 100 ");
  EXPECT_EQ(console.Attr(row, 30), 0x1A);  // light green on blue
  EXPECT_EQ(console.Attr(row, 38), 0x1E);  // yellow on blue
}

TEST_F(UserFileUpdateTest, ThirtyEightToFortyTwoClearsTheLastTwoFlagsAndCreatesTheExtendedFile) {
  root.WriteFile("BBS/USERS", Users(100, kAllSet));
  ASSERT_TRUE(Update(38, 42));
  EXPECT_EQ(root.ReadFile("BBS/USERS"), Users(100, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x3F})));

  // X1 = 2, B1 = 1, L1 = 11: the value block of zeros, three blank flag
  // bytes whose bits 0 and 1 (conferences 40, 41) are clear.
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += std::string(8, '\0') + "   ";
  EXPECT_EQ(root.ReadFile("BBS/lmextusr"), expected);
  EXPECT_FALSE(root.Exists("BBS/lmextusr.$$$"));

  EXPECT_EQ(console.Row(1), std::string(80, ' '));
  EXPECT_EQ(console.Text(2, 1, 47), "LmExtUsr File is Being Updated.  Please wait...");
  EXPECT_EQ(console.Text(3, 1, 44), "Updating LmExtUsr Pointers.  Please wait....");
  EXPECT_EQ(console.Text(4, 30, 20), "Updating 100 of 100 ");
}

TEST_F(UserFileUpdateTest, FortyOneToFiftyWidensEveryRecordAndClearsConferencesFortyOneToFortyNine) {
  // 2345 users over blocks of 1000 records; the old file has only 1500.
  constexpr int kUsers = 2345;
  constexpr int kOldRecords = 1500;
  std::string old;
  for (int i = 0; i < kOldRecords; ++i) {
    old += Bytes({i & 0xFF, (i >> 8) & 0xFF, 0xA5, 0x5A}) + Bytes({0xFF, 0xFE, 0x81});
  }
  root.WriteFile("BBS/USERS", Users(kUsers, kAllSet));
  root.WriteFile("BBS/lmextusr", old);
  ASSERT_TRUE(Update(41, 50));

  // L1 = 46: the 4 old value bytes, 36 zero bytes, then three sets of two
  // bytes: the old byte with flags 1-7 cleared, a blank with flags 8, 9
  // cleared. Users without an old record start from zero bytes.
  std::string expected;
  for (int i = 0; i < kUsers; ++i) {
    if (i < kOldRecords) {
      expected += Bytes({i & 0xFF, (i >> 8) & 0xFF, 0xA5, 0x5A}) + std::string(36, '\0') +
                  Bytes({0x01, 0x20, 0x00, 0x20, 0x01, 0x20});
    } else {
      expected += std::string(40, '\0') + Bytes({0x00, 0x20, 0x00, 0x20, 0x00, 0x20});
    }
  }
  const std::string result = root.ReadFile("BBS/lmextusr");
  ASSERT_EQ(result.size(), expected.size());
  EXPECT_TRUE(result == expected);
  EXPECT_EQ(root.ReadFile("BBS/USERS"), Users(kUsers, kAllSet));  // 41 is not below 40
  EXPECT_FALSE(ScreenHas("Updating User Pointers"));
  EXPECT_EQ(console.Text(4, 30, 22), "Updating 2345 of 2345 ");
}

TEST_F(UserFileUpdateTest, FortyToFortyOneCreatesSevenByteRecordsWithoutAUsersPass) {
  root.WriteFile("BBS/USERS", Users(3, kAllSet));
  root.WriteFile("BBS/lmextusr", "left over from another time");
  ASSERT_TRUE(Update(40, 41));
  EXPECT_EQ(root.ReadFile("BBS/USERS"), Users(3, kAllSet));
  const std::string record = std::string(4, '\0') + "   ";
  EXPECT_EQ(root.ReadFile("BBS/lmextusr"), record + record + record);
  EXPECT_FALSE(ScreenHas("Updating User Pointers"));
}

TEST_F(UserFileUpdateTest, NothingRunsWhenNoConferenceWasAdded) {
  const std::string extended(3 * 7, 'e');
  root.WriteFile("BBS/USERS", Users(3, kAllSet));
  root.WriteFile("BBS/lmextusr", extended);
  for (int count : {5, 40, 41}) {
    ASSERT_TRUE(Update(count, count));
  }
  EXPECT_EQ(root.ReadFile("BBS/USERS"), Users(3, kAllSet));
  EXPECT_EQ(root.ReadFile("BBS/lmextusr"), extended);
  EXPECT_EQ(console.Dump().find("Updating"), std::string::npos);
}

TEST_F(UserFileUpdateTest, FailedWideningLeavesTheExtendedFileUntouched) {
  const std::string old(3 * 7, 'o');
  root.WriteFile("BBS/USERS", Users(3, kAllSet));
  root.WriteFile("BBS/lmextusr", old);
  std::filesystem::create_directories(root.Path() / "BBS/lmextusr.$$$");  // cannot be created as a file
  EXPECT_FALSE(Update(41, 50));
  EXPECT_EQ(root.ReadFile("BBS/lmextusr"), old);
}

TEST_F(UserFileUpdateTest, WithoutUsersTheFilesAreLeftAlone) {
  const std::string old(3 * 7, 'o');
  root.WriteFile("BBS/lmextusr", old);
  ASSERT_TRUE(Update(38, 50));
  EXPECT_TRUE(ScreenHas("Updating LmExtUsr Pointers.  Please wait...."));
  EXPECT_FALSE(root.Exists("BBS/USERS"));
  EXPECT_EQ(root.ReadFile("BBS/lmextusr"), old);
  EXPECT_FALSE(root.Exists("BBS/lmextusr.$$$"));
}

}  // namespace
}  // namespace lumora
