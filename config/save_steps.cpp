#include "config/save_steps.h"

#include <algorithm>
#include <vector>

#include "common/board.h"
#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/text.h"
#include "common/user_records.h"
#include "config/dir_list_record.h"
#include "config/directory_path.h"
#include "common/job_lock.h"
#include "common/user_file_update.h"
#include "config/configuration_file.h"

namespace lumora {
namespace {

namespace cf = conference_field;

// After a path that is not a fixed-width field, so that a shorter path
// erases a longer one on the progress line.
const std::string kProgressErase(29, ' ');

// Directory list records: 96 bytes, the hard-disk subdirectory is the 30
// characters at offset 30. Download path records: 32 bytes, the path is
// the 30 characters at offset 0.
struct ListFileShape {
  std::int32_t recordLength;
  std::size_t pathOffset;
};
constexpr ListFileShape kDirListShape{static_cast<std::int32_t>(kDirListRecordLength),
                                     dir_list_field::kSubdirectory.offset};
constexpr ListFileShape kDlPathShape{32, 0};
constexpr std::size_t kListPathWidth = 30;
static_assert(dir_list_field::kSubdirectory.width == kListPathWidth);

// A conference field names something only when its first character is
// above a blank and below 255.
bool NamesSomething(std::string_view field) {
  if (field.empty()) return false;
  const auto first = static_cast<unsigned char>(field.front());
  return first > 32 && first < 255;
}

// MakeDirectoryPath, or for a save nobody watches its levels alone, with
// a root path noted.
void MakeDirectory(SaveContext& save, std::string_view directory) {
  if (!save.quiet) {
    MakeDirectoryPath(save.dos, save.colours, directory);
  } else if (!MakeDirectoryLevels(save.dos, directory)) {
    save.notes.push_back(std::string(directory) + " is a root directory, which is not used for the board's files");
  }
}

class PathChecker {
 public:
  explicit PathChecker(SaveContext& save) : save_(save) {}

  // Writes over the previous path at the progress position (the cursor
  // stays where the heading ended).
  void Show(std::string_view text) {
    save_.dos.PrintAtCursor(text, 255);
    save_.dos.GetConsole().Present();
  }
  void ShowPath(std::string_view path) { Show(std::string(path) + kProgressErase); }

  // Makes sure the directory exists, creating the missing levels (a root
  // path shows the refusal box). The check leaves every current directory
  // as it was, so that relative names later in the save still resolve
  // against the node's directory. An empty name is no directory and is not
  // checked.
  void Check(std::string_view directory) {
    if (directory.empty()) return;
    if (save_.dos.DirExists(directory) == 0) MakeDirectory(save_, directory);
  }

  void CheckUploadDir(const std::string& field, std::size_t width) {
    if (!NamesSomething(field)) return;
    Show(Padded(field, static_cast<int>(width)));
    Check(DirectoryPart(field));
  }

  // An upload list that is missing or shorter than 2 bytes gets two lines
  // of one blank each.
  void PrepareUploadList(const std::string& name) {
    if (!NamesSomething(name)) return;
    DosFile list;
    if (!list.Open(save_.dos, name, OpenMode::kAppend)) return;
    if (list.Size() < 2 && !list.Write(" \r\n \r\n")) save_.failed.push_back(name);
  }

  // Every directory named in a directory list or download path list.
  void CheckListFile(const std::string& name, const ListFileShape& shape) {
    const std::int32_t size = save_.dos.FileSize(name);
    const std::int32_t n = size > 0 ? size / shape.recordLength : 0;
    if (n <= 0) return;
    std::vector<std::uint8_t> records(static_cast<std::size_t>(n) * shape.recordLength);
    save_.dos.ReadRecords(name, records, shape.recordLength, n);
    for (std::int32_t i = 0; i < n; ++i) {
      const char* record = reinterpret_cast<const char*>(records.data()) + static_cast<std::size_t>(i) * shape.recordLength;
      const std::string_view path(record + shape.pathOffset, kListPathWidth);
      Show(path);
      Check(DirectoryPart(path));
    }
  }

  // A directory setting: checked, then shown.
  void CheckSetting(std::string_view directory) {
    Check(directory);
    ShowPath(directory);
  }

 private:
  SaveContext& save_;
};

}  // namespace

bool ConvertUserdate(Dos& dos, const Settings& settings) {
  std::optional<std::string> converted;
  if (!ConvertedUserdate(dos, settings, converted)) return false;
  if (!converted) return true;
  const std::string name = settings.MainDir + "\\Userdate";
  const std::string newName = name + ".xxx";
  return WriteWholeFile(dos, newName, *converted) && ReplaceFile(dos, newName, name);
}

bool RebuildConfSec(Dos& dos, const Settings& settings, ConferenceTable& conferences) {
  dos.KillFile("lmconf.sec");
  const std::string name = ConferenceSecurityFileName(settings.NodeHomeDir);
  const std::vector<ConferenceRecord> records = ConferencesOf(conferences);
  if (records.empty()) {
    dos.KillFile(name);
    dos.ClearError();
    return true;
  }
  // Built beside the old file and renamed over it: the board never reads
  // a half-written table.
  const std::string temp = settings.NodeHomeDir + "\\lmconf.$$$";
  return WriteWholeFile(dos, temp, ConfSecFileBytes(records)) && ReplaceFile(dos, temp, name);
}

bool ReportConfigurationSaved(Dos& dos, std::string_view answer) {
  dos.PrintLine("Configuration Information saved. ");
  if (answer == "Q") {
    dos.NewLine();
    return false;
  }
  return true;
}

void VerifyConferencePaths(SaveContext& save) {
  save.dos.NewLine();
  save.dos.Print("Verifying/Creating Conference Information: ");
  PathChecker checker(save);
  // The first conference is compared with an empty name.
  std::string previousDirList;
  std::string previousDlPath;
  const std::vector<ConferenceRecord> conferences = save.plan ? save.plan->conferences : ConferencesOf(save.conferences);
  for (const ConferenceRecord& conference : conferences) {
    checker.CheckUploadDir(conference.PubUploadDir, cf::kPubUploadDir.width);
    checker.PrepareUploadList(conference.PubUploadList);
    checker.PrepareUploadList(conference.PrivUploadList);
    checker.CheckUploadDir(conference.PrivUploadDir, cf::kPrivUploadDir.width);
    if (conference.DirListFile != previousDirList) {
      checker.CheckListFile(conference.DirListFile, kDirListShape);
    }
    if (conference.DlPathFile != previousDlPath) {
      checker.CheckListFile(conference.DlPathFile, kDlPathShape);
    }
    previousDirList = conference.DirListFile;
    previousDlPath = conference.DlPathFile;
  }
}

void VerifySettingsPaths(SaveContext& save) {
  Settings& s = save.settings;
  PathChecker checker(save);
  checker.CheckSetting(s.NodeHomeDir);
  checker.CheckSetting(WithoutTrailingBackslash(s.HelpDir));
  checker.CheckSetting(WithoutTrailingBackslash(s.SecLevelDir));
  checker.CheckSetting(WithoutTrailingBackslash(s.UserIndexDir));
  checker.CheckSetting(WithoutTrailingBackslash(s.WorkDir));
  checker.CheckSetting(DirectoryPart(s.CoSysopFile));
  if (!ExtendCoSysopFile(save.dos, s)) save.failed.push_back(s.CoSysopFile);

  // SRCONFIG is already written, so these changes stay in memory.
  s.HoldDir = WithoutTrailingBackslash(s.HoldDir);
  checker.CheckSetting(s.HoldDir);
  if (s.PrivateTransfers != 0) {
    if (s.PrivateDir.empty()) s.PrivateDir = s.NodeHomeDir + "\\PRIV\\";
    checker.CheckSetting(WithoutTrailingBackslash(s.PrivateDir));
  }
}

bool ExtendCoSysopFile(Dos& dos, const Settings& settings) {
  const std::int32_t usersSize = dos.FileSize(settings.MainDir + "\\USERS");
  const std::int64_t users = usersSize > 0 ? usersSize / static_cast<std::int32_t>(kUserRecordLength) : 0;
  const std::int64_t need = users * static_cast<std::int64_t>(kCoSysopRecordLength);
  std::int64_t have = dos.FileSize(settings.CoSysopFile);
  if (have < 1) have = 0;
  if (need <= have) return true;

  DosFile file;
  if (!file.Open(dos, settings.CoSysopFile, OpenMode::kReadWrite)) return false;
  std::int64_t blocks = (need - have) / static_cast<std::int64_t>(kCoSysopRecordLength);
  std::int64_t end = file.Size();
  const std::vector<std::uint8_t> zeros(1024 * kCoSysopRecordLength, 0);
  while (blocks > 0 && end >= 0) {
    const std::int64_t now = std::min<std::int64_t>(blocks, 1024);
    const std::span<const std::uint8_t> piece(zeros.data(), static_cast<std::size_t>(now) * kCoSysopRecordLength);
    if (!file.WriteAt(end, piece)) {
      // No part of a record: the file ends where the last whole block did.
      (void)file.SetSize(end);
      return false;
    }
    end += static_cast<std::int64_t>(piece.size());
    blocks -= now;
  }
  return end >= 0;
}

void EnterMainDir(SaveContext& save) {
  const std::string& mainDir = save.settings.MainDir;
  save.dos.ChangeDrive(mainDir);
  save.dos.ChangeDir(mainDir);
  if (save.dos.DosError()) MakeDirectory(save, mainDir);
}

void VerifyAndCreatePaths(SaveContext& save) {
  VerifyConferencePaths(save);
  VerifySettingsPaths(save);
  EnterMainDir(save);
}

namespace {

// The lock of the user files, waited for as long as save.waitForUserFiles
// says.
bool TakeUserFilesLock(SaveContext& save, UserFilesLock& lock) {
  // The lock and the save's job record lie in the main directory: a new
  // one the sysop has just set up is made first.
  const std::string& mainDir = save.settings.MainDir;
  if (save.dos.DirExists(mainDir) == 0) MakeDirectoryLevels(save.dos, mainDir);
  save.dos.ClearError();
  // The usual wait first; while the sysop waits on, a try every moment
  // between the keys.
  for (int wait = kUserFilesLockWaitMillis;; wait = 0) {
    if (lock.Acquire(save.dos, save.settings.MainDir, save.program, wait)) return true;
    if (!lock.Busy() || !save.waitForUserFiles || !save.waitForUserFiles(lock.Message())) {
      save.userFilesBusy = lock.Busy();
      save.failure = lock.Message();
      return false;
    }
  }
}

// Under the lock, a job a crash interrupted since the start is finished or
// undone first: the save must not begin over its record.
bool RecoverFirst(SaveContext& save) {
  const RecoveryReport recovery = RecoverUnderLock(save.dos, save.settings.MainDir, SaveTemporaries(save.settings));
  save.dos.ClearError();
  if (!recovery.message.empty()) {
    save.dos.NewLine();
    save.dos.PrintLine(recovery.message.substr(0, 79));
  }
  if (recovery.outcome != RecoveryOutcome::kFailed) return true;
  save.failed.push_back(save.settings.MainDir + "\\" + std::string(kIntentRecordName));
  save.failure = recovery.message;
  return false;
}

}  // namespace

std::vector<ConferenceRecord> ConferencesOf(ConferenceTable& conferences) {
  std::vector<ConferenceRecord> records;
  for (std::int32_t k = 0; k < conferences.ConfCount(); ++k) {
    ConferenceRecord record;
    conferences.Read(k, record);
    records.push_back(std::move(record));
  }
  return records;
}

bool RunSaveSteps(SaveContext& save, std::string_view answer) {
  save.saved = false;
  UserFilesLock lock;
  if (!save.userFilesLocked && !TakeUserFilesLock(save, lock)) return false;
  if (!RecoverFirst(save)) return false;
  SavePlan plan;
  if (save.plan) {
    plan = *save.plan;
  } else {
    plan.conferences = ConferencesOf(save.conferences);
    plan.loadedConfCount = save.conferences.LoadedConfCount();
  }
  ConfigurationSave files(save.dos, save.settings, std::string(save.job));
  const bool prepared = files.Prepare(plan);
  if (prepared && ReportConfigurationSaved(save.dos, answer)) VerifyAndCreatePaths(save);
  const bool built = prepared && files.BuildUserFiles();
  if (prepared && !built) save.failed.push_back(save.settings.MainDir + "\\USERS");
  if (!built || !files.Commit()) {
    save.failure = files.Failure();
    save.saved = files.Committed();
    save.dos.ClearError();
    return false;
  }
  save.saved = true;
  save.dos.ClearError();
  return save.failed.empty();
}

bool BringUserFilesUpToDate(SaveContext& save) {
  const std::int32_t loaded = save.conferences.LoadedConfCount();
  const std::int32_t now = save.conferences.ConfCount();
  if (!UserFileUpdateNeeded(save.dos, save.settings.MainDir, loaded, now)) return true;
  // The update rewrites the user files: not while another job does.
  UserFilesLock lock;
  if (!lock.Acquire(save.dos, save.settings.MainDir, "lmcfg")) {
    save.dos.NewLine();
    save.dos.PrintLine(lock.Message());
    save.dos.PrintLine("The user files were not brought up to the added conferences;");
    save.dos.PrintLine("run \"lmrasm check --repair\" once it has finished.");
    save.userFilesBusy = true;
    return false;
  }
  if (!RecoverFirst(save)) return false;
  if (UpdateUserFiles(save.dos, save.settings.MainDir, loaded, now)) return true;
  save.failed.push_back(save.settings.MainDir + "\\USERS");
  return false;
}

}  // namespace lumora
