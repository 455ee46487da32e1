// The pack, the purge and the index rebuild stopped at every file operation
// they make (as a kill would stop them), then lmrasm started again: the user
// files and the index files must be all as before the job or all as after
// it, nothing the job uses may be missing, and no temporary, undo link or
// intent record may be left once the program has run its recovery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_transaction.h"
#include "maint/lmrasm_app.h"
#include "maint/pack_screen.h"
#include "maint/purge_screen.h"
#include "tests/support/board_fixture.h"
#include "tests/support/crash_harness.h"
#include "tests/support/maint_fixture.h"

namespace lumora {
namespace {

using testing::TempDir;

constexpr int kConferences = 45;  // with lmextusr (5 conferences beyond 40)
const std::size_t kExtendedLength = ExtUserLayoutFor(kConferences).L;

std::string User(const std::string& name, char deleted, const std::string& lastCalled, int level) {
  return testing::NamedUserRecord(name, deleted, lastCalled, level);
}

std::vector<std::string> JobFiles() {
  std::vector<std::string> files = {"USERS", "COSYSOP", "lmextusr"};
  for (char c = 'A'; c <= 'Z'; ++c) files.push_back(std::string("pcbndx.") + c);
  return files;
}

class CrashConsistencyTest : public ::testing::Test {
 protected:
  CrashConsistencyTest() {
    root.WriteFile("BBS/srconfig", testing::MaintConfiguration("C:\\BBS", "C:\\BBS\\", "C:\\BBS\\COSYSOP", ""));
    root.WriteFile("BBS/lmconf.@@@", std::string("\xF4\x01", 2) + std::string(kConferences * 500, ' '));
    const std::vector<std::string> users = {
        User("ALICE", 'N', "930601", 20), User("BOB", 'Y', "930601", 20),  User("CAROL", 'N', "920101", 5),
        User("ANNE", 'N', "930601", 20),  User("ZOE", 'Y', "920101", 5),   User("MIKE", 'N', "930601", 90)};
    std::string file, coSysop, extended;
    for (std::size_t i = 0; i < users.size(); ++i) {
      file += users[i];
      coSysop += std::string(128, static_cast<char>('a' + i));
      extended += std::string(kExtendedLength, static_cast<char>('0' + i));
    }
    root.WriteFile("BBS/USERS", file);
    root.WriteFile("BBS/COSYSOP", coSysop);
    root.WriteFile("BBS/lmextusr", extended);
    // Index files of an earlier USERS, so that every one of them changes.
    for (char c = 'A'; c <= 'Z'; ++c) root.WriteFile(std::string("BBS/pcbndx.") + c, std::string("old index ") + c);
  }

  // lmrasm on a fresh console with the keys given, then "8" to leave.
  // With `screen`, the screen as it stands before the first key is read.
  int RunLmrasm(const std::vector<int>& keys, std::string* screen = nullptr) const {
    HeadlessConsole console;
    Drives drives;
    drives.Map('C', root.Path().string());
    Dos dos(console, drives);
    if (screen) console.Then([&] { *screen = console.Dump(); });
    for (const int key : keys) console.Key(key);
    console.Key('8');
    LmrasmApp app(dos, testing::HeadlessLmrasmOptions("C:\\BBS"));
    return app.Run();
  }

  // lmrasm starting again: a leftover job is finished or undone, said on
  // screen, and a key continues.
  void Restart() {
    HeadlessConsole console;
    Drives drives;
    drives.Map('C', root.Path().string());
    Dos dos(console, drives);
    const bool leftover = FindInterruptedJob(dos, "C:\\BBS").has_value();
    std::string screen;
    EXPECT_EQ(RunLmrasm(leftover ? std::vector<int>{13} : std::vector<int>{}, &screen), 0);
    if (leftover) {
      EXPECT_TRUE(screen.find("was finished") != std::string::npos || screen.find("was undone") != std::string::npos)
          << screen;
    }
  }

  // Nothing of the job's machinery stays behind, and the files stay parallel.
  std::string Leftovers() const {
    for (const auto& [name, bytes] : testing::Snapshot(root.Path() / "BBS")) {
      if (name == "LMINTENT.$$$" || name == "LMINTENT.TMP" || name.back() == '~' || name.back() == '$' ||
          name == "users.tmp") {
        return "left behind: " + name;
      }
    }
    const auto users = root.ReadFile("BBS/USERS").size() / 400;
    if (root.ReadFile("BBS/COSYSOP").size() != users * 128) return "co-sysop file out of step";
    if (root.ReadFile("BBS/lmextusr").size() != users * kExtendedLength) return "lmextusr out of step";
    return {};
  }

  void ExpectEveryStopConsistent(const std::vector<int>& keys, const char* job,
                                 FaultAction action = FaultAction::kStop) {
    // A failed step shows its message and waits for a key the script does
    // not hold: the run ends there, as a sysop walking away would leave it.
    const testing::StoppingPointRun run = testing::RunAtEveryStoppingPoint(
        root.Path() / "BBS", JobFiles(),
        [&] {
          try {
            RunLmrasm(keys);
          } catch (const HeadlessKeysExhausted&) {
          }
        },
        [&] { Restart(); }, [&] { return Leftovers(); }, action);
    for (const std::string& fault : run.faults) ADD_FAILURE() << job << ": " << fault;
    EXPECT_GT(run.stoppingPoints, 50) << job;
    EXPECT_GT(run.oldStates, 0) << job;
    EXPECT_GT(run.newStates, 0) << job;
    std::printf("%s (%s): %d points, %d old, %d new, %zu faults\n", job, action == FaultAction::kStop ? "stopped" : "failing", run.stoppingPoints, run.oldStates,
                run.newStates, run.faults.size());
  }

  TempDir root;
};

TEST_F(CrashConsistencyTest, PackStoppedAtAnyFileOperationLeavesAllFilesOldOrAllNew) {
  ExpectEveryStopConsistent({'3', 'y', 13}, "pack");
}

TEST_F(CrashConsistencyTest, PurgeStoppedAtAnyFileOperationLeavesAllFilesOldOrAllNew) {
  std::vector<int> keys = {'4'};
  for (const char c : std::string("010193\r10\r")) keys.push_back(c);
  keys.push_back('y');
  keys.push_back(13);
  ExpectEveryStopConsistent(keys, "purge");
}

TEST_F(CrashConsistencyTest, PackWithAnyFileOperationFailingLeavesAllFilesOldOrAllNew) {
  ExpectEveryStopConsistent({'3', 'y', 13}, "pack", FaultAction::kFail);
}

TEST_F(CrashConsistencyTest, IndexRebuildWithAnyFileOperationFailingLeavesAllIndexFilesOldOrAllNew) {
  ExpectEveryStopConsistent({'2', 13}, "index rebuild", FaultAction::kFail);
}

TEST_F(CrashConsistencyTest, IndexRebuildStoppedAtAnyFileOperationLeavesAllIndexFilesOldOrAllNew) {
  ExpectEveryStopConsistent({'2', 13}, "index rebuild");
}

}  // namespace
}  // namespace lumora
