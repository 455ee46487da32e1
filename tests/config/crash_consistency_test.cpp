// lmcfg's save with the user-file update, "lmcfg import" adding
// conferences, and a list-file save, stopped at every file operation they
// make (as a kill would stop them) or with that operation failing, then the
// recovery run as the next start runs it: the files must be all as before or
// all as after, and a later save must bring lmextusr to the width the
// conference count needs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/conference_table.h"
#include "common/file_transaction.h"
#include "common/user_records.h"
#include "config/line_list_editor.h"
#include "config/save_steps.h"
#include "common/user_file_update.h"
#include "config/config_commands.h"
#include "tests/support/board_fixture.h"
#include "tests/support/crash_harness.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

using testing::BoardTest;

// Builds a small board in a temporary drive and runs three jobs over it: the configuration save,
// the import and a list-file save. Each job goes to RunAtEveryStoppingPoint as a callback,
// together with the file names to compare, a recovery callback and an optional extra check whose
// non-empty string is a fault. The fixture's settings and directory are shared by the tests, and
// the two save tests differ only in the fault action. The conference counts drive the first two
// jobs: 38 on disk and 45 wanted, so seven are added.
constexpr int kLoaded = 38;
constexpr int kNow = 45;

class SaveCrashTest : public BoardTest {
 protected:
  SaveCrashTest() {
    std::string users;
    for (int i = 0; i < 6; ++i) {
      // Each user's record is filled with its own letter, a to f, so records that were swapped or
      // mixed up would differ from the old file.
      std::string record(400, static_cast<char>('a' + i));
      // Five bytes replace five, so the record stays 400 long; k = 0, 1, 2 start at 193, 198 and
      // 203, which sets bytes 193 to 207 to 0xff.
      for (int k = 0; k < 3; ++k) record.replace(193 + 5 * k, 5, std::string(5, '\xff'));
      users += record;
    }
    root.WriteFile("BBS/USERS", users);
    root.WriteFile("BBS/COSYSOP.BIT", std::string(6 * 128, '\0'));
    // The two leading bytes are 500 in little-endian order (0xF4 + 256), the size of each of the
    // 38 zeroed records after them. The explicit lengths keep the NUL bytes in the strings.
    root.WriteFile("BBS/LMCONF.@@@", std::string("\xF4\x01", 2) + std::string(kLoaded * 500, '\0'));
    settings.MainDir = "C:\\BBS";
    settings.NodeHomeDir = "C:\\BBS";
    settings.CoSysopFile = "C:\\BBS\\COSYSOP.BIT";
    // The node's old configuration in the current directory, so that the
    // save keeps it as SRCONFIG.OLD and srconfig.bak.
    Settings old = settings;
    // A board name unlike the one in settings makes the old and the new SRCONFIG differ.
    old.BbsName = "BEFORE THE SAVE";
    root.WriteFile("BBS/SRCONFIG", WriteSettingsText(old));
    dos.ChangeDir("C:\\BBS");
  }

  // Returns an empty string when the width is right. The width is the size of lmextusr divided by
  // the user count, so USERS must hold at least one whole 400-byte record. An old-state board may
  // still be narrow, which is no fault as long as the next update widens it.
  std::string WidthFault() {
    const std::size_t users = root.ReadFile("BBS/USERS").size() / 400;
    const std::size_t width = root.ReadFile("BBS/lmextusr").size() / users;
    if (width == ExtUserLayoutFor(kNow).L) return {};
    // The next save (which loads all 45 conferences) widens it.
    if (!UpdateUserFiles(dos, "C:\\BBS", kNow, kNow)) return "the next save failed";
    const std::size_t mended = root.ReadFile("BBS/lmextusr").size() / users;
    return mended == ExtUserLayoutFor(kNow).L ? std::string() : "lmextusr not widened by the next save";
  }

  // The ASSERT lines return from this helper only, so a failed setup skips the runs below it.
  void ExpectEveryPointConsistent(FaultAction action, const char* what) {
    std::string error;
    ASSERT_TRUE(table.Open(dos, "C:\\BBS", &error)) << error;
    ConferenceRecord added;
    while (table.ConfCount() < kNow) ASSERT_TRUE(table.Append(added));
    // Appending must leave the loaded count at 38 while ConfCount reaches 45; without that gap the
    // save would not be one that adds conferences.
    ASSERT_EQ(table.LoadedConfCount(), kLoaded);
    const testing::StoppingPointRun run = testing::RunAtEveryStoppingPoint(
        root.Path() / "BBS", {"USERS", "lmextusr", "SRCONFIG", "SRCONFIG.OLD", "srconfig.bak", "lmconf.sec"},
        [&] {
          // The context is built anew for every run and the result is dropped, since a stopped or
          // failing save is judged by the files it leaves.
          SaveContext save{dos, colours, settings, table};
          (void)RunSaveSteps(save, "Q");
        },
        [&] { (void)RecoverInterruptedJob(dos, "C:\\BBS"); },
        [&] {
          for (const char* name : {"LMINTENT.$$$", "LMINTENT.TMP", "users.$$$", "lmextusr.$$$", "USERS~", "lmextusr~",
                                   "srconfig.$$$", "lmconf.$$$", "SRCONFIG.OL$", "srconfig.bak~", "SRCONFIG.OLD~",
                                   "lmconf.sec~"}) {
            if (root.Exists(std::string("BBS/") + name)) return std::string("left behind: ") + name;
          }
          // Last, because it may run UpdateUserFiles itself, and the search for leftovers must see
          // the directory as recovery left it.
          return WidthFault();
        },
        action);
    for (const std::string& fault : run.faults) ADD_FAILURE() << what << ": " << fault;
    // An empty fault list would also come from a run that met no file operation; these counts
    // demand real stopping points and both outcomes.
    EXPECT_GT(run.stoppingPoints, 10);
    EXPECT_GT(run.oldStates, 0);
    EXPECT_GT(run.newStates, 0);
    std::printf("lmcfg save with the user-file update (%s): %d points, %d old, %d new\n", what,
                run.stoppingPoints, run.oldStates, run.newStates);
  }

  Settings settings;
  ScreenColours colours = ScreenColours::For(false);
  ConferenceTable table;
};

TEST_F(SaveCrashTest, SaveStoppedAtAnyFileOperationLeavesTheUserFilesAllOldOrAllNew) {
  ExpectEveryPointConsistent(FaultAction::kStop, "stopped");
}

TEST_F(SaveCrashTest, SaveWithAnyFileOperationFailingLeavesTheUserFilesAllOldOrAllNew) {
  ExpectEveryPointConsistent(FaultAction::kFail, "failing");
}

// The import replaces SRCONFIG (keeping srconfig.bak and SRCONFIG.OLD),
// LMCONF.@@@, lmconf.sec and the user files in one transaction.
TEST_F(SaveCrashTest, ImportStoppedOrFailingAtAnyFileOperationLeavesEveryFileAllOldOrAllNew) {
  BoardShape shape;
  shape.users = 6;
  shape.conferences = kLoaded;
  ASSERT_TRUE(MakeBoard(root.Path(), shape).ok);
  dos.ChangeDir("C:\\BBS");
  // The text file lies beside BBS, not in it, so it is outside the directory given to the harness.
  const std::string textFile = (root.Path() / "import.toml").string();
  std::ostringstream out, err;
  ASSERT_EQ(RunExportCommand(dos, textFile, out, err), 0) << err.str();
  std::string text = root.ReadFile("import.toml");
  // Appends seven tables, from ADDED 38 to ADDED 44. The single quotes make TOML literal strings,
  // so the backslashes in the paths need no escaping.
  for (int k = kLoaded; k < kNow; ++k) {
    text += "\n[[conference]]\nname = 'ADDED " + std::to_string(k) + "'\nmessage_base = 'C:\\BBS\\MSGS\\A" +
            std::to_string(k) + "\\A" + std::to_string(k) + "'\n";
  }
  // A changed setting, so that SRCONFIG is new too.
  const std::size_t name = text.find("\nbbs_name = ");
  // Replaces from the newline before the key up to, but not including, the next one; name + 1
  // steps over the newline already matched. The export must hold bbs_name at the start of a line
  // after the first.
  text.replace(name, text.find('\n', name + 1) - name, "\nbbs_name = 'CHANGED BY THE IMPORT'");
  root.WriteFile("import.toml", text);
  for (const FaultAction action : {FaultAction::kStop, FaultAction::kFail}) {
    const char* what = action == FaultAction::kStop ? "stopped" : "failing";
    const testing::StoppingPointRun run = testing::RunAtEveryStoppingPoint(
        root.Path() / "BBS", {"SRCONFIG", "SRCONFIG.OLD", "srconfig.bak", "LMCONF.@@@", "lmconf.sec", "users", "lmextusr"},
        [&] {
          std::ostringstream o, e;
          (void)RunImportCommand(dos, textFile, o, e);
        },
        [&] { (void)RecoverInterruptedJob(dos, "C:\\BBS"); },
        [&] {
          for (const char* left : {"LMINTENT.$$$", "LMINTENT.TMP", "users.$$$", "lmextusr.$$$", "srconfig.$$$",
                                   "SRCONFIG.OL$", "LMCONF.@$$", "lmconf.$$$", "srconfig.bak~", "SRCONFIG.OLD~",
                                   "LMCONF.@@@~", "lmconf.sec~", "users~", "lmextusr~"}) {
            if (root.Exists(std::string("BBS/") + left)) return std::string("left behind: ") + left;
          }
          // No width check here. It is a std::string because both returns of the lambda must have
          // the same type.
          return std::string();
        },
        action);
    for (const std::string& fault : run.faults) ADD_FAILURE() << what << ": " << fault;
    EXPECT_GT(run.stoppingPoints, 10);
    EXPECT_GT(run.oldStates, 0);
    EXPECT_GT(run.newStates, 0);
    std::printf("lmcfg import adding %d conferences (%s): %d points, %d old, %d new\n", kNow - kLoaded, what,
                run.stoppingPoints, run.oldStates, run.newStates);
  }
}

TEST_F(SaveCrashTest, ListFileSaveStoppedOrFailingAtAnyFileOperationLeavesTheOldOrTheNewList) {
  // 90 bytes of one letter against 120 of another: a cut or mixed file matches neither list.
  root.WriteFile("BBS/BLT.LST", std::string(90, 'o'));
  const std::vector<std::uint8_t> bytes(120, 'n');
  for (const FaultAction action : {FaultAction::kStop, FaultAction::kFail}) {
    const testing::StoppingPointRun run = testing::RunAtEveryStoppingPoint(
        root.Path() / "BBS", {"BLT.LST"}, [&] { (void)WriteListFile(dos, "C:\\BBS\\BLT.LST", bytes); },
        [&] { (void)RecoverInterruptedJob(dos, "C:\\BBS"); }, {}, action);
    for (const std::string& fault : run.faults) ADD_FAILURE() << fault;
    EXPECT_GT(run.stoppingPoints, 2);
    EXPECT_GT(run.oldStates, 0);
    EXPECT_GT(run.newStates, 0);
    std::printf("list-file save (%s): %d points\n", action == FaultAction::kStop ? "stopped" : "failing",
                run.stoppingPoints);
  }
}

}  // namespace
}  // namespace lumora
