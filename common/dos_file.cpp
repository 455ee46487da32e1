/*
 * Wraps one POSIX file descriptor and reports failures as DOS errors through the Dos object given
 * at opening. Open and OpenHost both end in OpenPath, and WriteAt and Write both end in Put.
 * ReadAt and WriteAt take explicit offsets and leave position_ alone, while ReadLine and Write
 * advance it. ReadLine reads ahead into a buffer, which writes and size changes throw away.
 */
#include "common/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "common/file_faults.h"
#include "common/services.h"
#include "platform/dos_errors.h"
#include "platform/drives.h"
#include "platform/raw_io.h"

namespace lumora {
namespace {

constexpr std::size_t kLineChunk = 4096;
constexpr char kEndOfText = '\x1a';  // Ctrl-Z

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
      return O_RDWR | O_CREAT;
    case OpenMode::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::kCreate:
      return O_RDWR | O_CREAT | O_TRUNC;
  }
  // Reached just for a value outside the enum; read-only neither creates nor truncates a file.
  return O_RDONLY;
}

}  // namespace

// Closes the descriptor directly instead of calling Close, so destruction never touches dos_ or
// its error state.
DosFile::~DosFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The member defaults give fd_ the value -1 first, so the assignment finds no descriptor to close.
DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
    position_ = std::exchange(other.position_, 0);
    dos_ = other.dos_;
    readBuffer_ = std::move(other.readBuffer_);
    readPos_ = std::exchange(other.readPos_, 0);
    // A moved-from string has unspecified contents; clearing it matches the source's closed state
    // and its readPos_ of 0.
    other.readBuffer_.clear();
  }
  return *this;
}

// dos_ is null until the first open, so a file never opened reports failure through return values
// alone.
void DosFile::Fail(int error) const {
  if (dos_) dos_->SetError(error);
}

void DosFile::Clear() const {
  if (dos_) dos_->ClearError();
}

bool DosFile::Open(Dos& dos, std::string_view name, OpenMode mode) {
  Close();
  dos_ = &dos;
  Clear();
  const std::optional<std::string> host = dos.HostFileName(name);
  return host && OpenPath(*host, mode);
}

bool DosFile::OpenHost(Dos& dos, const std::string& hostPath, OpenMode mode) {
  Close();
  dos_ = &dos;
  Clear();
  return OpenPath(hostPath, mode);
}

bool DosFile::OpenPath(const std::string& hostPath, OpenMode mode) {
  // Shared: no lock is taken, other nodes keep the same files open.
  if ((OpenFlags(mode) & O_CREAT) != 0) NoteNameMade();
  // O_CLOEXEC keeps the descriptor from leaking into programs started by exec; the process umask
  // reduces the 0666 permissions.
  const int fd = ::open(hostPath.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail(DosErrorFromErrno(errno, hostPath));
    return false;
  }
  struct stat st {};
  // POSIX lets a directory be opened read-only, so the type has to be checked after the open
  // succeeds. Members are set below this test, so a refused file leaves the object closed.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(dos_error::kAccessDenied);
    return false;
  }
  fd_ = fd;
  mode_ = mode;
  position_ = 0;
  readBuffer_.clear();
  readPos_ = 0;
  return true;
}

void DosFile::Close() {
  if (fd_ < 0) return;
  Clear();
  // The descriptor is given up even when close reports an error, since a second close could hit a
  // number already reused for another file.
  if (::close(fd_) != 0) Fail(DosErrorFromErrno(errno));
  fd_ = -1;
  position_ = 0;
  readBuffer_.clear();
  readPos_ = 0;
}

std::int64_t DosFile::Size() const {
  Clear();
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    Fail(fd_ < 0 ? dos_error::kInvalidHandle : DosErrorFromErrno(errno));
    // -1 keeps a failure distinct from an empty file, whose size is 0.
    return -1;
  }
  return st.st_size;
}

// A count below area.size() can mean the end of the file or a read error; only the error sets the
// DOS error state. Bytes read before an error are still counted.
std::size_t DosFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> area) {
  Clear();
  if (fd_ < 0 || offset < 0) {
    Fail(fd_ < 0 ? dos_error::kInvalidHandle : dos_error::kInvalidParameter);
    return 0;
  }
  const Transfer t = ReadFullyAt(fd_, offset, area.data(), area.size());
  if (t.error != 0) Fail(DosErrorFromErrno(t.error));
  return t.done;
}

void DosFile::StartWriteBack(std::int64_t offset, std::int64_t length) {
#ifdef __linux__
  // A length of 0 must be kept out, because sync_file_range takes it to mean everything up to the
  // end of the file. The call's result is ignored and the error state is left alone.
  if (fd_ >= 0 && offset >= 0 && length > 0) {
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
  }
#else
  (void)offset;
  (void)length;
#endif
}

bool DosFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  return Put(offset, bytes.data(), bytes.size(), done);
}

// A missing offset passes the range check as 0 and selects WriteFully, which writes without an
// offset and relies on O_APPEND to reach the end.
bool DosFile::Put(std::optional<std::int64_t> offset, const void* data, std::size_t size, std::size_t& done) {
  Clear();
  done = 0;
  if (fd_ < 0 || offset.value_or(0) < 0) {
    Fail(fd_ < 0 ? dos_error::kInvalidHandle : dos_error::kInvalidParameter);
    return false;
  }
  // The read-ahead may hold bytes this write replaces. Dropping it loses nothing, since position_
  // counts consumed bytes only and ReadLine fetches again from there.
  readBuffer_.clear();
  readPos_ = 0;
  if (!CheckFileFault(FileOperation::kWrite)) {
    Fail(DosErrorFromErrno(errno));
    return false;
  }
  const Transfer t = offset ? WriteFullyAt(fd_, *offset, data, size) : WriteFully(fd_, data, size);
  done = t.done;
  if (t.error != 0) {
    Fail(DosErrorFromErrno(t.error));
    return false;
  }
  return true;
}

bool DosFile::SetSize(std::int64_t size) {
  Clear();
  if (fd_ < 0 || size < 0) {
    Fail(fd_ < 0 ? dos_error::kInvalidHandle : dos_error::kInvalidParameter);
    return false;
  }
  readBuffer_.clear();
  readPos_ = 0;
  // The short circuit skips ftruncate when the fault check fails, so errno belongs to whichever
  // step failed. Growing the file fills the new part with zeros; position_ does not move.
  if (!CheckFileFault(FileOperation::kWrite) || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    Fail(DosErrorFromErrno(errno));
    return false;
  }
  return true;
}

// Between calls the byte at readPos_ in the buffer is the file's byte at position_, so both must
// advance together. For "ab", CR, LF, "cd", Ctrl-Z the calls give "ab", then "cd", then false.
bool DosFile::ReadLine(std::string& line) {
  Clear();
  line.clear();
  if (fd_ < 0) {
    Fail(dos_error::kInvalidHandle);
    return false;
  }
  std::size_t scanned = readPos_;
  for (;;) {
    const std::size_t end = readBuffer_.find_first_of(std::string_view("\n\x1a", 2), scanned);
    if (end != std::string::npos) {
      const bool textEnds = readBuffer_[end] == kEndOfText;
      // With nothing before the Ctrl-Z there is no line left. Text in front of it is returned as a
      // line first, and the following call stops here.
      if (textEnds && end == readPos_) return false;
      line.assign(readBuffer_, readPos_, end - readPos_);
      // A Ctrl-Z stays unread, so the next call ends there too.
      const std::size_t consumed = end - readPos_ + (textEnds ? 0 : 1);
      readPos_ += consumed;
      position_ += static_cast<std::int64_t>(consumed);
      if (!textEnds && !line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Remembers how far the search got, so a long line is not scanned again from its start. With
    // 4096 bytes buffered and readPos_ at 4000, 96 bytes remain, scanned becomes 96, and the next
    // chunk is read from position_ + 96.
    scanned = readBuffer_.size();
    // Drop what is consumed before reading on, so the buffer stays small.
    readBuffer_.erase(0, readPos_);
    scanned -= readPos_;
    readPos_ = 0;
    const std::size_t have = readBuffer_.size();
    readBuffer_.resize(have + kLineChunk);
    const Transfer t = ReadFullyAt(fd_, position_ + static_cast<std::int64_t>(have), readBuffer_.data() + have, kLineChunk);
    readBuffer_.resize(have + t.done);
    // Zero bytes means the end of the file or an error. Text already buffered is returned as a
    // line in either case, with the error recorded.
    if (t.done == 0) {
      if (t.error != 0) Fail(DosErrorFromErrno(t.error));
      // The last line may lack its line end.
      if (readBuffer_.empty()) return false;
      line = readBuffer_;
      position_ += static_cast<std::int64_t>(readBuffer_.size());
      readBuffer_.clear();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }
}

bool DosFile::Write(std::string_view bytes) {
  // In append mode every write goes to the end whatever the position.
  std::size_t done = 0;
  const bool ok = Put(mode_ == OpenMode::kAppend ? std::nullopt : std::optional(position_), bytes.data(),
                      bytes.size(), done);
  // Advances by what was really written, even after a failure, so a further Write continues behind
  // the bytes that reached the file.
  position_ += static_cast<std::int64_t>(done);
  return ok;
}

std::string ReadProblem(Dos& dos, std::string_view name) {
  const std::optional<std::string> host = dos.HostFileName(name);
  dos.ClearError();
  if (!host) return "is missing (its path cannot be found)";
  struct stat link {};
  // lstat looks at the link itself, so a dangling link gets past this test and is named as such by
  // the stat below instead of being called missing.
  if (::lstat(host->c_str(), &link) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return "cannot be read: " + std::string(std::strerror(errno));
    const std::size_t slash = host->rfind('/');
    struct stat dir {};
    // Without a slash the name lies in the current directory, which is taken to exist. A slash at
    // index 0 means the parent is the root, where substr would give an empty path.
    const bool dirThere = slash == std::string::npos ||
                          (::stat(slash == 0 ? "/" : host->substr(0, slash).c_str(), &dir) == 0 && S_ISDIR(dir.st_mode));
    return dirThere ? "is missing" : "is missing (its directory does not exist)";
  }
  struct stat st {};
  if (::stat(host->c_str(), &st) != 0) {
    if (S_ISLNK(link.st_mode) && errno == ENOENT) return "cannot be read: it is a link to a file that does not exist";
    return "cannot be read: " + std::string(std::strerror(errno));
  }
  if (S_ISDIR(st.st_mode)) return "cannot be read: it is a directory";
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. The trial open
  // reports permission problems that stat does not show.
  const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "cannot be read: " + std::string(std::strerror(errno));
  ::close(fd);
  return {};
}

bool HoldsExactly(DosFile& file, std::span<const std::uint8_t> want) {
  // Small pieces first, so that a file that differs early is read little.
  constexpr std::size_t kFirstPiece = 1 << 16, kLargestPiece = 1 << 20;
  // A closed file gives -1 and so never matches. An empty want matches an empty file without
  // entering the loop.
  if (file.Size() != static_cast<std::int64_t>(want.size())) return false;
  std::vector<std::uint8_t> piece(std::min<std::size_t>(want.size(), kLargestPiece));
  std::size_t length = kFirstPiece;
  // Pieces double from 64 KiB to 1 MiB. For 300000 bytes they are 65536, 131072 and the remaining
  // 103392; at then steps past the end and the loop stops.
  for (std::size_t at = 0; at < want.size(); at += length, length = std::min(2 * length, kLargestPiece)) {
    const std::size_t n = std::min({length, piece.size(), want.size() - at});
    // A short read counts as a difference, which also covers a file that shrinks after the size
    // check.
    if (file.ReadAt(static_cast<std::int64_t>(at), std::span(piece.data(), n)) != n) return false;
    if (std::memcmp(piece.data(), want.data() + at, n) != 0) return false;
  }
  return true;
}

}  // namespace lumora
