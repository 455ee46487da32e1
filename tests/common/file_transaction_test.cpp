// The transaction that replaces several files at once: backups as hard
// links of the old files, nothing left behind, and the recovery that
// finishes or undoes a job from the intent record a crash left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/file_transaction.h"
#include "common/replace_file.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

using testing::BoardTest;

class FileTransactionTest : public BoardTest {
 protected:
  FileTransactionTest() {
    root.WriteFile("BBS/A", "old a");
    root.WriteFile("BBS/B", "old b");
    root.WriteFile("BBS/A.new", "new a");
    root.WriteFile("BBS/B.new", "new b");
  }
  ino_t Inode(const std::string& relative) const {
    struct stat st {};
    return ::stat((root.Path() / relative).c_str(), &st) == 0 ? st.st_ino : 0;
  }
  std::string Host(const std::string& name) const { return (root.Path() / "BBS" / name).string(); }
  // The permission bits of BBS/name.
  mode_t Mode(const std::string& name) const {
    struct stat st {};
    return ::stat(Host(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
  // An intent record as a crash leaves it, for A and B.
  void LeaveRecord(const std::string& state) const {
    root.WriteFile("BBS/LMINTENT.$$$", "LUMORA INTENT 1\njob pack\nstate " + state + "\n" +
                                           "file\t1\t" + Host("A.new") + "\t" + Host("A") + "\t" + Host("A~") +
                                           "\t\nfile\t1\t" + Host("B.new") + "\t" + Host("B") + "\t" +
                                           Host("B.BAK~") + "\t" + Host("B.BAK") + "\nend 2\n");
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root.Path() / "BBS")) names.insert(e.path().filename());
    return names;
  }
};

TEST_F(FileTransactionTest, CommitReplacesEveryFileKeepsTheOldOneAsAHardLinkAndLeavesNothingElse) {
  const ino_t oldB = Inode("BBS/B");
  FileTransaction transaction(dos, "C:\\BBS", "test");
  transaction.Add({"C:\\BBS\\A.new", "C:\\BBS\\A", {}, {}});
  transaction.Add({"C:\\BBS\\B.new", "C:\\BBS\\B", "C:\\BBS\\B.BAK", {}});
  ASSERT_TRUE(transaction.Begin());
  EXPECT_TRUE(root.Exists("BBS/LMINTENT.$$$"));
  ASSERT_TRUE(transaction.Commit());
  EXPECT_EQ(root.ReadFile("BBS/A"), "new a");
  EXPECT_EQ(root.ReadFile("BBS/B"), "new b");
  EXPECT_EQ(root.ReadFile("BBS/B.BAK"), "old b");
  EXPECT_EQ(Inode("BBS/B.BAK"), oldB);  // no copy: the old file itself
  EXPECT_EQ(Files(), (std::set<std::string>{"A", "B", "B.BAK"}));
}

// The new file comes out with the mode of the file it replaces, and a file
// made for the first time with that of its kind, never wider (the
// temporaries are made as the umask leaves them).
TEST_F(FileTransactionTest, NewFilesTakeTheModeOfTheOldFileOrOfTheirKind) {
  ASSERT_EQ(::chmod(Host("A").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(Host("B").c_str(), 0640), 0);
  ASSERT_EQ(::chmod(Host("A.new").c_str(), 0644), 0);
  root.WriteFile("BBS/C.new", "new c");
  ASSERT_EQ(::chmod(Host("C.new").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(Host("B.new").c_str(), 0644), 0);
  FileTransaction transaction(dos, "C:\\BBS", "test");
  transaction.Add({"C:\\BBS\\A.new", "C:\\BBS\\A", "C:\\BBS\\A.BAK", {}});
  transaction.Add({"C:\\BBS\\C.new", "C:\\BBS\\C", {}, {}, "C:\\BBS\\A"});
  ASSERT_TRUE(transaction.Commit());
  EXPECT_EQ(Mode("A"), 0600u);
  EXPECT_EQ(Mode("A.BAK"), 0600u);  // the old file itself
  EXPECT_EQ(Mode("C"), 0600u);      // of its kind, A
  ASSERT_TRUE(ReplaceFile(dos, "C:\\BBS\\B.new", "C:\\BBS\\B"));
  EXPECT_EQ(Mode("B"), 0640u);
}

// A temporary is no wider than the file it will replace while it is
// written, not only once it is renamed.
TEST_F(FileTransactionTest, ATemporaryTakesTheModeOfItsFileAsSoonAsItIsMade) {
  ASSERT_EQ(::chmod(Host("A").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(Host("A.new").c_str(), 0644), 0);
  root.WriteFile("BBS/C.new", "");
  ASSERT_EQ(::chmod(Host("C.new").c_str(), 0666), 0);
  EXPECT_TRUE(MatchOwnership(dos, "C:\\BBS\\A.new", "C:\\BBS\\A"));
  EXPECT_TRUE(MatchOwnership(dos, "C:\\BBS\\C.new", "C:\\BBS\\C", "C:\\BBS\\A"));
  EXPECT_EQ(Mode("A.new"), 0600u);
  EXPECT_EQ(Mode("C.new"), 0600u);
}

TEST_F(FileTransactionTest, AFailingRenamePutsBackTheFilesAlreadyReplaced) {
  FileTransaction transaction(dos, "C:\\BBS", "test");
  transaction.Add({"C:\\BBS\\A.new", "C:\\BBS\\A", {}, {}});
  transaction.Add({"C:\\BBS\\B.new", "C:\\BBS\\B", "C:\\BBS\\B.BAK", {}});
  transaction.SetRenameStep([](Dos& d, std::string_view source, std::string_view target) {
    if (target == "C:\\BBS\\B") return false;
    return RenameOver(d, source, target);
  });
  EXPECT_FALSE(transaction.Commit());
  EXPECT_EQ(transaction.FailedStage(), TransactionStage::kRename);
  EXPECT_EQ(root.ReadFile("BBS/A"), "old a");
  EXPECT_EQ(root.ReadFile("BBS/B"), "old b");
  EXPECT_EQ(Files(), (std::set<std::string>{"A", "B"}));
}

struct RecoveryCase {
  const char* state;
  RecoveryOutcome outcome;
  const char* a;  // A afterwards
  const char* b;
  const char* message;
};

TEST_F(FileTransactionTest, RecoveryFinishesACommittedJobAndUndoesAPreparedOne) {
  const RecoveryCase cases[] = {
      {"commit", RecoveryOutcome::kFinished, "new a", "new b",
       "An interrupted pack was finished: the new files are in place."},
      {"prepare", RecoveryOutcome::kUndone, "old a", "old b",
       "An interrupted pack was undone: the files are as they were."},
  };
  for (const RecoveryCase& c : cases) {
    root.WriteFile("BBS/A", "old a");
    root.WriteFile("BBS/B", "old b");
    root.WriteFile("BBS/A.new", "new a");
    root.WriteFile("BBS/B.new", "new b");
    std::filesystem::create_hard_link(root.Path() / "BBS/B", root.Path() / "BBS/B.BAK~");
    LeaveRecord(c.state);
    const std::optional<InterruptedJob> found = FindInterruptedJob(dos, "C:\\BBS");
    ASSERT_TRUE(found) << c.state;
    EXPECT_EQ(found->committed, std::string(c.state) == "commit");
    EXPECT_TRUE(root.Exists("BBS/LMINTENT.$$$"));  // looking does not act
    const RecoveryReport report = RecoverInterruptedJob(dos, "C:\\BBS");
    EXPECT_EQ(report.outcome, c.outcome) << c.state;
    EXPECT_EQ(report.message, c.message);
    EXPECT_EQ(root.ReadFile("BBS/A"), c.a);
    EXPECT_EQ(root.ReadFile("BBS/B"), c.b);
    const std::set<std::string> expected = report.outcome == RecoveryOutcome::kFinished
                                               ? std::set<std::string>{"A", "B", "B.BAK"}
                                               : std::set<std::string>{"A", "B"};
    EXPECT_EQ(Files(), expected) << c.state;
    if (report.outcome == RecoveryOutcome::kFinished) {
      EXPECT_EQ(root.ReadFile("BBS/B.BAK"), "old b");
    }
    EXPECT_EQ(RecoverInterruptedJob(dos, "C:\\BBS").outcome, RecoveryOutcome::kNothing);
    std::filesystem::remove(root.Path() / "BBS/B.BAK");
  }
}

TEST_F(FileTransactionTest, AnUndoInterruptedHalfWayIsCompletedByTheRecovery) {
  // A was replaced (its old file kept as the undo link A~), B not yet.
  std::filesystem::rename(root.Path() / "BBS/A", root.Path() / "BBS/A~");
  std::filesystem::rename(root.Path() / "BBS/A.new", root.Path() / "BBS/A");
  std::filesystem::create_hard_link(root.Path() / "BBS/B", root.Path() / "BBS/B.BAK~");
  LeaveRecord("undo");
  EXPECT_EQ(RecoverInterruptedJob(dos, "C:\\BBS").outcome, RecoveryOutcome::kUndone);
  EXPECT_EQ(root.ReadFile("BBS/A"), "old a");
  EXPECT_EQ(root.ReadFile("BBS/B"), "old b");
  EXPECT_EQ(Files(), (std::set<std::string>{"A", "B"}));
}

TEST_F(FileTransactionTest, AnUnreadableRecordIsReportedAndLeftAlone) {
  root.WriteFile("BBS/LMINTENT.$$$", "LUMORA INTENT 1\njob pack\nstate commit\nfile\tbroken\n");
  const RecoveryReport report = RecoverInterruptedJob(dos, "C:\\BBS");
  EXPECT_EQ(report.outcome, RecoveryOutcome::kFailed);
  EXPECT_TRUE(root.Exists("BBS/LMINTENT.$$$"));
  EXPECT_EQ(root.ReadFile("BBS/A"), "old a");
  EXPECT_EQ(FindInterruptedJob(dos, "C:\\BBS")->job, "unknown");
}

// The prepare record is written without a flush, so a power failure can
// leave it cut short: then the job had replaced nothing and the record
// goes. A record in any other state that cannot be read is left alone.
TEST_F(FileTransactionTest, APrepareRecordCutShortIsRemovedAndOthersAreLeftAlone) {
  LeaveRecord("prepare");
  const std::string prepare = root.ReadFile("BBS/LMINTENT.$$$");
  LeaveRecord("commit");
  const std::string commit = root.ReadFile("BBS/LMINTENT.$$$");
  const std::size_t fileLine = prepare.find("file\t");
  struct Case {
    const char* what;
    std::string text;
    bool removed;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"within the header", prepare.substr(0, 7), true},
      {"after the state line", prepare.substr(0, fileLine), true},
      {"within a file line", prepare.substr(0, fileLine + 12), true},
      {"before its end line, zeros after", prepare.substr(0, prepare.rfind("end")) + std::string(100, '\0'), true},
      {"a commit record cut short", commit.substr(0, commit.rfind("end")), false},
      {"another header", "LUMORA INTENT 9\njob pack\n", false},
      {"a line that is no record's", prepare.substr(0, fileLine) + "rm -rf /\n", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    root.WriteFile("BBS/LMINTENT.$$$", k.text);
    const RecoveryReport report = RecoverInterruptedJob(dos, "C:\\BBS");
    EXPECT_EQ(report.outcome, k.removed ? RecoveryOutcome::kUndone : RecoveryOutcome::kFailed);
    EXPECT_EQ(root.Exists("BBS/LMINTENT.$$$"), !k.removed);
    EXPECT_EQ(root.ReadFile("BBS/A"), "old a");
    EXPECT_EQ(root.ReadFile("BBS/B"), "old b");
  }
}

}  // namespace
}  // namespace lumora
