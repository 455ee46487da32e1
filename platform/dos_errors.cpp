/*
 * Turns host errno values into DOS error numbers, and those numbers into short message texts. The
 * one-argument mapping is a fixed table; the overload with a path defers to it except for ENOENT,
 * where it asks the host about the parent directory. Nothing is kept between calls.
 */
#include "platform/dos_errors.h"

#include <sys/stat.h>

#include <cerrno>

namespace lumora {

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY:
      return dos_error::kAccessDenied;
    case EBADF:
      return dos_error::kInvalidHandle;
    case EXDEV:
      return dos_error::kNotSameDevice;
    case EROFS:
      return dos_error::kWriteProtected;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    // Not every host defines this errno value, so the case is compiled only where it exists.
    case ENOMEDIUM:
#endif
      return dos_error::kDriveNotReady;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_error::kDiskFull;
    case EINVAL:
      return dos_error::kInvalidParameter;
    default:
      return dos_error::kGeneralFailure;
  }
}

int DosErrorFromErrno(int err, const std::string& hostPath) {
  if (err != ENOENT) return DosErrorFromErrno(err);
  const std::size_t slash = hostPath.find_last_of('/');
  // For "/A.TXT" the slash is at 0 and substr would give an empty name, which stat rejects, so the
  // root is named outright.
  const std::string parent = slash == 0 ? "/" : hostPath.substr(0, slash);
  struct stat st {};
  // A bare name has no directory to check and counts as file not found. For "/srv/bbs/A.TXT",
  // "/srv/bbs" must be a directory to give 2; if stat fails for whatever reason, the result is 3.
  if (slash == std::string::npos || (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    return dos_error::kFileNotFound;
  }
  return dos_error::kPathNotFound;
}

std::string DosErrorText(int dosError) {
  switch (dosError) {
    case 0:
      return "no error";
    case dos_error::kFileNotFound:
      return "file not found";
    case dos_error::kPathNotFound:
      return "path not found";
    case dos_error::kTooManyOpenFiles:
      return "too many open files";
    case dos_error::kAccessDenied:
      return "access denied";
    case dos_error::kInvalidDrive:
      return "no such drive";
    case dos_error::kNotSameDevice:
      return "not on the same drive";
    case dos_error::kWriteProtected:
      return "write-protected";
    case dos_error::kDriveNotReady:
      return "drive not ready";
    case dos_error::kEndOfFile:
      return "the file ended early";
    case dos_error::kDiskFull:
      return "disk full";
    case dos_error::kInvalidParameter:
      return "invalid name";
    // kInvalidHandle and kGeneralFailure have no case above and share this text with unknown
    // numbers.
    default:
      return "input/output error";
  }
}

}  // namespace lumora
