// The user files of the maintenance utility: loading a user into the editing
// fields and saving it back, with the registration and co-sysop rules, the
// extended user file and the bytes nobody interprets.
#include "common/user_files.h"

#include <gtest/gtest.h>

#include "tests/support/maint_fixture.h"

namespace lumora {
namespace {

using testing::Infos;
using testing::MakeUser;
using testing::TestConference;

// The usual path of a test is to write raw files, call Open, load a user into the fields, save it,
// Close, and then compare the bytes on disk. The fields are the only link between loading and
// saving, so a rule applied while loading reaches the file through them.
class UserFilesTest : public testing::MaintBoardTest {
 protected:
  // Opens the files of C:\DATA after the test has written them.
  void Open() {
    // The paths have to be set before the files are opened. The ASSERT makes a failed open show up
    // here and not as a puzzling mismatch later.
    files.SetPaths("C:\\DATA", "C:\\DATA\\COSYSOP");
    ASSERT_TRUE(files.OpenUserFiles(dos));
  }
  // Conferences are named by their number, and the remaining members keep the defaults of
  // TestConference until a test changes them.
  std::vector<TestConference> Conferences(int count) {
    std::vector<TestConference> out(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) out[static_cast<std::size_t>(k)].name = "CONF " + std::to_string(k);
    return out;
  }
  UserFiles files;
  UserEditFields fields;
};

// A user who may read a public conference is shown as registered in it although no flag was set,
// and saving turns that into a stored flag. The override ends at conference 39.
TEST_F(UserFilesTest, PublicReadableConferencesCountAsRegisteredOnlyBelowForty) {
  struct Case {
    const char* why;
    int conference, confCount, readLevel;
    bool isPublic;
    int userLevel;
    bool shown;
  };
  // Equal levels count as readable: read level 20 passes for a user of level 20, while 30 does
  // not. The last case meets the public and level conditions and fails only because conference 45
  // is not below 40.
  const Case cases[] = {
      {"public, readable: registered", 3, 12, 10, true, 20, true},
      {"public, read level equal to the user's: registered", 3, 12, 20, true, 20, true},
      {"not public", 3, 12, 10, false, 20, false},
      {"read level above the user's", 3, 12, 30, true, 20, false},
      {"beyond conference 39 no override", 45, 50, 10, true, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<TestConference> confs = Conferences(c.confCount);
    // Only the conference under test is changed; the others stay at their defaults.
    confs[static_cast<std::size_t>(c.conference)] = {"TARGET", c.readLevel, c.isPublic};
    WriteUsers({MakeUser("JOHN DOE", c.userLevel)});
    // The extended file starts out empty in every round, so what the last case finds in it was put
    // there by its own save.
    root.WriteFile("DATA/lmextusr", "");
    Open();
    files.LoadUser(dos, 1, Infos(confs), fields);
    EXPECT_EQ(fields.Registered[static_cast<std::size_t>(c.conference)], c.shown);
    EXPECT_TRUE(files.SaveUser(dos, 1, Infos(confs), fields));
    files.Close();
    const std::vector<std::uint8_t> users = ReadBytes("DATA/users");
    ASSERT_EQ(users.size(), 400u);
    if (c.conference < 40) {
      // The 5 bytes at offset 193 hold 40 flags, one for each of conferences 0 to 39.
      EXPECT_EQ(GetFlag(std::span(users).subspan(193, 5), c.conference), c.shown)
          << "the shown registration is what is saved";
    } else {
      // Conferences from 40 on have their flags in the extended file, counted from 0 again, so
      // conference 45 is flag 5 of set 3. With a single user the file is exactly one record of
      // length L.
      const ExtUserLayout layout = ExtUserLayoutFor(c.confCount);
      const std::vector<std::uint8_t> ext = ReadBytes("DATA/lmextusr");
      ASSERT_EQ(ext.size(), layout.L);
      EXPECT_FALSE(GetFlag(layout.FlagSet(ext, 3), c.conference - 40));
    }
  }
}

// The user has level 5. Co-sysop rights are kept where the read level is at most that, and the
// right for conference 7 is dropped on load and therefore missing after the save.
TEST_F(UserFilesTest, CoSysopRightsAboveTheUsersLevelAreClearedAndSavedCleared) {
  std::vector<TestConference> confs = Conferences(12);
  confs[7].readLevel = 10;
  confs[2].readLevel = 5;
  WriteUsers({MakeUser("JOHN DOE", 5)});
  std::string stored(128, '\0');
  // Flags count from the lowest bit: 0x04 is flag 2 and 0x80 is flag 7, together 0x84.
  stored[0] = static_cast<char>(0x84);  // flags 2 and 7
  root.WriteFile("DATA/COSYSOP", stored);
  Open();
  files.LoadUser(dos, 1, Infos(confs), fields);
  EXPECT_FALSE(fields.CoSysop[7]) << "read level 10 is above the user's 5";
  EXPECT_TRUE(fields.CoSysop[2]) << "read level 5 is the user's own";
  EXPECT_TRUE(files.SaveUser(dos, 1, Infos(confs), fields));
  files.Close();

  const std::vector<std::uint8_t> saved = ReadBytes("DATA/COSYSOP");
  ASSERT_EQ(saved.size(), 128u);
  // Built from blanks: flags 0..11 set explicitly, the rest of byte 1 and
  // bytes 2..127 are those of a blank.
  EXPECT_EQ(saved[0], 0x04);
  // Twelve conferences reach into byte 1 with flags 8 to 11, its low half, which is cleared. The
  // high half keeps the 0x2 of a blank, 0x20.
  EXPECT_EQ(saved[1] & 0xF0, 0x20);
  EXPECT_EQ(saved[1] & 0x0F, 0x00);
  for (std::size_t i = 2; i < 128; ++i) ASSERT_EQ(saved[i], 0x20) << "byte " << i;
}

// Saving must carry over every byte the editing fields do not cover. The user is the second
// record, so a wrong record offset would show as well.
TEST_F(UserFilesTest, AnUnchangedUserIsSavedByteForByte) {
  UserRecord user = MakeUser("JOHN DOE", 20);
  // Bytes nobody interprets, with values no blank-padding could produce.
  auto fill = [&](std::size_t from, std::size_t to) {
    // The value depends on the offset, with neighbours 7 apart, so a byte that is shifted, blanked
    // or zeroed does not compare equal.
    for (std::size_t i = from; i < to; ++i) user.mutable_bytes()[i] = static_cast<std::uint8_t>(i * 7 + 1);
  };
  fill(93, 98);
  fill(123, 182);
  fill(191, 193);
  fill(198, 208);
  fill(225, 400);
  user.Set(user_field::kKept100, 0xB7);
  user.Set(user_field::kTimesCalled, 1234);
  user.Set(user_field::kUploads, -5);
  user.Set(user_field::kDownloads, 31000);
  user.Set(user_field::kTimeUsed, 45);
  user.Set(user_field::kDownloadedToday, 123456);
  user.Set(user_field::kTotalDownloaded, 2000000000);
  user.Set(user_field::kTotalUploaded, 77);
  user.SetFileFlags(true, false);
  // 0x05 is bits 0 and 2. The conferences are not public, so the registrations shown come from
  // these stored flags alone.
  user.MutableArea(user_field::kRegistrationFlags)[0] = 0x05;  // conferences 0 and 2
  WriteUsers({MakeUser("FIRST", 10), user});
  WriteConferences({{"MAIN", 0, false}, {"ONE", 0, false}, {"TWO", 0, false}});
  Open();
  EXPECT_EQ(files.UserCount(), 2);
  files.LoadUser(dos, 2, Infos({{"MAIN", 0, false}, {"ONE", 0, false}, {"TWO", 0, false}}), fields);
  EXPECT_EQ(fields.Name, "JOHN DOE                 ") << "texts come at full width";
  EXPECT_EQ(fields.TimesCalled, 1234);
  EXPECT_EQ(fields.TotalDownloaded, 2000000000);
  EXPECT_TRUE(fields.PrivateFilesOk);
  EXPECT_TRUE(fields.Registered[0]);
  EXPECT_FALSE(fields.Registered[1]);
  EXPECT_TRUE(files.SaveUser(dos, 2, Infos({{"MAIN", 0, false}, {"ONE", 0, false}, {"TWO", 0, false}}), fields));
  files.Close();
  const std::vector<std::uint8_t> saved = ReadBytes("DATA/users");
  ASSERT_EQ(saved.size(), 800u);
  const std::vector<std::uint8_t> expected(user.bytes().begin(), user.bytes().end());
  // The second record starts at 400. Comparing all 400 bytes covers the named fields and the
  // filled areas together.
  EXPECT_EQ(std::vector<std::uint8_t>(saved.begin() + 400, saved.end()), expected);
}

// A user of level 0 comes into the fields with 32000 as the time used.
TEST_F(UserFilesTest, LevelZeroLoadsWithTimeUsed32000) {
  WriteUsers({MakeUser("LOCKED OUT", 0)});
  Open();
  files.LoadUser(dos, 1, Infos({{"MAIN", 0, false}}), fields);
  EXPECT_EQ(fields.TimeUsed, 32000);
}

TEST_F(UserFilesTest, ShorterTextsReplaceOnlyTheirOwnCharacters) {
  WriteUsers({MakeUser("BOBBY", 10)});
  Open();
  files.LoadUser(dos, 1, Infos({{"MAIN", 0, false}}), fields);
  // Saving writes only as many characters as the text has: "JIM" over "BOBBY" changes the first
  // three and leaves "BY", which gives "JIMBY".
  fields.Name = "JIM";
  fields.City = "";
  fields.DataPhone = "1234567890123";  // full width: the extra blank is cut off
  EXPECT_TRUE(files.SaveUser(dos, 1, Infos({{"MAIN", 0, false}}), fields));
  files.Close();
  const UserRecord saved(std::span<const std::uint8_t, 400>(ReadBytes("DATA/users").data(), 400));
  EXPECT_EQ(saved.Get(user_field::kName), "JIMBY");
  EXPECT_EQ(saved.Get(user_field::kCityState), "SPRINGFIELD, IL") << "an empty text leaves the field";
  EXPECT_EQ(saved.Get(user_field::kDataPhone), "1234567890123");
}

// Forty conferences fit the flags of the user record itself; the forty-first is the first to need
// the extended file.
TEST_F(UserFilesTest, TheExtendedFileIsUsedOnlyAboveFortyConferences) {
  WriteUsers({MakeUser("ONE", 10), MakeUser("TWO", 10)});
  Open();
  files.LoadUser(dos, 2, Infos(Conferences(40)), fields);
  EXPECT_TRUE(files.SaveUser(dos, 2, Infos(Conferences(40)), fields));
  EXPECT_FALSE(root.Exists("DATA/lmextusr")) << "40 conferences: no extended file";

  files.LoadUser(dos, 2, Infos(Conferences(41)), fields);
  // Conference 40 is flag 0 of the extended set, the lowest bit of its byte.
  fields.Registered[40] = true;
  EXPECT_TRUE(files.SaveUser(dos, 2, Infos(Conferences(41)), fields));
  files.Close();
  // L = 4*1 + 3*1 = 7; record 2 at offset 7; set 3 is its last byte, built
  // from a blank with flag 0 set.
  const std::vector<std::uint8_t> ext = ReadBytes("DATA/lmextusr");
  // Saving user 2 makes the file long enough for two records of 7 bytes, although user 1 was never
  // saved.
  ASSERT_EQ(ext.size(), 14u);
  // A blank is 0x20, and flag 0 adds 0x01.
  EXPECT_EQ(ext[13], 0x21);
}

TEST(UserFilesOpenTest, AMissingUserFileIsCreatedOnlyInAnExistingMainDirectory) {
  testing::TempDir root;
  HeadlessConsole console;
  Drives drives;
  // C: is mapped to a temporary directory, so whether a main directory exists depends only on what
  // this test has written there.
  drives.Map('C', root.Path().string());
  Dos dos(console, drives);
  root.WriteFile("DATA/COSYSOP", "");
  UserFiles files;
  files.SetPaths("C:\\NOWHERE", "C:\\DATA\\COSYSOP");
  EXPECT_FALSE(files.OpenUserFiles(dos));
  EXPECT_FALSE(root.Exists("NOWHERE")) << "a wrong main directory is not filled";
  files.SetPaths("C:\\DATA", "C:\\DATA\\COSYSOP");
  ASSERT_TRUE(files.OpenUserFiles(dos)) << "a fresh board starts without users";
  EXPECT_EQ(files.UserCount(), 0);
  EXPECT_TRUE(root.Exists("DATA/users"));
  files.Close();
  std::filesystem::remove(root.Path() / "DATA/users");

  // 900 bytes are two records of 400 and a remainder of 100.
  root.WriteFile("DATA/users", std::string(900, ' '));
  files.SetPaths("C:\\DATA", "C:\\DATA\\NEWCOSYS");
  ASSERT_TRUE(files.OpenUserFiles(dos));
  EXPECT_EQ(files.UserCount(), 2) << "a partial trailing record is ignored";
  EXPECT_TRUE(root.Exists("DATA/NEWCOSYS")) << "a missing co-sysop bitmap is created";
  // An empty co-sysop path makes the open fail even though the user file is there and was opened
  // just before.
  files.SetPaths("C:\\DATA", "");
  EXPECT_FALSE(files.OpenUserFiles(dos)) << "no co-sysop file configured";
}

}  // namespace
}  // namespace lumora
