// Backup sets: a set keeps what the files held when it was taken, the
// newest N are kept, a restore brings a set back after keeping the files
// as they were, and a pack or purge that removes nobody replaces nothing.
#include "common/board_backup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "maint/job_commands.h"
#include "maint/script_commands.h"
#include "tests/support/board_fixture.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Each test starts from a freshly generated board under the temporary root, so one test's changes
// never reach another. The inherited `dos` sees that directory as drive C, which is why the same
// file is "C:\\BBS" to the commands and "BBS/..." to `root`.
class BoardBackupTest : public testing::BoardTest {
 protected:
  void SetUp() override {
    BoardShape shape;
    shape.users = 60;
    shape.conferences = 45;  // with lmextusr
    // Ten percent of 60 users is 6 marked as deleted, which leaves 54. The tests below state both
    // numbers in the output they expect, so a change to this shape changes them too.
    shape.deletedPercent = 10;
    ASSERT_TRUE(MakeBoard(root.Path(), shape).ok);
    // Read back from the disk, so this has to come after MakeBoard. `board.Paths()` is what the
    // backup calls work on.
    board = ReadBoardSettings(dos, "C:\\BBS");
    ASSERT_TRUE(board.HasConfiguration);
  }
  BoardSettings board;
  std::ostringstream out, err;
};

TEST_F(BoardBackupTest, ASetKeepsTheFilesAsTheyWereEvenWhenUsersIsChangedInPlace) {
  const std::string users = root.ReadFile("BBS/users");
  // Room for five sets: the restores below make sets of their own, and a smaller number could drop
  // the first one before it is looked at.
  const BackupResult made = MakeBackup(dos, board.Paths(), "backup", 5);
  ASSERT_TRUE(made.ok) << made.error;
  EXPECT_EQ(made.made.users, 60);
  // The user editor and the board write records in place.
  std::string changed = users;
  // The length stays the same and one byte differs. A set that shared its storage with the live
  // file, as a hard link does, would take on the 'Z' as well, and the comparison after the restore
  // would fail.
  changed[0] = 'Z';
  root.WriteFile("BBS/users", changed);
  std::filesystem::remove(root.Path() / "BBS/LMRASM.CFG");

  const RestoreResult restored = RestoreBackup(dos, board.Paths(), made.made.id, 5);
  ASSERT_TRUE(restored.ok) << restored.error;
  EXPECT_EQ(root.ReadFile("BBS/users"), users);
  EXPECT_TRUE(root.Exists("BBS/LMRASM.CFG"));
  EXPECT_FALSE(root.Exists("BBS/LMINTENT.$$$"));
  // The files as they were before the restore are a set of their own.
  const std::vector<BackupInfo> sets = ListBackups(dos, board.Paths());
  // The list runs from the oldest to the newest, so sets[0] is the backup and sets[1] is what the
  // restore put aside.
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[1].job, "restore");
  // Restoring the restore's own set undoes it: the 'Z' is back in the first byte.
  ASSERT_TRUE(RestoreBackup(dos, board.Paths(), sets[1].id, 5).ok);
  EXPECT_EQ(root.ReadFile("BBS/users"), changed);
  // Readable by the owner only: USERS holds the passwords.
  const auto perms = std::filesystem::status(root.Path() / "BBS/BACKUP" / sets[0].id).permissions();
  // The mask covers read, write and execute for the group and for others, so a single such bit on
  // the set's directory fails the test.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

TEST_F(BoardBackupTest, ASetMadeByRootOnABoardOfAnotherAccountBelongsToThatAccount) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, as the nightly job runs";
  const fs::path main = root.Path() / "BBS";
  // chown does not descend, so the directory alone changes hands and the files in it keep their
  // owner. The owner expected below is therefore the directory's.
  ASSERT_EQ(::chown(main.c_str(), 65534, 65534), 0);
  const BackupResult made = MakeBackup(dos, board.Paths(), "backup", 5);
  ASSERT_TRUE(made.ok) << made.error;
  struct stat st {};
  for (const fs::path& path : {main / "BACKUP", main / "BACKUP" / made.made.id, main / "BACKUP" / made.made.id / "BACKUP.TXT"}) {
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, 65534u) << path;
  }
}

TEST_F(BoardBackupTest, TheNewestSetsAreKeptAndAnUnknownIdRestoresNothing) {
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    const BackupResult made = MakeBackup(dos, board.Paths(), "backup", 2);
    ASSERT_TRUE(made.ok) << made.error;
    ids.push_back(made.made.id);
  }
  const std::vector<BackupInfo> sets = ListBackups(dos, board.Paths());
  ASSERT_EQ(sets.size(), 2u);
  // With two kept, the third backup drops ids[0] and the fourth drops ids[1].
  EXPECT_EQ(sets[0].id, ids[2]);
  EXPECT_EQ(sets[1].id, ids[3]);
  const RestoreResult none = RestoreBackup(dos, board.Paths(), ids[0], 2);
  EXPECT_FALSE(none.ok);
  EXPECT_NE(none.error.find("there is no backup " + ids[0]), std::string::npos);
  EXPECT_EQ(ListBackups(dos, board.Paths()).size(), 2u);
}

TEST_F(BoardBackupTest, APackOrPurgeThatRemovesNobodyReplacesNothing) {
  ScriptStreams streams{out, err, false};
  ASSERT_EQ(RunPackCommand(dos, "C:\\BBS", streams), 0) << err.str();
  // A rewrite with the same bytes would pass a comparison of contents alone, so the time is
  // compared as well.
  const auto packed = std::filesystem::last_write_time(root.Path() / "BBS/USERS.BAK");
  const std::string backup = root.ReadFile("BBS/USERS.BAK");
  out.str("");
  ASSERT_EQ(RunPackCommand(dos, "C:\\BBS", streams), 0) << err.str();
  EXPECT_EQ(out.str(),
            "No user to remove among 54 users; the user files and their backups were not replaced.\n"
            "Index files rebuilt for 54 users.\n");
  EXPECT_EQ(root.ReadFile("BBS/USERS.BAK"), backup);
  EXPECT_EQ(std::filesystem::last_write_time(root.Path() / "BBS/USERS.BAK"), packed);
  out.str("");
  // No user of this board falls under these limits, so the purge takes the same way out as the
  // second pack.
  ASSERT_EQ(RunPurgeCommand(dos, "C:\\BBS", "010180", "0", streams), 0) << err.str();
  EXPECT_EQ(out.str().rfind("No user to remove among 54 users; ", 0), 0u) << out.str();
  EXPECT_FALSE(root.Exists("BBS/users.old"));
}

TEST_F(BoardBackupTest, ADryRunListsWhoWouldGoAndWritesNothing) {
  const std::string users = root.ReadFile("BBS/users");
  ScriptStreams streams{out, err, false};
  streams.dryRun = true;
  streams.json = true;
  streams.backupsKept = 3;
  ASSERT_EQ(RunPackCommand(dos, "C:\\BBS", streams), 0) << err.str();
  // A prefix match: the report ends its fixed part at the first removed record, and what follows
  // depends on the generated users.
  EXPECT_EQ(out.str().rfind("{\"version\":1,\"job\":\"pack\",\"dry_run\":true,\"users\":60,\"kept\":54,\"removed\":[{\"record\":", 0), 0u)
      << out.str();
  EXPECT_EQ(root.ReadFile("BBS/users"), users);
  EXPECT_FALSE(root.Exists("BBS/USERS.BAK"));
  EXPECT_FALSE(root.Exists("BBS/BACKUP"));
}

}  // namespace
}  // namespace lumora
