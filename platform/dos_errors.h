#pragma once
// DOS error numbers as the file services record them, and their derivation
// from the host's errno values. The programs only ask whether an error
// happened; the numbers keep the DOS meanings so that a failure can still be
// told apart when debugging, and MakeDir returns them as its result.
#include <string>

namespace lumora {

namespace dos_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInvalidDrive = 15;  // a drive letter without a mapping
inline constexpr int kNotSameDevice = 17;
// Critical errors: the critical-error code plus 19.
inline constexpr int kWriteProtected = 19;
inline constexpr int kDriveNotReady = 21;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kEndOfFile = 38;  // fewer bytes could be read
inline constexpr int kDiskFull = 39;   // fewer bytes could be written
inline constexpr int kInvalidParameter = 87;
}  // namespace dos_error

// The DOS error number for a host errno value. ENOENT gives "file not
// found"; where the path is known, the overload below tells a missing
// directory apart.
int DosErrorFromErrno(int err);

// Like DosErrorFromErrno, but ENOENT becomes "path not found" when the
// directory that should hold hostPath is missing.
int DosErrorFromErrno(int err, const std::string& hostPath);

// What a DOS error number means, for messages that name a file and the
// cause ("disk full", "access denied").
std::string DosErrorText(int dosError);

}  // namespace lumora
