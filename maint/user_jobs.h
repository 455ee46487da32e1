#pragma once
// The jobs that rewrite the user files, free of any screen, so that the
// menu items [2], [3] and [4] and the script commands (lmrasm index, pack,
// purge, check --repair) run the very same code. A caller watches a job
// through hooks: the screens draw their counters from them, a script its
// progress bar.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "maint/user_file_job.h"
#include "common/board.h"
#include "common/board_backup.h"
#include "maint/user_file_purge.h"
#include "maint/user_file_sets.h"
#include "maint/user_file_rewrite.h"
#include "maint/user_index.h"

namespace lumora {

class Dos;
class FileTransaction;

// ---- The index rebuild ----------------------------------------------------

struct IndexJobHooks {
  // The number of USERS records, once known.
  std::function<void(std::int32_t count)> counted;
  // Records read so far, after each block of records (not per record).
  std::function<void(std::int32_t records)> read;
  std::function<void()> sorting;
  // Before each letter file is written ('A'..'Z').
  std::function<void(char letter)> writing;
};

struct IndexJobResult {
  bool ok = true;
  std::int32_t users = 0;
  std::string failedFile;  // the file the failure concerned
  // One line naming the file and the cause, such as "C:\BBS\users cannot
  // be read: Permission denied".
  std::string failure;
  // A failure after the renames: the new files are in place, tidying up
  // is completed at the next start.
  bool replaced = false;
};

// Reads every record of the USERS file `usersName` (deleted users
// included) and writes the 26 files indexPrefix + "pcbndx." + A..Z afresh,
// each built complete as its name followed by "$" and all 26 replaced in
// one transaction (intent record in the directory of USERS), so that a
// crash leaves them all old or all new. With `gathered` (the table a pack
// or purge collected as it wrote USERS) the file is not read again. With
// `joined` (a pack's or purge's transaction, begun with AddIndexFiles) the
// temporaries are written and left for that transaction to commit.
IndexJobResult RunIndexJob(Dos& dos, std::string_view usersName, std::string_view indexPrefix,
                           const IndexJobHooks& hooks = {}, UserIndexTable* gathered = nullptr,
                           FileTransaction* joined = nullptr);

// The 26 replacements of the index files, for a transaction; a first one
// takes the owner and mode of the USERS file `usersName`.
void AddIndexFiles(FileTransaction& transaction, std::string_view indexPrefix, std::string_view usersName);

// ---- The pack and the purge -------------------------------------------------

struct RewriteJobHooks {
  // An opening attempt failed (attempt from 1); true to try again. Absent:
  // no second attempt.
  std::function<bool(int attempt)> openFailed;
  // The files are open; the old USERS holds `users` records.
  std::function<void(std::int64_t users)> opened;
  // After each block of records: where drawing belongs.
  BlockObserver block;
  // The index rebuild inside the job (with RewriteJobBoard::indexPrefix).
  IndexJobHooks index;
};

struct RewriteJobResult {
  bool ok = false;
  bool opened = false;          // false: the files could not be opened at all
  std::int64_t before = 0;      // users before
  std::int64_t after = 0;       // users kept
  int confCount = 0;            // as the job counted the conferences
  RewriteFailureText failure;   // what went wrong, when !ok
  // The index of the users kept, gathered as they were written, for the
  // index rebuild that follows.
  UserIndexTable index;
  // With RewriteJobBoard::indexPrefix: the index files, written in the
  // job's own transaction.
  bool indexWritten = false;
  IndexJobResult indexResult;
};

// What the pack and the purge need to know of the board.
struct RewriteJobBoard {
  UserFileLocations where;  // MainDir and the co-sysop bitmap
  std::string confFile;     // HomeDir + "\LMCONF.@@@"
  int confCount = 0;        // as counted at start-up
  // UserIndexDir: the index files are rebuilt from the new USERS inside
  // the job and replaced in the same transaction as the user files, so a
  // crash leaves the user files and the index files all old or all new.
  // nullopt: the caller rebuilds the index afterwards.
  std::optional<std::string> indexPrefix = std::nullopt;

  // The board's user files, conference file and index prefix (the index
  // rebuilt inside the job), with the conference count of start-up.
  static RewriteJobBoard Of(const BoardPaths& paths, int confCount);
};

// ---- Before the pack or the purge rewrites anything -------------------------

// The users a rule would remove, by record number (from 1) and name; ok
// false when USERS cannot be read (the job then says why).
struct UsersLeaving {
  bool ok = false;
  std::int64_t users = 0;
  std::vector<std::pair<std::int64_t, std::string>> gone;
};

// At most `most` of them are gathered (the count of users is whole).
UsersLeaving UsersThatGo(Dos& dos, const BoardPaths& paths, const RecordFilter& keeps,
                         std::size_t most = SIZE_MAX);

// What the screens and the scripts do, under the lock, before a pack or a
// purge: a job that would remove nobody replaces nothing (the backups of
// the last job that removed someone stay as they are); otherwise, with
// backups configured (backups_kept of lumora.toml), a backup set of the
// board's files is made first.
struct RewriteStart {
  UsersLeaving leaving;
  bool nobodyLeaves = false;           // nothing is to be replaced
  std::optional<BackupResult> backup;  // made (or failed) when backups are kept
};

RewriteStart StartRewrite(Dos& dos, const BoardPaths& paths, std::string_view job, const RecordFilter& keeps,
                          int backupsKept);

// What a job that removes nobody says, in two parts: "No user to remove
// among 54 users" and kNothingReplaced.
std::string NobodyToRemove(std::int64_t users);
inline constexpr std::string_view kNothingReplaced = "the user files and their backups were not replaced";

// Item [3]: every user not marked deleted stays; USERS.BAK and Cosys.bak
// keep the old files. The conference count is read afresh from the
// conference data file first.
RewriteJobResult RunPackJob(Dos& dos, const RewriteJobBoard& board, const RewriteJobHooks& hooks = {});

// Item [4]: the users the rule keeps stay; users.old keeps the old USERS.
RewriteJobResult RunPurgeJob(Dos& dos, const RewriteJobBoard& board, const PurgeRule& rule,
                             const RewriteJobHooks& hooks = {});

}  // namespace lumora
