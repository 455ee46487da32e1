// The rewrite of the three parallel user files by the pack and the purge:
// every resulting file compared byte for byte with files made up here, the
// backups, the temporaries, and failures at every stage leaving the live
// files as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/replace_file.h"
#include "common/services.h"
#include "maint/user_file_purge.h"
#include "maint/user_file_sets.h"
#include "maint/user_jobs.h"
#include "maint/user_file_rewrite.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

// User i (from 1): bytes that differ from user to user and field to field,
// with the last-called date, level and deleted mark given.
std::string User(int i, char deleted = 'N', const std::string& lastCalled = "930615", int level = 20) {
  std::string record(400, '\0');
  // Neighbouring users differ by 29 in each patterned byte, and neighbouring bytes by 3, so a
  // swapped or shifted record shows up in a comparison. Byte 25, for example, is 109 for user 1
  // and 138 for user 2.
  for (int j = 0; j < 400; ++j) record[j] = static_cast<char>((i * 29 + j * 3 + 5) & 0xFF);
  // The name is padded and cut to exactly 25 characters. Replacing a range with one of the same
  // size keeps the record at 400 bytes, and for the same reason `lastCalled` must have six
  // characters.
  record.replace(0, 25, ("USER " + std::to_string(i) + std::string(25, ' ')).substr(0, 25));
  record.replace(87, 6, lastCalled);
  // The level is a single byte, so values from 0 to 255 can be stored here.
  record[107] = static_cast<char>(level);
  record[224] = deleted;
  return record;
}

// Co-sysop record i: 128 bytes of its own.
std::string CoSysop(int i) {
  std::string record(128, '\0');
  // Other factors than in the user records: record 1 begins with 74 and record 2 with 145. A
  // record copied from the wrong place therefore cannot pass for the right one.
  for (int j = 0; j < 128; ++j) record[j] = static_cast<char>((i * 71 + j * 11 + 3) & 0xFF);
  return record;
}

// Extended record i of length `length`.
std::string Extended(int i, std::size_t length) {
  // The length is a parameter because it depends on the number of conferences; the tests use 7
  // bytes, the length for 41.
  std::string record(length, '\0');
  for (std::size_t j = 0; j < length; ++j) record[j] = static_cast<char>((i * 37 + static_cast<int>(j) * 5 + 1) & 0xFF);
  return record;
}

// The files are plain runs of fixed-length records without separators, so joining the records
// gives the exact file contents.
std::string Join(const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) out += r;
  return out;
}

// Builds the file holding the records of the listed users in that order. CoSysops({1, 3}) is thus
// what must remain of three records once user 2 is gone.
std::string CoSysops(std::initializer_list<int> users) {
  std::string out;
  for (int i : users) out += CoSysop(i);
  return out;
}

std::string Extendeds(std::initializer_list<int> users, std::size_t length) {
  std::string out;
  for (int i : users) out += Extended(i, length);
  return out;
}

// The conference data file of `count` conferences: the 2-byte header with
// the record length 500, then the records.
std::string ConferenceFile(int count) {
  // The length is stored low byte first: F4 01 is 0x01F4, which is 500. With 41 conferences the
  // file has 2 + 41 * 500 = 20502 bytes.
  std::string file = std::string("\xF4\x01", 2);
  return file + std::string(static_cast<std::size_t>(count) * 500, 'c');
}

// Runs whole packs and purges on files in a temporary BBS directory. The helpers leave the failed
// stage in `stage`, so a test can check both the result and how far the rewrite got.
class RewriteTest : public BoardTest {
 protected:
  RewriteTest() { root.WriteFile("BBS/.keep", ""); }

  void WriteBoard(const std::vector<std::string>& users, const std::string& coSysop) {
    root.WriteFile("BBS/USERS", Join(users));
    root.WriteFile("BBS/COSYSOP", coSysop);
  }
  bool Pack(int confCount, ReplaceStep replace = {}) {
    UserFileRewriter rewriter(dos, PackFileSet(dos, where, confCount), std::move(replace));
    lastWritten = -1;
    // The three stages must run in this order, and the first failure skips the rest, so Swap is
    // not reached after an incomplete copy.
    const bool ok = rewriter.Open() && rewriter.Copy(PackKeeps, nullptr) && rewriter.Swap();
    // After a failure Abandon has to run before the tests look for leftovers. The failed stage is
    // read afterwards, so it must survive Abandon.
    if (!ok) rewriter.Abandon();
    stage = rewriter.FailedStage();
    lastWritten = rewriter.Written();
    return ok;
  }
  // Same sequence as Pack, but with the purge's file set, which has other backups, and the rule
  // deciding who stays. It leaves `lastWritten` alone.
  bool Purge(const PurgeRule& rule, int confCount) {
    UserFileRewriter rewriter(dos, PurgeFileSet(dos, where, confCount));
    const bool ok = rewriter.Open() &&
                    rewriter.Copy([&](const UserRecord& r) { return rule.Keeps(r); }, nullptr) &&
                    rewriter.Swap();
    if (!ok) rewriter.Abandon();
    stage = rewriter.FailedStage();
    return ok;
  }
  std::string File(const std::string& name) const { return root.ReadFile("BBS/" + name); }
  // Temporaries and undo backups never stay behind.
  void ExpectNoLeftovers() const {
    for (const char* name : {"users.tmp", "cosys.$$$", "lmextusr.$$$", "cosys.bk$", "lmextusr.bk$", "lmcopy.$$$"}) {
      EXPECT_FALSE(root.Exists(std::string("BBS/") + name)) << name;
    }
  }

  // The co-sysop file has a full path of its own because it need not lie in the main directory;
  // one test moves it to another drive.
  UserFileLocations where{"C:\\BBS", "C:\\BBS\\COSYSOP"};
  RewriteStage stage = RewriteStage::kNone;
  std::int64_t lastWritten = 0;
};

TEST_F(RewriteTest, PackDropsTheDeletedUserFromUsersAndCoSysopAndKeepsBackups) {
  const std::vector<std::string> users = {User(1), User(2, 'Y'), User(3)};
  WriteBoard(users, CoSysops({1, 2, 3}));
  // An older backup under a lower-case name: the new one must replace its contents and not appear
  // beside it in another spelling.
  root.WriteFile("BBS/users.bak", "an older backup");
  ASSERT_TRUE(Pack(12));

  EXPECT_EQ(File("USERS"), User(1) + User(3));
  EXPECT_EQ(File("COSYSOP"), CoSysops({1, 3}));  // co-sysop record 3 is now record 2
  EXPECT_EQ(File("users.bak"), Join(users));     // the old spelling keeps the name
  EXPECT_EQ(File("Cosys.bak"), CoSysops({1, 2, 3}));
  EXPECT_EQ(lastWritten, 2);
  // With 12 conferences the extended file takes no part, so the pack must not create one either.
  EXPECT_FALSE(root.Exists("BBS/lmextusr"));
  ExpectNoLeftovers();
}

struct DeletedMarkCase {
  char mark;
  bool kept;
};

// RewriteTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class DeletedMarkTest : public RewriteTest, public ::testing::WithParamInterface<DeletedMarkCase> {};

TEST_P(DeletedMarkTest, OnlyUpperCaseYRemovesTheUser) {
  const DeletedMarkCase c = GetParam();
  WriteBoard({User(1), User(2, c.mark)}, CoSysops({1, 2}));
  ASSERT_TRUE(Pack(12));
  EXPECT_EQ(File("USERS"), c.kept ? User(1) + User(2, c.mark) : User(1));
  EXPECT_EQ(File("COSYSOP"), c.kept ? CoSysops({1, 2}) : CoSysops({1}));
}

INSTANTIATE_TEST_SUITE_P(Marks, DeletedMarkTest,
                         ::testing::Values(DeletedMarkCase{'Y', false}, DeletedMarkCase{'y', true},
                                           DeletedMarkCase{'N', true}, DeletedMarkCase{' ', true},
                                           DeletedMarkCase{'\0', true}));

struct ConferenceCountCase {
  int confCount;
  std::size_t extendedLength;  // 0: no extended file is touched
};

class PackConferenceCountTest : public RewriteTest,
                                public ::testing::WithParamInterface<ConferenceCountCase> {};

TEST_P(PackConferenceCountTest, TheExtendedFileFollowsUsersOnlyBeyondFortyConferences) {
  const ConferenceCountCase c = GetParam();
  // Users 1 and 3 go, so both survivors change their position: 2 becomes record 1 and 4 becomes
  // record 2. A copy by the new number instead of the old one would pick the wrong parallel
  // records.
  WriteBoard({User(1, 'Y'), User(2), User(3, 'Y'), User(4)}, CoSysops({1, 2, 3, 4}));
  const std::string oldExtended = Extendeds({1, 2, 3, 4}, 7);
  // Written for both counts, so the row with 40 conferences can show that an existing file is left
  // as it was.
  root.WriteFile("BBS/lmextusr", oldExtended);
  ASSERT_TRUE(Pack(c.confCount));
  EXPECT_EQ(File("USERS"), User(2) + User(4));
  EXPECT_EQ(File("COSYSOP"), CoSysops({2, 4}));
  if (c.extendedLength == 0) {
    EXPECT_EQ(File("lmextusr"), oldExtended);
  } else {
    ASSERT_EQ(c.extendedLength, 7u);  // 41 conferences: 4*1 + 3*1
    EXPECT_EQ(File("lmextusr"), Extendeds({2, 4}, 7));
  }
  ExpectNoLeftovers();
}

// The two counts on either side of the limit: 40 leaves the extended file out, 41 brings it in.
INSTANTIATE_TEST_SUITE_P(Counts, PackConferenceCountTest,
                         ::testing::Values(ConferenceCountCase{40, 0}, ConferenceCountCase{41, 7}));

TEST_F(RewriteTest, ALongerTemporaryLeftByAnInterruptedPackLeavesNoSurplusRecords) {
  WriteBoard({User(1), User(2, 'Y')}, CoSysops({1, 2}));
  // Three old records where the pack will write one. Unless the temporary is emptied on opening,
  // users 8 and 9 would remain behind the new record and end up in the live file.
  root.WriteFile("BBS/users.tmp", Join({User(7), User(8), User(9)}));
  root.WriteFile("BBS/cosys.$$$", CoSysops({7, 8, 9}));
  ASSERT_TRUE(Pack(12));
  EXPECT_EQ(File("USERS"), User(1));
  EXPECT_EQ(File("COSYSOP"), CoSysop(1));
}

TEST_F(RewriteTest, ShortOrMissingParallelRecordsAreWrittenAsZeroBytesSoTheFilesStayParallel) {
  // Three users, a co-sysop file holding one record and a half.
  WriteBoard({User(1), User(2), User(3)}, CoSysop(1) + CoSysop(2).substr(0, 64));
  root.WriteFile("BBS/lmextusr", Extended(1, 7));
  ASSERT_TRUE(Pack(41));
  // Record 2 keeps its 64 bytes and gets 64 zeros, and user 3 gets 128 zeros, which makes 3 * 128
  // = 384 bytes for three users.
  EXPECT_EQ(File("COSYSOP"), CoSysop(1) + CoSysop(2).substr(0, 64) + std::string(64 + 128, '\0'));
  // One record of 7 bytes is there and two are lacking, hence 14 zeros.
  EXPECT_EQ(File("lmextusr"), Extended(1, 7) + std::string(14, '\0'));
}

// Unlike a missing user file, a missing co-sysop file does not stop the pack: the one user kept
// gets a record of 128 zeros.
TEST_F(RewriteTest, AMissingCoSysopFileIsCreatedInStepAndHasNoBackup) {
  root.WriteFile("BBS/USERS", Join({User(1), User(2, 'Y')}));
  ASSERT_TRUE(Pack(12));
  EXPECT_EQ(File("USERS"), User(1));
  EXPECT_EQ(File("COSYSOP"), std::string(128, '\0'));
}

TEST_F(RewriteTest, APartialTrailingUserRecordIsDropped) {
  root.WriteFile("BBS/USERS", User(1) + "partial");
  root.WriteFile("BBS/COSYSOP", CoSysop(1));
  ASSERT_TRUE(Pack(12));
  EXPECT_EQ(File("USERS"), User(1));
  // The backup is a copy of the whole old file, 407 bytes, including the seven that the pack
  // drops.
  EXPECT_EQ(File("USERS.BAK"), User(1) + "partial");
}

// A rename cannot cross file systems, so the temporary has to lie in the directory of the file it
// will replace.
TEST_F(RewriteTest, ACoSysopFileOnAnotherDriveIsReplacedFromATemporaryBesideIt) {
  testing::TempDir other;
  drives.Map('D', other.Path().string());
  other.WriteFile("SYS/COSYSOP", CoSysops({1, 2}));
  root.WriteFile("BBS/USERS", Join({User(1, 'Y'), User(2)}));
  where.coSysopFile = "D:\\SYS\\COSYSOP";
  ASSERT_TRUE(Pack(12));
  EXPECT_EQ(other.ReadFile("SYS/COSYSOP"), CoSysop(2));
  // The backup goes to the main directory, not to the drive the co-sysop file came from.
  EXPECT_EQ(File("Cosys.bak"), CoSysops({1, 2}));
  EXPECT_FALSE(other.Exists("SYS/cosys.$$$"));
}

TEST_F(RewriteTest, TheUserFileIsTheOneTheEditorAndTheIndexOpenWhenAnotherSpellingLiesBesideIt) {
  // The editor, the index builder and the menu open MainDir\users; a stray
  // file of another spelling must not be packed in its place, or the
  // co-sysop file would no longer match the users the editor shows.
  const std::vector<std::string> users = {User(1), User(2, 'Y'), User(3)};
  root.WriteFile("BBS/users", Join(users));
  // User 9 is marked deleted, so packing this file by mistake would empty it and show in the last
  // check. The test needs a host file system that tells the two spellings apart.
  root.WriteFile("BBS/USERS", User(9, 'Y'));
  root.WriteFile("BBS/COSYSOP", CoSysops({1, 2, 3}));
  ASSERT_TRUE(Pack(12));
  EXPECT_EQ(File("users"), User(1) + User(3));
  EXPECT_EQ(File("COSYSOP"), CoSysops({1, 3}));
  EXPECT_EQ(File("USERS"), User(9, 'Y'));
}

TEST_F(RewriteTest, AMissingUsersFileFailsToOpenAndChangesNothing) {
  root.WriteFile("BBS/COSYSOP", CoSysop(1));
  EXPECT_FALSE(Pack(12));
  EXPECT_EQ(stage, RewriteStage::kOpen);
  // Opening for the rewrite must not create an empty user file where there was none.
  EXPECT_FALSE(root.Exists("BBS/USERS"));
  EXPECT_EQ(File("COSYSOP"), CoSysop(1));
  ExpectNoLeftovers();
}

// A missing extended file is an error once more than 40 conferences need it, whereas a missing
// co-sysop file is made anew.
TEST_F(RewriteTest, AMissingExtendedFileWithMoreThanFortyConferencesFailsToOpen) {
  WriteBoard({User(1), User(2, 'Y')}, CoSysops({1, 2}));
  EXPECT_FALSE(Pack(41));
  EXPECT_EQ(stage, RewriteStage::kOpen);
  EXPECT_EQ(File("USERS"), User(1) + User(2, 'Y'));
  ExpectNoLeftovers();
}

// A write failing as on a full disk: the file size limit of the process,
// with the signal that would end it ignored.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // The signal is ignored before the limit is lowered. A write beyond the limit then returns an
    // error to the code under test instead of ending the process.
    old_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit goes down. The hard limit stays, since an unprivileged process could not
    // raise it again in the destructor.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit applies to the whole process, so it is lifted at the end of the scope, and before
  // the old signal handler comes back.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  void (*old_)(int) = nullptr;
};

TEST_F(RewriteTest, AFullDiskWhileCopyingLeavesTheLiveFilesAndTheOldBackupUntouched) {
  std::vector<std::string> users;
  for (int i = 1; i <= 10; ++i) users.push_back(User(i));
  // The user file takes 4000 bytes, so it must be written before the limit of 2000 is in force.
  WriteBoard(users, CoSysops({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  root.WriteFile("BBS/USERS.BAK", "the previous backup");
  {
    // Five user records fit in 2000 bytes and the sixth does not, while the co-sysop file with its
    // 1280 bytes would fit. The inner scope lifts the limit before the checks.
    FileSizeLimit limit(2000);
    EXPECT_FALSE(Pack(12));
  }
  EXPECT_EQ(stage, RewriteStage::kCopy);
  EXPECT_EQ(File("USERS"), Join(users));
  EXPECT_EQ(File("COSYSOP"), CoSysops({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // The old backup survives because backups are written only after a complete copy.
  EXPECT_EQ(File("USERS.BAK"), "the previous backup");
  ExpectNoLeftovers();
}

TEST_F(RewriteTest, ABackupThatCannotBeWrittenStopsThePackBeforeAnyLiveFileChanges) {
  WriteBoard({User(1), User(2, 'Y')}, CoSysops({1, 2}));
  // Writing a file below USERS.BAK makes that name a directory, so no backup file can be created
  // under it.
  root.WriteFile("BBS/USERS.BAK/occupied", "a directory in the backup's place");
  EXPECT_FALSE(Pack(12));
  EXPECT_EQ(stage, RewriteStage::kBackup);
  EXPECT_EQ(File("USERS"), User(1) + User(2, 'Y'));
  EXPECT_EQ(File("COSYSOP"), CoSysops({1, 2}));
  ExpectNoLeftovers();
}

TEST_F(RewriteTest, AFailingRenameOfUsersPutsTheFilesReplacedBeforeItBack) {
  WriteBoard({User(1), User(2, 'Y'), User(3)}, CoSysops({1, 2, 3}));
  const std::string oldExtended = Extendeds({1, 2, 3}, 7);
  root.WriteFile("BBS/lmextusr", oldExtended);
  std::vector<std::string> renamed;
  // Stands in for the replacing step: it notes each target, refuses the user file and really
  // replaces the others. The co-sysop and extended files have therefore already changed when the
  // failure comes.
  const ReplaceStep failOnUsers = [&](Dos& d, std::string_view source, std::string_view target) {
    renamed.emplace_back(target);
    if (target == "C:\\BBS\\users") {
      d.SetError(5);
      return false;
    }
    return ReplaceFile(d, source, target);
  };
  EXPECT_FALSE(Pack(41, failOnUsers));
  EXPECT_EQ(stage, RewriteStage::kSwap);
  // The user file is replaced last. Exactly three entries also show that putting the old files
  // back does not go through this step.
  EXPECT_EQ(renamed, (std::vector<std::string>{"C:\\BBS\\lmextusr", "C:\\BBS\\COSYSOP", "C:\\BBS\\users"}));
  EXPECT_EQ(File("USERS"), User(1) + User(2, 'Y') + User(3));
  EXPECT_EQ(File("COSYSOP"), CoSysops({1, 2, 3}));
  EXPECT_EQ(File("lmextusr"), oldExtended);
  ExpectNoLeftovers();
}

TEST_F(RewriteTest, PurgeRemovesOldLowLevelUsersFromAllThreeFilesAndKeepsUsersOld) {
  // Cut-off 1 January 1993, level to keep 10.
  const std::vector<std::string> users = {
      User(1, 'N', "930101", 0),   // called on the cut-off day: stays
      User(2, 'N', "921231", 5),   // before it, low level: removed
      User(3, 'N', "921231", 10),  // before it, level to keep: stays
      User(4, 'N', "050101", 9),   // 2005, after the cut-off: stays
      User(5, 'Y', "930601", 0),   // deleted but recent: stays
  };
  WriteBoard(users, CoSysops({1, 2, 3, 4, 5}));
  root.WriteFile("BBS/lmextusr", Extendeds({1, 2, 3, 4, 5}, 7));
  root.WriteFile("BBS/users.old", "the previous purge");
  ASSERT_TRUE(Purge(*PurgeRule::FromAnswers("010193", "10"), 41));
  // Only user 2 is both before the cut-off and below level 10. User 5 stays because the purge does
  // not look at the deleted mark.
  EXPECT_EQ(File("USERS"), users[0] + users[2] + users[3] + users[4]);
  EXPECT_EQ(File("COSYSOP"), CoSysops({1, 3, 4, 5}));
  EXPECT_EQ(File("lmextusr"), Extendeds({1, 3, 4, 5}, 7));
  EXPECT_EQ(File("users.old"), Join(users));
  // The purge keeps the old users under users.old and does not write the backup names of the pack.
  EXPECT_FALSE(root.Exists("BBS/USERS.BAK"));
  EXPECT_FALSE(root.Exists("BBS/Cosys.bak"));
  ExpectNoLeftovers();
}

// Both users last called long before the cut-off of 1999, but no level is below 0, so the level
// keeps everyone.
TEST_F(RewriteTest, PurgeWithLevelZeroToKeepRemovesNobody) {
  const std::vector<std::string> users = {User(1, 'N', "800101", 0), User(2, 'N', "900101", 3)};
  WriteBoard(users, CoSysops({1, 2}));
  ASSERT_TRUE(Purge(*PurgeRule::FromAnswers("010199", "0"), 12));
  EXPECT_EQ(File("USERS"), Join(users));
  EXPECT_EQ(File("COSYSOP"), CoSysops({1, 2}));
}

struct AnswerCase {
  const char* date;
  const char* level;
  CalendarDate cutoff;
  int levelToKeep;
};

class PurgeAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PurgeAnswerTest, TheTypedAnswersBecomeCutOffAndLevel) {
  const AnswerCase c = GetParam();
  const std::optional<PurgeRule> rule = PurgeRule::FromAnswers(c.date, c.level);
  // An assertion and not an expectation, because the lines below dereference the rule.
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->cutoff, c.cutoff);
  EXPECT_EQ(rule->levelToKeep, c.levelToKeep);
}

// Six digits are read as month, day, year, and the form with dashes as year, month, day. Years
// from 80 on belong to the 1900s. The level counts its first three characters, so 1234 gives 123,
// and text that is no number gives 0. A user's level is one byte, which is why 300 is out of reach
// for all.
INSTANTIATE_TEST_SUITE_P(Answers, PurgeAnswerTest,
                         ::testing::Values(AnswerCase{"010193", "10", {1993, 1, 1}, 10},
                                           // Two-digit years 00-79 are of this century.
                                           AnswerCase{"122125", "5", {2025, 12, 21}, 5},
                                           AnswerCase{"2025-12-21", "5", {2025, 12, 21}, 5},
                                           AnswerCase{"123199", "1234", {1999, 12, 31}, 123},
                                           AnswerCase{"123199", "x", {1999, 12, 31}, 0},
                                           // Above 255 keeps nobody by level.
                                           AnswerCase{"123199", "300", {1999, 12, 31}, 300}));

// The dates fail for different reasons: a 31 February, slashes, month 13, day 0, a 30 February in
// the dashed form, five digits, and letters.
TEST(PurgeRuleTest, ADateThatNamesNoRealDayIsNoRule) {
  for (const char* date : {"023125", "01/15/93", "133193", "010093", "2025-02-30", "12212", "abcdef"}) {
    EXPECT_FALSE(PurgeRule::FromAnswers(date, "10")) << date;
  }
}

// On 2026-12-21 a cut-off of 12/21/25 removes the callers of 1995, 1999 and
// January 2025 and keeps those of the last year; a date the record cannot
// place keeps its user, one who never called goes.
TEST(PurgeRuleTest, DatesCompareWithTheirCentury) {
  const PurgeRule rule = *PurgeRule::FromAnswers("122125", "50");
  const auto lastCalled = [](const std::string& date, int level = 10) {
    const std::string bytes = User(1, 'N', date, level);
    return UserRecord(std::span<const std::uint8_t, kUserRecordLength>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), kUserRecordLength));
  };
  // Compared as plain text, 950614 would come after 251221 and the caller of 1995 would stay; with
  // the century it is 1995 against 2025, and he goes.
  EXPECT_FALSE(rule.Keeps(lastCalled("950614")));
  EXPECT_FALSE(rule.Keeps(lastCalled("991231")));
  EXPECT_FALSE(rule.Keeps(lastCalled("250115")));
  EXPECT_FALSE(rule.Keeps(lastCalled("000000")));
  EXPECT_FALSE(rule.Keeps(lastCalled("      ")));
  // The cut-off day itself still counts as recent enough.
  EXPECT_TRUE(rule.Keeps(lastCalled("251221")));
  EXPECT_TRUE(rule.Keeps(lastCalled("261220")));
  EXPECT_TRUE(rule.Keeps(lastCalled("251399")));     // no real day: kept
  EXPECT_TRUE(rule.Keeps(lastCalled("950614", 50)));  // the level keeps it
}

TEST(ConferenceCount, TheHeaderGivesTheRecordLengthAndAnUnusableHeaderKeepsTheCurrentCount) {
  struct Case {
    std::string file;
    int expected;
  };
  // The count is the whole file size divided by the record length, header included: 20502 div 500
  // is 41, and 6 div 2 is 3, not 2. A header alone gives no full record and a length of 0 cannot
  // be divided by, so both keep the 7 passed in. The explicit string lengths are needed because a
  // zero byte would end the literal.
  const std::vector<Case> cases = {
      {ConferenceFile(41), 41},
      {std::string("\xF4\x01", 2), 7},         // header only
      {std::string("\0\0", 2) + "xxxx", 7},    // record length 0
      {std::string("\x02\x00", 2) + "xxxx", 3},  // record length 2: (6 div 2)
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    HeadlessConsole console;
    Drives drives;
    drives.Map('C', dir.Path().string());
    Dos dos(console, drives);
    dir.WriteFile("LMCONF.@@@", c.file);
    EXPECT_EQ(ReadConferenceCount(dos, "C:\\LMCONF.@@@", 7), c.expected) << c.file.size();
  }
  testing::TempDir dir;
  HeadlessConsole console;
  Drives drives;
  drives.Map('C', dir.Path().string());
  Dos dos(console, drives);
  // A missing file gives no count at all, not the current one, so a caller can tell it from a file
  // with an unusable header.
  EXPECT_EQ(ReadConferenceCount(dos, "C:\\LMCONF.@@@", 7), std::nullopt);
}

// Who a pack would remove, read a block of records at a time: deleted
// users at the edges of the blocks are all found, in order, and a partial
// record at the end is no user; with a most, the first ones only.
TEST_F(BoardTest, UsersThatGoFindsEveryDeletedUserAcrossTheReadBlocks) {
  // The pairs 2048/2049 and 4096/4097 lie on either side of a block edge, 1 is the very first
  // record, and 5000 ends a last block that is only partly filled.
  const std::vector<std::int64_t> deleted{1, 2048, 2049, 4096, 4097, 5000};
  std::string users;
  for (std::int64_t n = 1; n <= 5000; ++n) {
    std::string record(400, ' ');
    const std::string name = "USER" + std::to_string(n);
    record.replace(0, name.size(), name);
    if (std::find(deleted.begin(), deleted.end(), n) != deleted.end()) record[224] = 'Y';
    users += record;
  }
  // The 150 extra bytes are less than one record of 400, so the count must stay at 5000.
  root.WriteFile("BBS/USERS", users + std::string(150, 'Y'));
  BoardPaths paths;
  paths.users = "C:\\BBS\\USERS";
  // No limit, the first one only, and four. The fourth deleted user is 4096, so that limit is
  // reached exactly on the last record of a block.
  for (const std::size_t most : {SIZE_MAX, std::size_t{1}, std::size_t{4}}) {
    SCOPED_TRACE(most);
    const UsersLeaving leaving = UsersThatGo(dos, paths, PackKeeps, most);
    ASSERT_TRUE(leaving.ok);
    // The full number of users is expected whatever the limit: `most` cuts the list of those who
    // go, not the count.
    EXPECT_EQ(leaving.users, 5000);
    std::vector<std::int64_t> gone;
    for (const auto& [record, name] : leaving.gone) gone.push_back(record);
    const std::size_t expected = std::min(most, deleted.size());
    EXPECT_EQ(gone, std::vector<std::int64_t>(deleted.begin(), deleted.begin() + static_cast<std::ptrdiff_t>(expected)));
    EXPECT_EQ(TrimRight(leaving.gone.front().second), "USER1");
  }
}

}  // namespace
}  // namespace lumora
