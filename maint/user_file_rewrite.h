#pragma once
// Rewriting the three parallel user files (USERS, the co-sysop bitmap and,
// with more than 40 conferences, lmextusr) with some users left out, as the
// pack and the purge do. Record n of every file belongs to the same user,
// so a user is kept or dropped in all three files together.
//
// No moment exists at which a live file is missing or half-written, and a
// crash cannot leave some files new and others old: every new file is built
// complete under a temporary name, and the replacement is one transaction
// (common/file_transaction.h) that flushes them, links the old files to
// their backups, records its intent, and renames (USERS last). A failure
// before the renames leaves the live files as they were; a failing rename
// puts the files already replaced back.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/user_records.h"

namespace lumora {

class Dos;

// One of the parallel files: its DOS names and record length.
struct ParallelFile {
  std::string live;    // the file in use
  std::string temp;    // where the new file is built
  std::string backup;  // the old file is kept under this name (a hard link)
  // False: the backup only serves to undo a failed swap and is deleted
  // once the swap has succeeded.
  bool keepBackup = true;
  std::size_t recordLength = 0;
};

struct UserFileSet {
  ParallelFile users;
  ParallelFile coSysop;
  std::optional<ParallelFile> extended;  // only with more than 40 conferences
  std::string journalDir;                // where the intent record goes (MainDir)
};

// Where a rewrite stopped.
enum class RewriteStage {
  kNone,     // nothing failed
  kOpen,     // a source could not be opened or a temporary not created
  kCopy,     // reading a source or writing a temporary failed
  kBackup,   // a backup copy could not be made
  kRecord,   // the intent record could not be written
  kSwap,     // a rename failed; the files already renamed were put back
  kUndo,     // a rename failed and putting a file back failed too
  kFinish,   // the files are replaced, tidying up failed
};

// Called for every user record read: whether it was kept, and the number
// of records written so far. Called for every record, so it only takes
// note; drawing belongs in the BlockObserver.
using RecordObserver = std::function<void(const UserRecord& record, bool kept, std::int64_t written)>;
// A block of records (a few thousand) copied.
struct CopiedBlock {
  std::int64_t read = 0;     // records read so far
  std::int64_t written = 0;  // records written so far
  // The USERS records of the block that were kept, as written; the first
  // of them is record `firstKept` (from 1) of the new file.
  std::span<const std::uint8_t> keptUsers;
  std::int64_t firstKept = 0;
  // The last USERS record of the block that was left out; empty when all
  // were kept.
  std::span<const std::uint8_t> lastLeftOut;
};
// Called after every block: where progress is drawn, paced by the clock.
using BlockObserver = std::function<void(const CopiedBlock& block)>;
using RecordFilter = std::function<bool(const UserRecord& record)>;
// Renames a complete new file over a live one in one step (ReplaceFile);
// replaceable so that a failing rename can be tried out.
using ReplaceStep = RenameStep;

class UserFileRewriter {
 public:
  UserFileRewriter(Dos& dos, UserFileSet files, ReplaceStep replace = {});
  ~UserFileRewriter();
  UserFileRewriter(const UserFileRewriter&) = delete;
  UserFileRewriter& operator=(const UserFileRewriter&) = delete;

  // Opens USERS for reading (its record count is taken now), the co-sysop
  // bitmap (created empty when missing, as every program opens it) and
  // lmextusr for reading, and creates the temporaries empty. May be called
  // again after a failure. Nothing live changes.
  bool Open();
  // Builds the temporaries complete: every record the filter keeps, with
  // its co-sysop and extended record; records missing at the end of the
  // co-sysop or extended file count as zero bytes. The temporaries are
  // closed. `observe` (called for every record) may be empty; the records
  // kept next to one another are copied as one piece.
  bool Copy(const RecordFilter& keep, const RecordObserver& observe, const BlockObserver& blockDone = {});
  // The three replacements, for a transaction that may hold more files
  // (the index files the pack and the purge write).
  void AddTo(FileTransaction& transaction) const;
  // Backups, then the renames, in a transaction of the three files; see
  // the header comment.
  [[nodiscard]] bool Swap();
  // Commits a transaction the caller built with AddTo (and more files).
  [[nodiscard]] bool Swap(FileTransaction& transaction);
  // Where the new USERS is built.
  const std::string& UsersTemporary() const { return files_.users.temp; }
  // Closes everything and deletes the temporaries (after a failure).
  void Abandon();

  std::int64_t UserCount() const { return userCount_; }
  std::int64_t Written() const { return written_; }
  RewriteStage FailedStage() const { return failed_; }
  // The file a failure concerned (its DOS name).
  const std::string& FailedFile() const { return failedFile_; }
  // The error number of the failure.
  int FailedError() const { return failedError_; }
  // For a failure of the replacement: the transaction's line naming the
  // step, the file and the cause.
  const std::string& SwapFailure() const { return swapFailure_; }
  // For a live file that could not be opened: why it cannot be read
  // (ReadProblem), such as "cannot be read: Permission denied".
  const std::string& ReadProblemText() const { return readProblem_; }

 private:
  std::vector<const ParallelFile*> Files() const;
  bool Fail(RewriteStage stage, const std::string& file);
  void CloseAll();

  Dos& dos_;
  UserFileSet files_;
  ReplaceStep replace_;
  DosFile users_, coSysop_, extended_;
  DosFile usersTemp_, coSysopTemp_, extendedTemp_;
  std::int64_t userCount_ = 0;
  std::int64_t written_ = 0;
  RewriteStage failed_ = RewriteStage::kNone;
  std::string failedFile_;
  int failedError_ = 0;
  std::string swapFailure_;
  std::string readProblem_;
};

// The directory part of a DOS name, without the last separator ("C:\BBS"
// for "C:\BBS\COSYSOP"; "C:" for "C:COSYSOP"; empty for "COSYSOP").
std::string DirectoryOf(std::string_view dosName);

// Removes a file when it exists; a missing file is no error.
void DeleteIfPresent(Dos& dos, std::string_view name);

// ConfCount as the pack reads it afresh from the conference data file: the
// file length divided by the record length in its first two bytes, when it
// is longer than 2 bytes (and that length is not 0); otherwise `current`.
// nullopt when the file cannot be opened.
std::optional<int> ReadConferenceCount(Dos& dos, std::string_view confFile, int current);

}  // namespace lumora
