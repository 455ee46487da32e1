#include "maint/user_file_rewrite.h"

#include <algorithm>
#include <utility>

#include "common/board.h"
#include "common/dos_file.h"
#include "common/mapped_file.h"
#include "common/record_layout.h"
#include "common/services.h"
#include "platform/dos_errors.h"

namespace lumora {
namespace {

// Users per read and write: about a megabyte of USERS at a time.
constexpr std::int64_t kBlockUsers = 2048;

// `count` records of `length` bytes from record `first` of a mapped file:
// where they lie, or, where the file ends before them, a copy in `padded`
// with zero bytes for what the file does not hold.
std::span<const std::uint8_t> RecordsPadded(const MappedFile& file, std::int64_t first, std::size_t count,
                                            std::size_t length, std::vector<std::uint8_t>& padded) {
  const std::span<const std::uint8_t> bytes = file.Bytes();
  const std::size_t offset = static_cast<std::size_t>(first) * length;
  const std::size_t size = count * length;
  if (offset + size <= bytes.size()) return bytes.subspan(offset, size);
  padded.assign(size, 0);
  if (offset < bytes.size()) std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(), padded.begin());
  return padded;
}

}  // namespace

std::string DirectoryOf(std::string_view dosName) {
  const std::size_t slash = dosName.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    // "C:\USERS": the root keeps its separator so it still names the root.
    if (slash == 0 || (slash == 2 && dosName[1] == ':')) return std::string(dosName.substr(0, slash + 1));
    return std::string(dosName.substr(0, slash));
  }
  if (dosName.size() >= 2 && dosName[1] == ':') return std::string(dosName.substr(0, 2));
  return {};
}

void DeleteIfPresent(Dos& dos, std::string_view name) {
  if (dos.FileExists(name) != 0) dos.KillFile(name);
  dos.ClearError();
}

std::optional<int> ReadConferenceCount(Dos& dos, std::string_view confFile, int current) {
  const ConferenceFileContents file = ReadConferenceFile(dos, confFile, /*withRecords=*/false);
  if (!file.found) return std::nullopt;
  if (file.size <= static_cast<std::int64_t>(kConferenceHeaderLength)) return current;
  const int recordLength = file.HeaderRecordLength();
  // A header of 0 would divide by zero; the count from start-up stays.
  if (recordLength == 0) return current;
  return static_cast<int>(file.size / recordLength);
}

UserFileRewriter::UserFileRewriter(Dos& dos, UserFileSet files, ReplaceStep replace)
    : dos_(dos), files_(std::move(files)), replace_(std::move(replace)) {
  if (!replace_) replace_ = RenameOver;
}

UserFileRewriter::~UserFileRewriter() { CloseAll(); }

std::vector<const ParallelFile*> UserFileRewriter::Files() const {
  // USERS comes last: until it is replaced, the old USERS still matches
  // the old files it is replaced together with.
  std::vector<const ParallelFile*> files;
  if (files_.extended) files.push_back(&*files_.extended);
  files.push_back(&files_.coSysop);
  files.push_back(&files_.users);
  return files;
}

bool UserFileRewriter::Fail(RewriteStage stage, const std::string& file) {
  failed_ = stage;
  failedFile_ = file;
  failedError_ = dos_.ErrorNumber() != 0 ? dos_.ErrorNumber() : dos_error::kAccessDenied;
  return false;
}

void UserFileRewriter::CloseAll() {
  for (DosFile* f : {&users_, &coSysop_, &extended_, &usersTemp_, &coSysopTemp_, &extendedTemp_}) f->Close();
}

bool UserFileRewriter::Open() {
  CloseAll();
  failed_ = RewriteStage::kNone;
  failedFile_.clear();
  failedError_ = 0;
  swapFailure_.clear();
  readProblem_.clear();
  written_ = 0;
  dos_.ClearError();
  // A source that is there but cannot be read is named with the reason.
  const auto unreadable = [this](const std::string& name) {
    Fail(RewriteStage::kOpen, name);
    readProblem_ = ReadProblem(dos_, name);
    dos_.SetError(failedError_);
    return false;
  };
  if (!users_.Open(dos_, files_.users.live, OpenMode::kRead)) return unreadable(files_.users.live);
  userCount_ = std::max<std::int64_t>(0, users_.Size()) / static_cast<std::int64_t>(kUserRecordLength);
  if (!coSysop_.Open(dos_, files_.coSysop.live, OpenMode::kReadWrite)) return unreadable(files_.coSysop.live);
  if (files_.extended && !extended_.Open(dos_, files_.extended->live, OpenMode::kRead)) {
    return unreadable(files_.extended->live);
  }
  // Created empty, so a longer temporary left by an interrupted run leaves
  // nothing behind.
  if (!usersTemp_.Open(dos_, files_.users.temp, OpenMode::kCreate)) return Fail(RewriteStage::kOpen, files_.users.temp);
  if (!coSysopTemp_.Open(dos_, files_.coSysop.temp, OpenMode::kCreate)) {
    return Fail(RewriteStage::kOpen, files_.coSysop.temp);
  }
  if (files_.extended && !extendedTemp_.Open(dos_, files_.extended->temp, OpenMode::kCreate)) {
    return Fail(RewriteStage::kOpen, files_.extended->temp);
  }
  // The new USERS holds the passwords: no wider than the old one while it
  // is written.
  for (const ParallelFile* f : Files()) (void)MatchOwnership(dos_, f->temp, f->live, files_.users.live);
  dos_.ClearError();
  return true;
}

bool UserFileRewriter::Copy(const RecordFilter& keep, const RecordObserver& observe, const BlockObserver& blockDone) {
  const std::size_t coLength = files_.coSysop.recordLength;
  const std::size_t extLength = files_.extended ? files_.extended->recordLength : 0;
  // The sources are read where they lie, mapped, rather than copied into
  // buffers first; the pages of each block are let go once it is written.
  MappedFile usersMap, coMap, extMap;
  if (!usersMap.Open(dos_, files_.users.live)) return Fail(RewriteStage::kCopy, files_.users.live);
  if (!coMap.Open(dos_, files_.coSysop.live)) return Fail(RewriteStage::kCopy, files_.coSysop.live);
  if (files_.extended && !extMap.Open(dos_, files_.extended->live)) {
    return Fail(RewriteStage::kCopy, files_.extended->live);
  }
  if (usersMap.Bytes().size() < static_cast<std::size_t>(userCount_) * kUserRecordLength) {
    return Fail(RewriteStage::kCopy, files_.users.live);
  }
  const auto perBlock = static_cast<std::size_t>(kBlockUsers);
  // Where a co-sysop or extended file ends before USERS: zero bytes.
  std::vector<std::uint8_t> coPadded, extPadded;
  std::vector<std::uint8_t> usersOut, coOut, extOut;
  usersOut.reserve(perBlock * kUserRecordLength);
  coOut.reserve(perBlock * coLength);
  extOut.reserve(perBlock * extLength);
  std::int64_t usersAt = 0, coAt = 0, extAt = 0;  // write offsets in the temporaries
  written_ = 0;

  for (std::int64_t start = 0; start < userCount_; start += kBlockUsers) {
    const auto count = static_cast<std::size_t>(std::min(kBlockUsers, userCount_ - start));
    const std::span<const std::uint8_t> usersIn =
        usersMap.Bytes().subspan(static_cast<std::size_t>(start) * kUserRecordLength, count * kUserRecordLength);
    const std::span<const std::uint8_t> coIn = RecordsPadded(coMap, start, count, coLength, coPadded);
    const std::span<const std::uint8_t> extIn = RecordsPadded(extMap, start, count, extLength, extPadded);
    usersOut.clear();
    coOut.clear();
    extOut.clear();
    const std::int64_t firstKept = written_ + 1;
    std::size_t lastLeftOut = count;
    // Runs of kept records, each appended to the three blocks in one piece.
    const auto append = [&](std::size_t from, std::size_t to) {
      if (from == to) return;
      const auto piece = [](std::vector<std::uint8_t>& out, std::span<const std::uint8_t> in, std::size_t length,
                            std::size_t a, std::size_t b) {
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(a * length),
                   in.begin() + static_cast<std::ptrdiff_t>(b * length));
      };
      piece(usersOut, usersIn, kUserRecordLength, from, to);
      piece(coOut, coIn, coLength, from, to);
      piece(extOut, extIn, extLength, from, to);
    };
    std::size_t run = 0;
    for (std::size_t r = 0; r < count; ++r) {
      const UserRecord record(std::span<const std::uint8_t, kUserRecordLength>(
          usersIn.data() + r * kUserRecordLength, kUserRecordLength));
      const bool kept = keep(record);
      if (kept) {
        ++written_;
      } else {
        append(run, r);
        run = r + 1;
        lastLeftOut = r;
      }
      if (observe) observe(record, kept, written_);
    }
    append(run, count);
    if (!usersTemp_.WriteAt(usersAt, usersOut)) return Fail(RewriteStage::kCopy, files_.users.temp);
    if (!coSysopTemp_.WriteAt(coAt, coOut)) return Fail(RewriteStage::kCopy, files_.coSysop.temp);
    if (files_.extended && !extendedTemp_.WriteAt(extAt, extOut)) {
      return Fail(RewriteStage::kCopy, files_.extended->temp);
    }
    // The disk starts on each block while the next ones are read, so the
    // flush before the swap has little left to wait for.
    usersTemp_.StartWriteBack(usersAt, static_cast<std::int64_t>(usersOut.size()));
    coSysopTemp_.StartWriteBack(coAt, static_cast<std::int64_t>(coOut.size()));
    if (files_.extended) extendedTemp_.StartWriteBack(extAt, static_cast<std::int64_t>(extOut.size()));
    usersAt += static_cast<std::int64_t>(usersOut.size());
    coAt += static_cast<std::int64_t>(coOut.size());
    extAt += static_cast<std::int64_t>(extOut.size());
    if (blockDone) {
      CopiedBlock done;
      done.read = start + static_cast<std::int64_t>(count);
      done.written = written_;
      done.keptUsers = usersOut;
      done.firstKept = firstKept;
      if (lastLeftOut < count) done.lastLeftOut = usersIn.subspan(lastLeftOut * kUserRecordLength, kUserRecordLength);
      blockDone(done);
    }
    usersMap.Release(static_cast<std::size_t>(start) * kUserRecordLength, count * kUserRecordLength);
    coMap.Release(static_cast<std::size_t>(start) * coLength, count * coLength);
    extMap.Release(static_cast<std::size_t>(start) * extLength, count * extLength);
  }
  CloseAll();
  return true;
}

void UserFileRewriter::AddTo(FileTransaction& transaction) const {
  for (const ParallelFile* f : Files()) {
    // A first co-sysop or extended file takes the owner and mode of USERS.
    FileReplacement replacement{f->temp, f->live, {}, {}, files_.users.live};
    (f->keepBackup ? replacement.backup : replacement.undo) = f->backup;
    transaction.Add(std::move(replacement));
  }
}

bool UserFileRewriter::Swap() {
  FileTransaction transaction(dos_, files_.journalDir, "user file rewrite");
  AddTo(transaction);
  return Swap(transaction);
}

bool UserFileRewriter::Swap(FileTransaction& transaction) {
  CloseAll();
  transaction.SetRenameStep(replace_);
  if (transaction.Commit()) return true;
  const int error = dos_.ErrorNumber();
  swapFailure_ = transaction.FailureText();
  switch (transaction.FailedStage()) {
    case TransactionStage::kFlush:
      Fail(RewriteStage::kCopy, transaction.FailedFile());
      break;
    case TransactionStage::kRecord:
      Fail(RewriteStage::kRecord, transaction.FailedFile());
      break;
    case TransactionStage::kRename:
      Fail(RewriteStage::kSwap, transaction.FailedFile());
      break;
    case TransactionStage::kUndo:
      Fail(RewriteStage::kUndo, transaction.FailedFile());
      break;
    case TransactionStage::kFinish:
      Fail(RewriteStage::kFinish, transaction.FailedFile());
      break;
    default:
      Fail(RewriteStage::kBackup, transaction.FailedFile());
      break;
  }
  dos_.SetError(error);
  return false;
}

void UserFileRewriter::Abandon() {
  CloseAll();
  for (const ParallelFile* f : Files()) DeleteIfPresent(dos_, f->temp);
}

}  // namespace lumora
