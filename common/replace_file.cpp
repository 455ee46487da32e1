/*
 * Puts one file in the place of another by a rename, once both DOS names translate to host paths
 * on the same DOS drive. The source's contents are flushed before the rename and the target's
 * directory after it. Only the steps up to the rename can make the call fail.
 */
#include "common/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

#include "common/services.h"
#include "platform/dos_errors.h"

namespace lumora {
namespace {

// Works through a fresh descriptor, since fsync covers the file itself and not just one
// descriptor's writes.
bool FlushToDisk(const std::string& hostPath, int flags) {
  const int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a directory; that is no failure.
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

// A bare name gives ".", and /USERS gives "/", where cutting at the slash would leave an empty
// string.
std::string HostDirectoryOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// An empty name is not passed to ToHost; fault then stays kNone, so it reports path not found.
std::optional<std::string> HostName(Dos& dos, std::string_view name) {
  PathFault fault = PathFault::kNone;
  std::optional<std::string> host = name.empty() ? std::nullopt : dos.GetDrives().ToHost(name, &fault);
  if (!host) {
    dos.SetError(fault == PathFault::kUnmappedDrive ? dos_error::kInvalidDrive
                                                    : dos_error::kPathNotFound);
  }
  return host;
}

}  // namespace

bool ReplaceFile(Dos& dos, std::string_view source, std::string_view target) {
  dos.ClearError();
  const std::optional<std::string> from = HostName(dos, source);
  if (!from) return false;
  const std::optional<std::string> to = HostName(dos, target);
  if (!to) return false;
  // Compares the DOS drives, so two drives mapped onto one host file system still count as
  // different devices.
  if (dos.GetDrives().FullDosPath(source).front() != dos.GetDrives().FullDosPath(target).front()) {
    dos.SetError(dos_error::kNotSameDevice);
    return false;
  }
  if (!FlushToDisk(*from, O_RDONLY)) {
    dos.SetError(DosErrorFromErrno(errno, *from));
    return false;
  }
  if (std::rename(from->c_str(), to->c_str()) != 0) {
    dos.SetError(DosErrorFromErrno(errno, *to));
    return false;
  }
  // The rename is done; a failing directory flush only weakens the
  // guarantee against a crash in the next moments.
  FlushToDisk(HostDirectoryOf(*to), O_RDONLY | O_DIRECTORY);
  return true;
}

}  // namespace lumora
