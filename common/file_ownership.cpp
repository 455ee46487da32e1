#include "common/file_ownership.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumora {
namespace {

constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kReadWriteBits = 0666;

// Errors that say the file system keeps no owners or modes (FAT, some
// FUSE file systems) rather than that this account may not change them.
bool NotKept(int error) { return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

std::string DirectoryOf(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// chown/chmod through one descriptor or one path.
template <typename Chown, typename Chmod, typename Stat>
bool Apply(const FileOwnership& want, Chown chown, Chmod chmod, Stat stat) {
  struct stat st {};
  if (!stat(st)) return false;
  if (st.st_uid != want.owner || st.st_gid != want.group) {
    // Root gives the file its owner; another account can only give it a
    // group it belongs to, and that is tried (a refusal is no failure).
    const bool root = ::geteuid() == 0;
    if (chown(root ? want.owner : static_cast<uid_t>(-1), want.group) != 0) {
      const int error = errno;
      if (root && !NotKept(error) && error != EPERM) return false;
    }
    // A change of owner clears the set-id bits: the mode is read again.
    if (!stat(st)) return false;
  }
  const mode_t mode = want.narrowOnly ? (st.st_mode & kPermissionBits & want.mode) : (want.mode & kPermissionBits);
  if ((st.st_mode & kPermissionBits) == mode) return true;
  if (chmod(mode) == 0) return true;
  // A file system that keeps no modes (every file shows the mount's
  // mode) cannot make the file wider either.
  return NotKept(errno) || errno == EPERM;
}

}  // namespace

std::optional<FileOwnership> OwnershipOf(const std::string& host) {
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return std::nullopt;
  return FileOwnership{st.st_uid, st.st_gid, st.st_mode & kPermissionBits, false};
}

FileOwnership FirstOwnershipLike(const FileOwnership& like) {
  return {like.owner, like.group, like.mode & kReadWriteBits, false};
}

bool ApplyOwnership(int fd, const FileOwnership& ownership) {
  return Apply(
      ownership, [fd](uid_t u, gid_t g) { return ::fchown(fd, u, g); },
      [fd](mode_t m) { return ::fchmod(fd, m); }, [fd](struct stat& st) { return ::fstat(fd, &st) == 0; });
}

bool ApplyOwnership(const std::string& host, const FileOwnership& ownership) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = ApplyOwnership(fd, ownership);
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

std::optional<FileOwnership> OwnershipFor(const std::string& replaced, const std::string& like) {
  if (std::optional<FileOwnership> own = OwnershipOf(replaced)) return own;
  if (!like.empty()) {
    if (const std::optional<FileOwnership> kind = OwnershipOf(like)) return FirstOwnershipLike(*kind);
  }
  std::optional<FileOwnership> dir = OwnershipOf(DirectoryOf(replaced));
  if (!dir) return std::nullopt;
  dir->mode &= kReadWriteBits;
  dir->narrowOnly = true;
  return dir;
}

}  // namespace lumora
