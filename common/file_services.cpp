// File and directory services over the drive mappings. Every service works
// on host paths found through Drives; errno values become DOS error numbers.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "common/file_faults.h"
#include "common/services.h"
#include "platform/dos_errors.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/raw_io.h"

namespace lumora {
namespace {

// Names over this length are refused by CheckName, not cut, unlike the directory names below.
constexpr std::size_t kNameLimit = 78;
constexpr std::size_t kShortNameLimit = 64;     // CopyFile, RenameFile's new name
constexpr std::size_t kDirectoryNameLimit = 79;  // DirExists and MakeDir cut here
// CopyFile refuses a shorter buffer before it looks at either file: 65 bytes are accepted, 64 are
// not.
constexpr std::size_t kMinCopyBuffer = 65;

bool HasWildcards(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

// "C:" alone: a drive without a directory, which no directory service
// accepts as a directory name.
bool IsBareDrive(std::string_view name) { return name.size() == 2 && name[1] == ':'; }

// Only an unmapped drive has its own number; any other fault, kNone included, comes out as "path
// not found".
int FaultError(PathFault fault) {
  return fault == PathFault::kUnmappedDrive ? dos_error::kInvalidDrive
                                            : dos_error::kPathNotFound;
}

// Position after the last separator or drive colon: the start of the last
// component.
std::size_t LastComponentStart(std::string_view name) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A colon counts only in second place, where a drive letter precedes it: "C:\BBS\*.MSG" gives
    // 7, "C:*.MSG" gives 2 and "USERS" gives 0.
    if (name[i] == '\\' || name[i] == '/' || (i == 1 && name[i] == ':')) start = i + 1;
  }
  return start;
}

// Folds ASCII letters only, whatever the locale; other bytes pass through unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Glob matching of one part (name or extension) of a DOS name. Worked out
// from the ends backwards over a table of (pattern position, text position),
// so that a pattern with many stars against a long host name takes
// pattern x text steps rather than exponentially many.
bool MatchPart(std::string_view pattern, std::string_view text) {
  const std::size_t m = pattern.size();
  const std::size_t n = text.size();
  // matches[j] for the pattern from i on against the text from j on; `next`
  // holds the same for the pattern from i + 1 on.
  std::vector<char> next(n + 1, 0), matches(n + 1, 0);
  // This row stands for the pattern's end. From here each pass puts one more pattern character in
  // front, so after the last pass next[0] answers for the whole pattern against the whole text.
  next[n] = 1;  // the empty pattern matches the empty text only
  for (std::size_t i = m; i-- > 0;) {
    const char p = pattern[i];
    // The text is walked backwards because a star reads matches[j + 1] from the row being filled.
    // Each pass overwrites all n + 1 cells, so what the swap leaves in them does no harm.
    for (std::size_t j = n + 1; j-- > 0;) {
      const bool more = j < n;
      if (p == '*') {
        // A star either stands for nothing (next[j]) or swallows one more character and stays in
        // force (matches[j + 1]). For "A*" against "ab" the star's row is 1 1 1; the "A" then
        // matches at 0 because next[1] is set.
        matches[j] = next[j] || (more && matches[j + 1]);
      } else if (p == '?') {
        // A "?" past the end of the text matches nothing, as in DOS "NAME.??".
        matches[j] = more ? next[j + 1] : next[j];
      } else {
        matches[j] = more && Upper(p) == Upper(text[j]) && next[j + 1];
      }
    }
    std::swap(next, matches);
  }
  return next[0] != 0;
}

void SplitExtension(std::string_view name, std::string_view* base, std::string_view* ext) {
  // The last dot splits, so "A.B.C" gives "A.B" and "C". A name without a dot has an empty
  // extension, the same as one ending in a dot.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    *base = name;
    *ext = {};
  } else {
    *base = name.substr(0, dot);
    *ext = name.substr(dot + 1);
  }
}

// stat follows links, so a link to a regular file counts as one; st is filled for the caller when
// stat succeeds.
bool IsRegularFile(const std::string& host, struct stat* st) {
  return ::stat(host.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

// Callers test host first; error explains an empty host and stays 0 when a file was found.
struct FoundFile {
  std::string host;  // empty when nothing matched
  int error = 0;     // kFileNotFound when nothing matched, else what failed
};

// The first regular file matching a name whose last component may hold
// wildcards (first in byte order of the host names, so the answer is
// stable).
FoundFile FindFirstFile(const Drives& drives, std::string_view name) {
  // A plain name is translated and looked up directly. With wildcards, the name is cut at its last
  // component, the directory is read, and the entries that fit are tried in order.
  FoundFile result;
  const std::size_t split = LastComponentStart(name);
  const std::string_view dirName = name.substr(0, split);
  const std::string_view pattern = name.substr(split);
  PathFault fault = PathFault::kNone;
  if (!HasWildcards(pattern)) {
    const std::optional<std::string> host = drives.ToHost(name, &fault);
    if (!host) {
      result.error = FaultError(fault);
      return result;
    }
    struct stat st {};
    if (::stat(host->c_str(), &st) != 0) {
      result.error = DosErrorFromErrno(errno, *host);
    } else if (S_ISREG(st.st_mode)) {
      result.host = *host;
    } else {
      result.error = dos_error::kFileNotFound;  // a directory is no file
    }
    return result;
  }
  // Wildcards are expanded in the last component only; "C:\B*\X.TXT" reaches this branch only if
  // the last part has one too, as in "C:\B*\*.TXT".
  if (HasWildcards(dirName)) {
    result.error = dos_error::kPathNotFound;
    return result;
  }
  const std::optional<std::string> dir = drives.ToHost(dirName, &fault);
  if (!dir) {
    result.error = FaultError(fault);
    return result;
  }
  DIR* stream = ::opendir(dir->c_str());
  if (stream == nullptr) {
    // A missing directory must not come out as "file not found", which FileExists treats as a
    // plain no without setting an error.
    result.error = errno == ENOENT ? dos_error::kPathNotFound : DosErrorFromErrno(errno);
    return result;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string hostName = entry->d_name;
    if (hostName == "." || hostName == "..") continue;
    // The match is made on the DOS spelling, but the host's own name is kept, since that is what
    // stat and open need.
    if (DosNameMatches(pattern, DosSpelling(hostName))) names.push_back(hostName);
  }
  ::closedir(stream);
  // readdir gives no fixed order, so the names are sorted before one is picked. The file type is
  // checked afterwards, in that order, which lets the search end at the first regular file.
  std::sort(names.begin(), names.end());
  for (const std::string& hostName : names) {
    // The root already ends in a slash; joining it like the others would give "//NAME".
    const std::string host = *dir == "/" ? "/" + hostName : *dir + "/" + hostName;
    struct stat st {};
    if (IsRegularFile(host, &st)) {
      result.host = host;
      return result;
    }
  }
  result.error = dos_error::kFileNotFound;
  return result;
}

// Writes everything after the fault seam has let the write through.
Transfer WriteChecked(int fd, const std::uint8_t* data, std::size_t size) {
  // A refused write leaves EIO in errno, which travels in the Transfer just like a real write
  // error, with 0 bytes done.
  if (!CheckFileFault(FileOperation::kWrite)) return Transfer{0, errno};
  return WriteFully(fd, data, size);
}

std::int32_t ClampSize(off_t size) {
  // DOS programs get sizes as signed 32-bit numbers, so a file of 3,000,000,000 bytes is reported
  // as 2,147,483,647 rather than as a negative size.
  return size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size);
}

}  // namespace

// Base and extension are matched apart, so no star reaches across the dot. "*.*" matches "README",
// whose extension is empty, while "*" alone does not match "README.TXT".
bool DosNameMatches(std::string_view pattern, std::string_view name) {
  std::string_view patternBase, patternExt, nameBase, nameExt;
  SplitExtension(pattern, &patternBase, &patternExt);
  SplitExtension(name, &nameBase, &nameExt);
  return MatchPart(patternBase, nameBase) && MatchPart(patternExt, nameExt);
}

// Sets the error itself, so a caller that gets false can simply return.
bool Dos::CheckName(std::string_view name, std::size_t maxLength) {
  if (name.empty() || name.size() > maxLength) {
    SetError(dos_error::kPathNotFound);
    return false;
  }
  return true;
}

// Turns a name for exactly one file into a host path. On nullopt the error is already set; it is
// not cleared here on success, so the services call ClearError first.
std::optional<std::string> Dos::HostFileName(std::string_view name, std::size_t maxLength) {
  if (!CheckName(name, maxLength)) return std::nullopt;
  if (HasWildcards(name)) {
    SetError(dos_error::kPathNotFound);
    return std::nullopt;
  }
  PathFault fault = PathFault::kNone;
  std::optional<std::string> host = drives_.ToHost(name, &fault);
  if (!host) SetError(FaultError(fault));
  return host;
}

// Answers in the DOS manner, -1 for yes and 0 for no. A 0 with an error set means the question
// could not be answered, for instance because the directory is missing.
int Dos::FileExists(std::string_view name) {
  ClearError();
  if (!CheckName(name, kNameLimit)) return 0;
  const FoundFile found = FindFirstFile(drives_, name);
  if (!found.host.empty()) return -1;
  // "Not found" is an answer, not a failure.
  if (found.error != dos_error::kFileNotFound) SetError(found.error);
  return 0;
}

std::int32_t Dos::FileSize(std::string_view name) {
  ClearError();
  if (!CheckName(name, kNameLimit)) return -1;
  const FoundFile found = FindFirstFile(drives_, name);
  struct stat st {};
  if (found.host.empty() || ::stat(found.host.c_str(), &st) != 0) {
    // The file can vanish between the search and this stat; found.error is then still 0 and "file
    // not found" is reported.
    SetError(found.error != 0 ? found.error : dos_error::kFileNotFound);
    return -1;
  }
  return ClampSize(st.st_size);
}

// Reads recordLength x count bytes from the start of the file into area. If the file is shorter,
// the area holds what there was and the error is "end of file": 3 records of 128 need 384 bytes,
// and a file of 300 fills the first 300.
void Dos::ReadRecords(std::string_view name, std::span<std::uint8_t> area,
                      std::int32_t recordLength, std::int32_t count) {
  ClearError();
  const std::optional<std::string> host = HostFileName(name);
  if (!host) return;
  const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(DosErrorFromErrno(errno, *host));
    return;
  }
  struct stat st {};
  // Multiplied in 64 bits, since 100,000 records of 100,000 bytes would overflow 32 bits and could
  // slip past the size check.
  const std::int64_t total = std::int64_t{recordLength} * count;
  // Opening a directory for reading succeeds on the host, so it has to be caught here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    SetError(dos_error::kAccessDenied);
  } else if (recordLength <= 0 || count <= 0 || static_cast<std::uint64_t>(total) > area.size()) {
    SetError(dos_error::kInvalidParameter);
  } else {
    const Transfer t = ReadFully(fd, area.data(), static_cast<std::size_t>(total));
    if (t.error != 0) {
      SetError(DosErrorFromErrno(t.error));
    } else if (t.done < static_cast<std::size_t>(total)) {
      SetError(dos_error::kEndOfFile);
    }
  }
  ::close(fd);
}

// Creates the file or empties an existing one before the lengths are checked, so a call with a bad
// count still discards the old contents.
void Dos::WriteRecords(std::string_view name, std::span<const std::uint8_t> area,
                       std::int32_t recordLength, std::int32_t count) {
  ClearError();
  const std::optional<std::string> host = HostFileName(name);
  if (!host) return;
  NoteNameMade();
  const int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetError(DosErrorFromErrno(errno, *host));
    return;
  }
  const std::int64_t total = std::int64_t{recordLength} * count;
  if (recordLength <= 0 || count <= 0 || static_cast<std::uint64_t>(total) > area.size()) {
    // The file stays as created: empty.
    SetError(dos_error::kInvalidParameter);
  } else {
    const Transfer t = WriteChecked(fd, area.data(), static_cast<std::size_t>(total));
    if (t.error != 0) SetError(DosErrorFromErrno(t.error));
  }
  // Some file systems report a failed write only at close. An error already set is kept, being the
  // earlier cause.
  if (::close(fd) != 0 && !DosError()) SetError(DosErrorFromErrno(errno));
}

void Dos::KillFile(std::string_view name) {
  ClearError();
  const std::optional<std::string> host = HostFileName(name);
  // When the fault seam refuses, unlink is not called and errno holds EIO, so both failures share
  // one path.
  if (host && (!CheckFileFault(FileOperation::kDelete) || ::unlink(host->c_str()) != 0)) SetError(DosErrorFromErrno(errno, *host));
}

void Dos::RenameFile(std::string_view oldName, std::string_view newName) {
  ClearError();
  const std::optional<std::string> from = HostFileName(oldName);
  if (!from) return;
  const std::optional<std::string> to = HostFileName(newName, kShortNameLimit);
  if (!to) return;
  // Full paths are compared because either name may lack a drive. The first character is the drive
  // letter, so "C:\A" to "D:\A" is refused even if both drives lie on one host disk.
  if (drives_.FullDosPath(oldName).front() != drives_.FullDosPath(newName).front()) {
    SetError(dos_error::kNotSameDevice);
    return;
  }
  if (!CheckFileFault(FileOperation::kRename)) {
    SetError(DosErrorFromErrno(errno, *from));
    return;
  }
  // The name renamed may be a directory a job has remembered.
  drives_.ForgetDirectories();
  NoteNameMade();
  // DOS never replaces an existing file by renaming onto it.
  int rc = ::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE);
  // EINVAL means the file system does not know RENAME_NOREPLACE, ENOSYS that the kernel lacks the
  // call. The test is then made by hand; lstat counts a dangling link as a taken name, and rc
  // stays nonzero so that EEXIST is reported below.
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    struct stat st {};
    if (::lstat(to->c_str(), &st) == 0) {
      errno = EEXIST;
    } else {
      rc = ::rename(from->c_str(), to->c_str());
    }
  }
  if (rc != 0) {
    // Saved because the lstat below may overwrite errno.
    const int err = errno;
    // A missing target directory is "path not found" even when the source
    // exists; a missing source is reported against the source.
    struct stat st {};
    SetError(err == ENOENT && ::lstat(from->c_str(), &st) == 0 ? DosErrorFromErrno(err, *to)
                                                               : DosErrorFromErrno(err, *from));
  }
}

// The result tells how far the copy got: 0 for a buffer too small, 1 for a source that cannot be
// used, 2 once the target's turn has come. Success is also 2, so the caller must look at the error
// state to tell it from a failed copy. The buffer's contents are overwritten.
int Dos::CopyFile(std::string_view source, std::string_view target, std::string& buffer) {
  ClearError();
  DiscardKeys();
  if (buffer.size() < kMinCopyBuffer) {
    SetError(dos_error::kInvalidParameter);
    return 0;
  }
  const std::optional<std::string> from = HostFileName(source, kShortNameLimit);
  if (!from) return 1;
  const int in = ::open(from->c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetError(DosErrorFromErrno(errno, *from));
    return 1;
  }
  struct stat sourceStat {};
  // Checked on the open descriptor, so the type and the times used later belong to the very file
  // being read.
  if (::fstat(in, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) {
    SetError(dos_error::kAccessDenied);
    ::close(in);
    return 1;
  }
  const std::optional<std::string> to = HostFileName(target, kShortNameLimit);
  if (!to) {
    ::close(in);
    return 2;
  }
  // Creating the target truncates it: copying a file onto itself would
  // destroy it, so that is refused.
  struct stat targetStat {};
  // Device and inode together identify a file, so this also catches a second hard link, a symbolic
  // link or another drive mapping leading to the source.
  if (::stat(to->c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
      targetStat.st_ino == sourceStat.st_ino) {
    SetError(dos_error::kAccessDenied);
    ::close(in);
    return 2;
  }
  NoteNameMade();
  const int out = ::open(to->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    SetError(DosErrorFromErrno(errno, *to));
    ::close(in);
    return 2;
  }
  auto* piece = reinterpret_cast<std::uint8_t*>(buffer.data());
  int failure = 0;
  for (;;) {
    // Each round fills the buffer as far as the file goes: 250 bytes through a 100-byte buffer
    // take rounds of 100, 100 and 50, and a read of 0 ends the loop. An empty source ends at once
    // and leaves an empty target.
    const Transfer got = ReadFully(in, piece, buffer.size());
    if (got.error != 0) {
      failure = DosErrorFromErrno(got.error);
      break;
    }
    if (got.done == 0) break;
    const Transfer put = WriteChecked(out, piece, got.done);
    if (put.error != 0) {
      failure = DosErrorFromErrno(put.error);
      break;
    }
  }
  if (failure != 0) {
    // An incomplete copy is not left behind looking like a good one.
    ::close(out);
    ::unlink(to->c_str());
    ::close(in);
    SetError(failure);
    return 2;
  }
  // Set after the last write, which would otherwise stamp the current time over them. A failure
  // here is reported but the copy stays.
  const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
  if (::futimens(out, times) != 0) SetError(DosErrorFromErrno(errno));
  if (::close(out) != 0 && !DosError()) SetError(DosErrorFromErrno(errno));
  ::close(in);
  return 2;
}

// The length goes in and the length the file really has comes out. The file must exist, as it is
// opened without being created.
void Dos::SetFileSize(std::string_view name, std::int32_t& size) {
  ClearError();
  const std::optional<std::string> host = HostFileName(name);
  if (!host) return;
  const int fd = ::open(host->c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    SetError(DosErrorFromErrno(errno, *host));
    return;
  }
  int failure = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    failure = dos_error::kAccessDenied;
  } else if (size < 0) {
    failure = dos_error::kInvalidParameter;
  } else if (::ftruncate(fd, size) != 0) {
    failure = DosErrorFromErrno(errno);
  }
  ::close(fd);
  // Looked at again after failures too: a request for 500 that leaves the file at 300 sets size to
  // 300. A negative size is likewise replaced by the true length, and its "invalid parameter" is
  // kept.
  if (::stat(host->c_str(), &st) == 0 && st.st_size != size) {
    size = ClampSize(st.st_size);
    if (failure == 0) failure = dos_error::kDiskFull;
  }
  if (failure != 0) SetError(failure);
}

void Dos::ChangeDir(std::string_view path) {
  ClearError();
  if (!CheckName(path, kNameLimit)) return;
  if (IsBareDrive(path) || HasWildcards(path)) {
    SetError(dos_error::kPathNotFound);
    return;
  }
  PathFault fault = PathFault::kNone;
  if (!drives_.ChangeDir(path, &fault)) {
    SetError(FaultError(fault));
    return;
  }
  // Done only after the change succeeded, so that a refused path leaves the host's working
  // directory alone.
  drives_.SyncHostWorkingDirectory();
}

void Dos::ChangeDrive(std::string_view drive) {
  ClearError();
  // Only the first character counts: "D", "D:" and "D:\BBS" all choose drive D.
  if (drive.empty() || !drives_.ChangeDrive(drive.front())) {
    SetError(dos_error::kInvalidDrive);
    return;
  }
  drives_.SyncHostWorkingDirectory();
}

// The drive comes back as the character code of its letter, 67 for C.
int Dos::CurrentDrive() {
  ClearError();
  return drives_.CurrentDrive();
}

std::string Dos::CurrentDir(std::string_view drive) {
  ClearError();
  // An empty argument means the current drive; otherwise the first letter decides, in either case.
  const char letter = drive.empty() ? drives_.CurrentDrive() : Upper(drive.front());
  if (letter < 'A' || letter > 'Z' || !drives_.IsMapped(letter)) {
    SetError(dos_error::kInvalidDrive);
    return {};
  }
  return drives_.CurrentDir(letter);
}

// Neither clears nor sets the error state. An overlong path is cut to 79 characters and the answer
// is for the shortened path.
int Dos::DirExists(std::string_view path) {
  path = path.substr(0, std::min(path.size(), kDirectoryNameLimit));
  if (path.empty() || IsBareDrive(path) || HasWildcards(path)) return 0;
  const std::optional<std::string> host = drives_.ToHost(path);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? -1 : 0;
}

// Asks whether the name is taken by anything at all: a directory counts, and so does a link whose
// target is gone, since lstat does not follow it. An overlong name is answered with 0, not cut.
int Dos::NameExists(std::string_view name) {
  if (name.empty() || name.size() > kNameLimit || HasWildcards(name)) return 0;
  const std::optional<std::string> host = drives_.ToHost(name);
  struct stat st {};
  return host && ::lstat(host->c_str(), &st) == 0 ? -1 : 0;
}

// The error number is the return value, 0 for success; the error state is not set, so checking
// DosError after this call tells nothing about it.
int Dos::MakeDir(std::string_view path) {
  path = path.substr(0, std::min(path.size(), kDirectoryNameLimit));
  if (path.empty() || IsBareDrive(path) || HasWildcards(path)) return dos_error::kPathNotFound;
  PathFault fault = PathFault::kNone;
  const std::optional<std::string> host = drives_.ToHost(path, &fault);
  if (!host) return FaultError(fault);
  NoteNameMade();
  if (::mkdir(host->c_str(), 0777) != 0) return DosErrorFromErrno(errno, *host);
  return 0;
}

std::optional<std::vector<std::string>> Dos::DirectoryNames(std::string_view path) {
  const std::optional<std::string> host = drives_.ToHost(path);
  if (!host) return std::nullopt;
  std::optional<std::vector<std::string>> names = HostDirectoryNames(*host);
  if (names) {
    // Changed in place to DOS spelling, so the results may differ from the names on the host.
    for (std::string& name : *names) name = DosSpelling(name);
  }
  return names;
}

std::string Dos::ProgramPath() {
  // A path set beforehand wins. Otherwise the host path of the executable is translated, and the
  // result is empty when no DOS path can be given for it.
  if (!programPath_.empty()) return programPath_;
  const std::string host = ExecutableHostPath();
  if (host.empty()) return {};
  return drives_.ToDos(host).value_or(std::string());
}

std::string Dos::ProgramHostDir() { return ExecutableHostDir(); }

}  // namespace lumora
