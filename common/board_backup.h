#pragma once
// Backup sets of a board: the files that must agree with one another,
// taken together under the lock of the user files, in a folder of their
// own below the main directory:
//   MainDir\BACKUP\20261221-031500\   USERS, lmextusr, the co-sysop file,
//                                      PCBNDX.A-Z, SRCONFIG, LMCONF.@@@,
//                                      lmconf.sec, LMRASM.CFG
//   ...\BACKUP.TXT                     when, which job, how many users, and
//                                      where each file came from
// A set is copied (a shared-extent clone where the file system has them):
// the board and the user editor change USERS in place, so a hard link
// would change the backup with it. The folder is written under a
// temporary name and renamed when complete, so a set either is whole or
// is not there; it is readable by its owner only (USERS holds passwords).
// The oldest sets beyond the number kept are removed.
//
// A restore puts a set back as one transaction (the intent record of the
// jobs: a crash finishes or undoes it), after a backup of the files as
// they are.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Dos;
struct BoardPaths;

inline constexpr std::string_view kBackupDirName = "BACKUP";
inline constexpr std::string_view kBackupManifestName = "BACKUP.TXT";
inline constexpr int kDefaultBackupsKept = 5;

struct BackupInfo {
  std::string id;    // the folder's name, "20261221-031500"
  std::string time;  // ISO 8601, local time
  std::string job;   // the job that made it: "backup", "pack" ...
  std::int64_t users = -1;
};

struct BackupResult {
  bool ok = false;
  std::string error;  // when not ok
  BackupInfo made;
  std::vector<std::string> removed;  // ids of old sets removed
};

// Makes a set for `job`, then keeps the newest `keep` sets. The caller
// holds the lock of the user files.
BackupResult MakeBackup(Dos& dos, const BoardPaths& board, std::string_view job, int keep);

// The sets, oldest first.
std::vector<BackupInfo> ListBackups(Dos& dos, const BoardPaths& board);

struct RestoreResult {
  bool ok = false;
  std::string error;
  BackupInfo before;  // the set made of the files as they were
  int files = 0;      // files put back
};

// Puts set `id` back. The caller holds the lock of the user files.
RestoreResult RestoreBackup(Dos& dos, const BoardPaths& board, std::string_view id, int keep);

}  // namespace lumora
