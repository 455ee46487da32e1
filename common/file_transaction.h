#pragma once
// Replacing files so that a crash cannot split the job. Every new file is
// written complete under a temporary name first; the transaction then
//   1. gives each new file the owner, group and mode of the file it
//      replaces (of its kind, for a first one) and flushes it to the disk,
//   2. links each old file to its backup name (a hard link: no copy and no
//      moment without a backup; a copy where the file system has no links),
//   3. for more than one file, writes a small intent record in the main
//      directory naming every replacement, and flushes it,
//   4. renames every new file over its old one,
//   5. puts the backups under their final names and removes the record.
// Until the record exists nothing live has changed; once it exists every
// new file is complete, so a later start can always finish the job.
//
// A job that knows its temporaries in advance calls Begin() before writing
// them: a record in the "prepare" state then names them, so that a start
// after a crash while they were being written deletes them (undoes the job).
//
// RecoverInterruptedJob() is what both programs run at start: it finds a
// record left by a crash and finishes the job (committed) or undoes it
// (prepared), and says which.
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

class Dos;

// The name of the intent record in the main directory.
inline constexpr std::string_view kIntentRecordName = "LMINTENT.$$$";
// The name the record is written under before it is renamed into place.
inline constexpr std::string_view kIntentStagingName = "LMINTENT.TMP";
// Appended to a live or backup name for the link that keeps the old file
// while the renames run (unless the replacement names its own undo link).
inline constexpr std::string_view kUndoLinkSuffix = "~";

struct FileReplacement {
  FileReplacement(std::string tempName, std::string liveName, std::string backupName = {},
                  std::string undoName = {}, std::string likeName = {})
      : temp(std::move(tempName)), live(std::move(liveName)), backup(std::move(backupName)),
        undo(std::move(undoName)), like(std::move(likeName)) {}
  std::string temp;    // DOS name of the complete new file
  std::string live;    // DOS name of the file it replaces
  std::string backup;  // DOS name the old file is kept under; empty: not kept
  // DOS name of the link that lets a failed rename be undone (removed when
  // the job is done); empty: the live name followed by "~".
  std::string undo;
  // DOS name of a file of the same kind whose owner, group and mode the
  // new file takes when there is no live file yet (the index files take
  // those of USERS); empty: those of the directory (common/file_ownership.h).
  std::string like;
};

enum class TransactionStage {
  kNone,     // nothing failed
  kName,     // a name could not be mapped to the host
  kRecord,   // the intent record could not be written
  kFlush,    // a new file could not be flushed to the disk
  kOwner,    // a new file could not be given the owner and mode of the old
  kBackup,   // a backup could not be made
  kRename,   // a rename failed; the files already renamed were put back
  kUndo,     // a rename failed and putting a file back failed too: the intent
             // record stays, and the next start finishes the job
  kFinish,   // the files are replaced but tidying up (backup names, the
             // record) failed; the next start finishes it
};

// Renames a complete new file over a live one (DOS names); replaceable so
// that a failing rename can be tried out.
using RenameStep = std::function<bool(Dos& dos, std::string_view source, std::string_view target)>;

// The plain rename of the transaction: no flush (the transaction has
// flushed the file already).
[[nodiscard]] bool RenameOver(Dos& dos, std::string_view source, std::string_view target);

class FileTransaction {
 public:
  // journalDir: the main directory (DOS name) that holds the intent record;
  // job: the job's name as the screen shows it ("pack").
  FileTransaction(Dos& dos, std::string journalDir, std::string job);
  // A transaction that was begun and never reached its commit record is
  // abandoned; one past its commit record is left for the recovery.
  ~FileTransaction();
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  void Add(FileReplacement replacement);
  void SetRenameStep(RenameStep step) { rename_ = std::move(step); }
  std::size_t Size() const { return requested_.size(); }

  // Writes the intent record in the "prepare" state (more than one file).
  [[nodiscard]] bool Begin();
  // Steps 1-5 above. On failure the live files are as they were (except
  // kFinish: all are new) and the temporaries and undo links are gone.
  [[nodiscard]] bool Commit();
  // Deletes the temporaries and the intent record; the live files are not
  // touched.
  void Abandon();
  // Writes the complete temporary of one replacement (by its DOS name)
  // under the host name the transaction found for it when it began, so the
  // name is not looked up again; as WriteWholeFile otherwise.
  [[nodiscard]] bool WriteTemporary(std::string_view tempDos, std::span<const std::uint8_t> bytes);

  TransactionStage FailedStage() const { return failed_; }
  // The DOS name a failure concerned.
  const std::string& FailedFile() const { return failedFile_; }
  // The error number of the failure.
  int FailedError() const { return failedError_; }
  // One line naming what failed, the file and the cause, such as
  // "Unable to write the job record C:\BBS\LMINTENT.$$$: the disk is full".
  std::string FailureText() const;

  struct Entry {
    std::string tempDos, liveDos, backupDos;
    std::string temp, live, stage, backup;  // host paths; stage: the link made in step 2
    std::string like;                        // host path; empty: none
    bool existed = false;
  };

 private:
  bool Resolve();
  bool Fail(TransactionStage stage, const std::string& file, int error);
  bool WritePrepareRecord();
  bool RollBack();

  Dos& dos_;
  std::string journalDir_;
  std::string job_;
  std::string journalHost_;
  std::vector<FileReplacement> requested_;
  std::vector<Entry> files_;
  RenameStep rename_;
  bool resolved_ = false;
  bool open_ = false;  // begun or committing, and not finished
  TransactionStage failed_ = TransactionStage::kNone;
  std::string failedFile_;
  int failedError_ = 0;
};

// One new file over one live file (a transaction of one file: no intent
// record, the single rename is the atomic step). On failure the temporary
// is deleted and the live file is as it was.
// `like`: as FileReplacement::like.
[[nodiscard]] bool ReplaceFile(Dos& dos, std::string_view source, std::string_view target,
                               std::string_view like = {});

// Gives the new file `temp` (just made, still empty) the owner, group and
// mode the transaction will give it at its commit: those of `live`, or of
// `like` for a first one. So a temporary of USERS is never readable by
// more accounts than USERS while it is written. False when the mode could
// not be set.
bool MatchOwnership(Dos& dos, std::string_view temp, std::string_view live, std::string_view like = {});

// Writes a complete new file (created or truncated) and closes it; on a
// failure the file is deleted again and the error state says why.
[[nodiscard]] bool WriteWholeFile(Dos& dos, std::string_view name, std::span<const std::uint8_t> bytes);
[[nodiscard]] bool WriteWholeFile(Dos& dos, std::string_view name, std::string_view text);

// ---- Recovery at start ----------------------------------------------------

struct InterruptedJob {
  std::string job;
  bool committed = false;          // true: it will be finished, false: undone
  std::vector<std::string> files;  // host paths of the live files it replaces
};

// A leftover intent record in the main directory, without acting on it.
// nullopt when there is none; an unreadable record gives job "unknown".
std::optional<InterruptedJob> FindInterruptedJob(Dos& dos, std::string_view mainDir);

// True when the main directory holds a job record or its staging copy.
bool JobRecordPresent(Dos& dos, std::string_view mainDir);

// kInProgress: the record belongs to a job another program runs (see
// RecoverUnlessBusy); it was not touched.
// kTidied: no job record, but temporaries a killed job left were removed.
enum class RecoveryOutcome { kNothing, kFinished, kUndone, kFailed, kInProgress, kTidied };

struct RecoveryReport {
  RecoveryOutcome outcome = RecoveryOutcome::kNothing;
  std::string job;
  std::string message;  // one screen line; empty for kNothing
};

// Finishes a committed job or undoes a prepared one; kFailed leaves the
// record for the next start.
RecoveryReport RecoverInterruptedJob(Dos& dos, std::string_view mainDir);

}  // namespace lumora
