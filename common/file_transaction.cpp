#include "common/file_transaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "common/dos_file.h"
#include "common/dos_path.h"
#include "common/file_faults.h"
#include "common/file_ownership.h"
#include "common/services.h"
#include "platform/dos_errors.h"
#include "platform/drives.h"
#include "platform/raw_io.h"

namespace lumora {
namespace {

constexpr std::string_view kRecordHeader = "LUMORA INTENT 1";
constexpr std::string_view kRecordStaging = kIntentStagingName;
constexpr std::size_t kCopyPiece = 1 << 20;

using Entry = FileTransaction::Entry;

bool Exists(const std::string& host) {
  struct stat st {};
  return ::lstat(host.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string HostDirectoryOf(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// Flushes a file's (or a directory's) data to the disk.
bool Flush(const std::string& host, bool directory = false) {
  if (!CheckFileFault(FileOperation::kFlush)) return false;
  const int fd = ::open(host.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a directory; that is no failure.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

// Flushes several files at once: the writing of every file is started
// first, then each is flushed in turn, so that the disk takes them all in
// one go and the flushes after the first find their work done (threads
// flushing side by side cost more than they save on a small board). The
// fault seam counts them in order first. The index of the first file that
// failed, or nullopt.
std::optional<std::size_t> FlushTogether(const std::vector<std::string>& hosts) {
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    if (!CheckFileFault(FileOperation::kFlush)) return i;
  }
  std::vector<int> fds(hosts.size(), -1);
  std::vector<int> errors(hosts.size(), 0);
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    fds[i] = ::open(hosts[i].c_str(), O_RDONLY | O_CLOEXEC);
    if (fds[i] < 0) errors[i] = errno;
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a start: where the file system cannot, the flush below does it all.
    else (void)::sync_file_range(fds[i], 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i] >= 0 && ::fsync(fds[i]) != 0 && errno != EINVAL) errors[i] = errno;
  }
  std::optional<std::size_t> failed;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i] >= 0) ::close(fds[i]);
    if (errors[i] != 0 && !failed) failed = i;
  }
  if (failed) errno = errors[*failed];
  return failed;
}

bool Rename(const std::string& from, const std::string& to) {
  NoteNameMade();
  return CheckFileFault(FileOperation::kRename) && std::rename(from.c_str(), to.c_str()) == 0;
}

// Removes a file; one that is not there is no failure, and a directory in
// its place is none of the transaction's.
bool Remove(const std::string& host) {
  struct stat st {};
  if (::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
  return CheckFileFault(FileOperation::kDelete) && (::unlink(host.c_str()) == 0 || errno == ENOENT);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  if (!CheckFileFault(FileOperation::kWrite)) return false;
  const Transfer t = WriteFully(fd, data, size);
  if (t.error != 0) errno = t.error;
  return t.error == 0;
}

// A complete copy, flushed; an incomplete one is removed.
bool CopyFlushed(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  NoteNameMade();
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    errno = err;
    return false;
  }
  std::vector<char> piece(kCopyPiece);
  bool ok = true;
  for (;;) {
    const Transfer got = ReadFully(in, piece.data(), piece.size());
    if (got.error != 0) {
      errno = got.error;
      ok = false;
      break;
    }
    if (got.done == 0) break;
    if (!WriteAll(out, piece.data(), got.done)) {
      ok = false;
      break;
    }
  }
  // The copy is the old file under a second name: its owner and mode too.
  if (ok) {
    const std::optional<FileOwnership> own = OwnershipOf(from);
    ok = !own || ApplyOwnership(out, *own);
  }
  const int err = errno;
  ::close(in);
  ::close(out);
  ok = ok && Flush(to);
  if (!ok) {
    ::unlink(to.c_str());
    errno = err != 0 ? err : EIO;
  }
  return ok;
}

// The old file under a second name: a hard link where the file system
// allows one, otherwise a copy.
bool LinkOrCopy(const std::string& live, const std::string& stage) {
  if (!Remove(stage)) return false;
  if (!CheckFileFault(FileOperation::kRename)) return false;
  NoteNameMade();
  if (::link(live.c_str(), stage.c_str()) == 0) return true;
  switch (errno) {
    case EXDEV:
    case EPERM:
    case EMLINK:
    case ENOTSUP:
    case ENOSYS:
      return CopyFlushed(live, stage);
    default:
      return false;
  }
}

void FlushDirectories(const std::vector<Entry>& files) {
  std::set<std::string> dirs;
  for (const Entry& e : files) dirs.insert(HostDirectoryOf(e.live));
  // A failing directory flush only weakens the guarantee against a power
  // failure in the next moments; the renames are done.
  for (const std::string& dir : dirs) (void)Flush(dir, /*directory=*/true);
}

// Puts every backup under its final name and removes the undo links.
bool SettleBackups(const std::vector<Entry>& files) {
  bool ok = true;
  for (const Entry& e : files) {
    if (e.stage.empty() || !Exists(e.stage)) continue;
    ok = (e.backup.empty() ? Remove(e.stage) : Rename(e.stage, e.backup)) && ok;
  }
  return ok;
}

// ---- The intent record --------------------------------------------------------

enum class RecordState { kPrepare, kCommit, kUndo };

struct IntentRecord {
  std::string job;
  RecordState state = RecordState::kPrepare;
  std::vector<Entry> files;
};

std::string_view StateName(RecordState state) {
  switch (state) {
    case RecordState::kPrepare:
      return "prepare";
    case RecordState::kCommit:
      return "commit";
    case RecordState::kUndo:
      return "undo";
  }
  return "prepare";
}

std::string RecordText(const IntentRecord& record) {
  std::string text = std::string(kRecordHeader) + "\n";
  text += "job " + record.job + "\n";
  text += "state " + std::string(StateName(record.state)) + "\n";
  for (const Entry& e : record.files) {
    text += "file\t" + std::string(e.existed ? "1" : "0") + "\t" + e.temp + "\t" + e.live + "\t" + e.stage +
            "\t" + e.backup + "\n";
  }
  text += "end " + std::to_string(record.files.size()) + "\n";
  return text;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

std::optional<IntentRecord> ParseRecord(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kRecordHeader) return std::nullopt;
  IntentRecord record;
  bool ended = false, haveState = false;
  while (std::getline(in, line)) {
    if (line.rfind("job ", 0) == 0) {
      record.job = line.substr(4);
    } else if (line.rfind("state ", 0) == 0) {
      const std::string state = line.substr(6);
      haveState = true;
      if (state == "prepare") record.state = RecordState::kPrepare;
      else if (state == "commit") record.state = RecordState::kCommit;
      else if (state == "undo") record.state = RecordState::kUndo;
      else return std::nullopt;
    } else if (line.rfind("file\t", 0) == 0) {
      const std::vector<std::string> parts = SplitTabs(line);
      if (parts.size() != 6 || parts[3].empty() || parts[2].empty()) return std::nullopt;
      Entry e;
      e.existed = parts[1] == "1";
      e.temp = parts[2];
      e.live = parts[3];
      e.stage = parts[4];
      e.backup = parts[5];
      record.files.push_back(std::move(e));
    } else if (line.rfind("end ", 0) == 0) {
      ended = line.substr(4) == std::to_string(record.files.size());
      break;
    } else {
      return std::nullopt;
    }
  }
  if (!ended || !haveState) return std::nullopt;
  return record;
}

std::optional<std::string> HostOf(Dos& dos, std::string_view dosName) {
  std::optional<std::string> host = dos.HostFileName(dosName, 200);
  return host;
}

bool ReadWhole(const std::string& host, std::string& text) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char piece[4096];
  for (;;) {
    const Transfer got = ReadFully(fd, piece, sizeof piece);
    text.append(piece, got.done);
    if (got.error != 0 || got.done < sizeof piece) break;
  }
  ::close(fd);
  return true;
}

// Writes the record beside its final name, flushes it, renames it into
// place and flushes the directory, so the record is either whole or absent.
std::string StagingOf(const std::string& recordHost) {
  return HostDirectoryOf(recordHost) + "/" + std::string(kRecordStaging);
}

// The record written, not yet flushed, under its staging name.
bool WriteStaging(const std::string& recordHost, const IntentRecord& record) {
  // The record is one line per file, its names separated by tabs: a name
  // holding a tab or a line end could not be read back.
  for (const Entry& e : record.files) {
    for (const std::string* name : {&e.temp, &e.live, &e.stage, &e.backup}) {
      if (name->find_first_of("\t\r\n") != std::string::npos) {
        errno = EINVAL;
        return false;
      }
    }
  }
  const std::string staging = StagingOf(recordHost);
  const std::string text = RecordText(record);
  NoteNameMade();
  const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, text.data(), text.size());
  const int err = errno;
  ::close(fd);
  if (!ok) {
    ::unlink(StagingOf(recordHost).c_str());
    errno = err;
  }
  return ok;
}

// The flushed staging copy renamed into place, the directory flushed.
bool PlaceStaging(const std::string& recordHost) {
  const std::string staging = StagingOf(recordHost);
  const bool ok = Rename(staging, recordHost) && Flush(HostDirectoryOf(recordHost), true);
  if (!ok) {
    const int err = errno;
    ::unlink(staging.c_str());
    errno = err;
  }
  return ok;
}

bool StoreRecord(const std::string& recordHost, const IntentRecord& record) {
  if (!WriteStaging(recordHost, record)) return false;
  if (!Flush(StagingOf(recordHost))) {
    const int err = errno;
    ::unlink(StagingOf(recordHost).c_str());
    errno = err;
    return false;
  }
  return PlaceStaging(recordHost);
}

// Whether a record that cannot be read is a prepare record cut short by a
// power failure (it is written without a flush; every other state is
// flushed before it takes the record's name): empty, or whole lines of a
// prepare record (the header, job, "state prepare", files) and then at
// most a part of a line, zeros after it.
bool UnfinishedPrepare(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  const std::size_t lastEnd = text.rfind('\n');
  if (lastEnd == std::string::npos) return std::string_view(kRecordHeader).starts_with(text);
  std::istringstream in(text.substr(0, lastEnd + 1));
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    const bool fits = first ? line == kRecordHeader
                            : line.rfind("job ", 0) == 0 || line == "state prepare" ||
                                  (line.rfind("file\t", 0) == 0 && SplitTabs(line).size() == 6);
    if (!fits) return false;
    first = false;
  }
  return true;
}

// Not flushed: a record whose removal a power failure undoes is acted on
// again at the next start, which finds its work done (finishing and
// undoing are both safe to repeat).
bool RemoveRecord(const std::string& recordHost) { return Remove(recordHost); }

// The undo of a job whose renames had begun: every live file that had been
// replaced is put back from its undo link, one that did not exist before is
// removed, and every temporary and link goes. Safe to repeat.
bool UndoRenames(const std::vector<Entry>& files) {
  bool ok = true;
  for (const Entry& e : files) {
    const bool renamed = !Exists(e.temp);
    if (e.existed) {
      if (!e.stage.empty() && Exists(e.stage)) {
        // Renaming a second link of the same file changes nothing and
        // leaves the link, which the removal below takes away.
        ok = Rename(e.stage, e.live) && ok;
        ok = Remove(e.stage) && ok;
      }
    } else if (renamed) {
      ok = Remove(e.live) && ok;
    }
    ok = Remove(e.temp) && ok;
  }
  return ok;
}

// The undo of a job before its renames: the temporaries and links go.
bool DropTemporaries(const std::vector<Entry>& files) {
  bool ok = true;
  for (const Entry& e : files) {
    ok = Remove(e.temp) && ok;
    if (!e.stage.empty()) ok = Remove(e.stage) && ok;
  }
  return ok;
}

bool FinishRenames(const std::vector<Entry>& files) {
  bool ok = true;
  for (const Entry& e : files) {
    if (Exists(e.temp)) ok = Rename(e.temp, e.live) && ok;
  }
  FlushDirectories(files);
  return SettleBackups(files) && ok;
}

}  // namespace

bool RenameOver(Dos& dos, std::string_view source, std::string_view target) {
  dos.ClearError();
  const std::optional<std::string> from = HostOf(dos, source);
  if (!from) return false;
  const std::optional<std::string> to = HostOf(dos, target);
  if (!to) return false;
  if (dos.GetDrives().FullDosPath(source).front() != dos.GetDrives().FullDosPath(target).front()) {
    dos.SetError(dos_error::kNotSameDevice);
    return false;
  }
  if (!Rename(*from, *to)) {
    dos.SetError(DosErrorFromErrno(errno, *to));
    return false;
  }
  return true;
}

FileTransaction::FileTransaction(Dos& dos, std::string journalDir, std::string job)
    : dos_(dos), journalDir_(std::move(journalDir)), job_(std::move(job)), rename_(RenameOver) {}

FileTransaction::~FileTransaction() {
  if (open_) Abandon();
}

void FileTransaction::Add(FileReplacement replacement) {
  requested_.push_back(std::move(replacement));
  resolved_ = false;
}

bool FileTransaction::Fail(TransactionStage stage, const std::string& file, int error) {
  failed_ = stage;
  failedFile_ = file;
  failedError_ = error != 0 ? error : dos_error::kAccessDenied;
  dos_.SetError(failedError_);
  return false;
}

std::string FileTransaction::FailureText() const {
  const std::string cause = ": " + DosErrorText(failedError_);
  switch (failed_) {
    case TransactionStage::kNone:
      return {};
    case TransactionStage::kName:
      return "Unable to use the file name " + failedFile_ + cause;
    case TransactionStage::kRecord:
      return "Unable to write the job record " + failedFile_ + cause;
    case TransactionStage::kFlush:
      return "Unable to write " + failedFile_ + " to the disk" + cause;
    case TransactionStage::kOwner:
      return "Unable to give " + failedFile_ + " the owner and mode of the file it replaces" + cause;
    case TransactionStage::kBackup:
      return "Unable to write the backup " + failedFile_ + cause;
    case TransactionStage::kRename:
      return "Unable to replace " + failedFile_ + cause;
    case TransactionStage::kUndo:
      return "Unable to replace " + failedFile_ + " or to put the old file back" + cause;
    case TransactionStage::kFinish:
      return "The files are replaced; tidying up failed on " + failedFile_ + cause;
  }
  return {};
}

bool FileTransaction::Resolve() {
  if (resolved_) return true;
  files_.clear();
  // Links make the undo of a failed rename possible; one file alone needs
  // none, its single rename either happens or not.
  const bool undoLinks = requested_.size() > 1;
  for (const FileReplacement& r : requested_) {
    Entry e;
    e.tempDos = r.temp;
    e.liveDos = r.live;
    e.backupDos = r.backup;
    const std::optional<std::string> temp = HostOf(dos_, r.temp);
    const std::optional<std::string> live = HostOf(dos_, r.live);
    if (!temp) return Fail(TransactionStage::kName, r.temp, dos_.ErrorNumber());
    if (!live) return Fail(TransactionStage::kName, r.live, dos_.ErrorNumber());
    if (dos_.GetDrives().FullDosPath(r.temp).front() != dos_.GetDrives().FullDosPath(r.live).front()) {
      return Fail(TransactionStage::kName, r.live, dos_error::kNotSameDevice);
    }
    e.temp = *temp;
    e.live = *live;
    if (!r.like.empty()) {
      // A kind that cannot be named has nothing to give: the directory's
      // ownership is used instead.
      if (const std::optional<std::string> like = HostOf(dos_, r.like)) e.like = *like;
      dos_.ClearError();
    }
    if (!r.backup.empty()) {
      const std::optional<std::string> backup = HostOf(dos_, r.backup);
      if (!backup) return Fail(TransactionStage::kName, r.backup, dos_.ErrorNumber());
      e.backup = *backup;
      e.stage = e.backup + std::string(kUndoLinkSuffix);
    } else if (undoLinks) {
      if (r.undo.empty()) {
        e.stage = e.live + std::string(kUndoLinkSuffix);
      } else {
        const std::optional<std::string> undo = HostOf(dos_, r.undo);
        if (!undo) return Fail(TransactionStage::kName, r.undo, dos_.ErrorNumber());
        e.stage = *undo;
      }
    }
    files_.push_back(std::move(e));
  }
  if (requested_.size() > 1) {
    const std::optional<std::string> record = HostOf(dos_, PathIn(journalDir_, kIntentRecordName));
    if (!record) return Fail(TransactionStage::kName, PathIn(journalDir_, kIntentRecordName), dos_.ErrorNumber());
    journalHost_ = *record;
  }
  resolved_ = true;
  return true;
}

bool FileTransaction::WritePrepareRecord() {
  if (journalHost_.empty()) return true;
  // Not flushed: a power failure that loses the record, or leaves it cut
  // short, leaves only temporaries beside live files nothing has touched;
  // the next start removes both (UnfinishedPrepare, the leftovers).
  const IntentRecord record{job_, RecordState::kPrepare, files_};
  if (WriteStaging(journalHost_, record)) {
    if (Rename(StagingOf(journalHost_), journalHost_)) return true;
    const int err = errno;
    ::unlink(StagingOf(journalHost_).c_str());
    errno = err;
  }
  return Fail(TransactionStage::kRecord, PathIn(journalDir_, kIntentRecordName), DosErrorFromErrno(errno));
}

bool FileTransaction::Begin() {
  failed_ = TransactionStage::kNone;
  failedError_ = 0;
  failedFile_.clear();
  dos_.ClearError();
  if (!Resolve()) return false;
  open_ = true;
  return WritePrepareRecord();
}

bool FileTransaction::Commit() {
  failed_ = TransactionStage::kNone;
  failedError_ = 0;
  failedFile_.clear();
  dos_.ClearError();
  if (!Resolve()) {
    Abandon();
    return false;
  }
  open_ = true;
  // Whether each old file exists, and no backup name taken by a directory.
  for (Entry& e : files_) {
    e.existed = Exists(e.live);
    if (!e.backup.empty() && IsDirectory(e.backup)) {
      Abandon();
      return Fail(TransactionStage::kBackup, e.backupDos, dos_error::kAccessDenied);
    }
  }
  // Every new file with its owner and mode.
  for (const Entry& e : files_) {
    const std::optional<FileOwnership> own = OwnershipFor(e.live, e.like);
    if (own && !ApplyOwnership(e.temp, *own)) {
      const int error = DosErrorFromErrno(errno, e.temp);
      Abandon();
      return Fail(TransactionStage::kOwner, e.tempDos, error);
    }
  }
  // The record of step 3 is written first under its staging name, so that
  // step 1 flushes it together with the new files.
  const std::string recordFile = PathIn(journalDir_, kIntentRecordName);
  const auto recordFailed = [&](int error) {
    if (!journalHost_.empty()) ::unlink(StagingOf(journalHost_).c_str());
    Abandon();
    return Fail(TransactionStage::kRecord, recordFile, error);
  };
  if (!journalHost_.empty() &&
      !WriteStaging(journalHost_, IntentRecord{job_, RecordState::kCommit, files_})) {
    return recordFailed(DosErrorFromErrno(errno));
  }
  // 1. Every new file on the disk, once each, before anything else.
  {
    std::vector<std::string> flushed;
    flushed.reserve(files_.size() + 1);
    for (const Entry& e : files_) flushed.push_back(e.temp);
    if (!journalHost_.empty()) flushed.push_back(StagingOf(journalHost_));
    if (const std::optional<std::size_t> failed = FlushTogether(flushed)) {
      if (*failed == files_.size()) return recordFailed(DosErrorFromErrno(errno));
      const Entry& e = files_[*failed];
      const int error = DosErrorFromErrno(errno, e.temp);
      if (!journalHost_.empty()) ::unlink(StagingOf(journalHost_).c_str());
      Abandon();
      return Fail(TransactionStage::kFlush, e.tempDos, error);
    }
  }
  // 2. The old files under their backup and undo names.
  for (Entry& e : files_) {
    if (!e.existed || e.stage.empty()) continue;
    if (!LinkOrCopy(e.live, e.stage)) {
      const int error = DosErrorFromErrno(errno, e.stage);
      if (!journalHost_.empty()) ::unlink(StagingOf(journalHost_).c_str());
      Abandon();
      return Fail(TransactionStage::kBackup, e.backupDos.empty() ? e.liveDos : e.backupDos, error);
    }
  }
  // 3. From here on the job is finished by the next start, whatever happens.
  if (!journalHost_.empty() && !PlaceStaging(journalHost_)) return recordFailed(DosErrorFromErrno(errno));
  // Past the point of no return: nothing may drop the temporaries now, not
  // even an early way out of this function; what is not done here is done
  // by the recovery of the next start.
  open_ = false;
  // 4. The renames.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (rename_(dos_, files_[i].tempDos, files_[i].liveDos)) continue;
    const int error = dos_.ErrorNumber();
    const std::string file = files_[i].liveDos;
    const bool undone = RollBack();
    return Fail(undone ? TransactionStage::kRename : TransactionStage::kUndo, file, error);
  }
  FlushDirectories(files_);
  // 5. Backups under their names, the record gone.
  const bool settled = SettleBackups(files_);
  const bool removed = journalHost_.empty() || (settled && RemoveRecord(journalHost_));
  open_ = false;
  if (!settled || !removed) {
    return Fail(TransactionStage::kFinish, settled ? PathIn(journalDir_, kIntentRecordName) : files_.front().liveDos,
                DosErrorFromErrno(errno));
  }
  dos_.ClearError();
  return true;
}

bool FileTransaction::RollBack() {
  // The record says "undo" first, so that a crash during the undo is
  // completed by the next start the same way. A record that is left is the
  // next start's to act on.
  bool ok = true;
  if (!journalHost_.empty()) {
    IntentRecord record{job_, RecordState::kUndo, files_};
    ok = StoreRecord(journalHost_, record);
  }
  ok = UndoRenames(files_) && ok;
  if (ok && !journalHost_.empty()) ok = RemoveRecord(journalHost_);
  open_ = false;
  return ok;
}

void FileTransaction::Abandon() {
  const int error = dos_.ErrorNumber();
  if (!resolved_) (void)Resolve();
  bool ok = true;
  if (resolved_) ok = DropTemporaries(files_);
  if (ok && !journalHost_.empty()) ok = RemoveRecord(journalHost_);
  open_ = false;
  dos_.SetError(error);
}

bool ReplaceFile(Dos& dos, std::string_view source, std::string_view target, std::string_view like) {
  FileTransaction transaction(dos, std::string(), "replace");
  transaction.Add({std::string(source), std::string(target), {}, {}, std::string(like)});
  return transaction.Commit();
}

bool MatchOwnership(Dos& dos, std::string_view temp, std::string_view live, std::string_view like) {
  const std::optional<std::string> tempHost = HostOf(dos, temp);
  const std::optional<std::string> liveHost = HostOf(dos, live);
  const std::optional<std::string> likeHost = like.empty() ? std::nullopt : HostOf(dos, like);
  dos.ClearError();
  if (!tempHost || !liveHost) return true;
  const std::optional<FileOwnership> own = OwnershipFor(*liveHost, likeHost ? *likeHost : std::string());
  return !own || ApplyOwnership(*tempHost, *own);
}

namespace {

// A complete new file written through `file` once `open` has opened it;
// on a failure `remove` deletes it again and the error state says why.
bool WriteComplete(Dos& dos, const std::function<bool(DosFile&)>& open, const std::function<void()>& remove,
                   std::span<const std::uint8_t> bytes) {
  DosFile file;
  bool ok = open(file) && file.WriteAt(0, bytes);
  int error = dos.ErrorNumber();
  if (file.IsOpen()) {
    file.Close();
    if (dos.DosError() && error == 0) error = dos.ErrorNumber();
    ok = ok && error == 0;
  }
  if (!ok) {
    remove();
    dos.SetError(error != 0 ? error : dos_error::kAccessDenied);
  }
  return ok;
}

}  // namespace

bool WriteWholeFile(Dos& dos, std::string_view name, std::span<const std::uint8_t> bytes) {
  return WriteComplete(
      dos, [&](DosFile& file) { return file.Open(dos, name, OpenMode::kCreate); },
      [&] {
        if (dos.FileExists(name) != 0) dos.KillFile(name);
      },
      bytes);
}

bool FileTransaction::WriteTemporary(std::string_view tempDos, std::span<const std::uint8_t> bytes) {
  const auto entry = resolved_ ? std::find_if(files_.begin(), files_.end(),
                                              [&](const Entry& e) { return e.tempDos == tempDos; })
                               : files_.end();
  if (entry == files_.end()) return WriteWholeFile(dos_, tempDos, bytes);
  const std::string& host = entry->temp;
  return WriteComplete(
      dos_, [&](DosFile& file) { return file.OpenHost(dos_, host, OpenMode::kCreate); },
      [&] { (void)Remove(host); }, bytes);
}

bool WriteWholeFile(Dos& dos, std::string_view name, std::string_view text) {
  return WriteWholeFile(dos, name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// ---- Recovery -----------------------------------------------------------------

namespace {

std::optional<std::string> RecordHost(Dos& dos, std::string_view mainDir) {
  const std::optional<std::string> host = HostOf(dos, PathIn(mainDir, kIntentRecordName));
  dos.ClearError();
  return host;
}

std::string JobTitle(const std::string& job) { return job.empty() ? std::string("job") : job; }

}  // namespace

std::optional<InterruptedJob> FindInterruptedJob(Dos& dos, std::string_view mainDir) {
  const std::optional<std::string> host = RecordHost(dos, mainDir);
  if (!host || !Exists(*host)) return std::nullopt;
  std::string text;
  InterruptedJob job;
  const std::optional<IntentRecord> record =
      ReadWhole(*host, text) ? ParseRecord(text) : std::nullopt;
  if (!record) {
    job.job = "unknown";
    return job;
  }
  job.job = record->job;
  job.committed = record->state == RecordState::kCommit;
  for (const Entry& e : record->files) job.files.push_back(e.live);
  return job;
}

bool JobRecordPresent(Dos& dos, std::string_view mainDir) {
  const std::optional<std::string> host = RecordHost(dos, mainDir);
  return host && (Exists(*host) || Exists(HostDirectoryOf(*host) + "/" + std::string(kRecordStaging)));
}

RecoveryReport RecoverInterruptedJob(Dos& dos, std::string_view mainDir) {
  RecoveryReport report;
  const std::optional<std::string> host = RecordHost(dos, mainDir);
  if (!host) return report;
  // A staging copy of a record is never acted on: the record it was to
  // become does not exist yet.
  (void)Remove(HostDirectoryOf(*host) + "/" + std::string(kRecordStaging));
  if (!Exists(*host)) return report;
  std::string text;
  const bool read = ReadWhole(*host, text);
  const std::optional<IntentRecord> record = read ? ParseRecord(text) : std::nullopt;
  if (!record && read && UnfinishedPrepare(text)) {
    // A job that had not begun to replace anything: its temporaries go
    // with the leftovers the start removes next.
    report.job = "job";
    if (RemoveRecord(*host)) {
      report.outcome = RecoveryOutcome::kUndone;
      report.message = "An interrupted job was undone: the files are as they were.";
    } else {
      report.outcome = RecoveryOutcome::kFailed;
      report.message = "An interrupted job could not be completed; it is tried again at the next start.";
    }
    return report;
  }
  if (!record) {
    report.outcome = RecoveryOutcome::kFailed;
    report.job = "unknown";
    report.message = "The job record " + std::string(kIntentRecordName) + " cannot be read; it was left alone.";
    return report;
  }
  report.job = record->job;
  bool ok = false;
  switch (record->state) {
    case RecordState::kCommit:
      ok = FinishRenames(record->files);
      report.outcome = RecoveryOutcome::kFinished;
      report.message = "An interrupted " + JobTitle(record->job) + " was finished: the new files are in place.";
      break;
    case RecordState::kPrepare:
      ok = DropTemporaries(record->files);
      report.outcome = RecoveryOutcome::kUndone;
      report.message = "An interrupted " + JobTitle(record->job) + " was undone: the files are as they were.";
      break;
    case RecordState::kUndo:
      ok = UndoRenames(record->files);
      report.outcome = RecoveryOutcome::kUndone;
      report.message = "An interrupted " + JobTitle(record->job) + " was undone: the files are as they were.";
      break;
  }
  ok = ok && RemoveRecord(*host);
  if (!ok) {
    report.outcome = RecoveryOutcome::kFailed;
    report.message = "An interrupted " + JobTitle(record->job) +
                     " could not be completed; it is tried again at the next start.";
  }
  return report;
}

}  // namespace lumora
