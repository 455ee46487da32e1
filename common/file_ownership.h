#pragma once
// Who owns a board file and who may read it. A board usually belongs to
// its own account while cron runs the jobs as root: a file a job writes
// anew must come out with the owner, group and mode of the file it
// replaces (USERS holds the passwords; it must not become readable by
// every account, nor unwritable by the board's own), and a file made for
// the first time with those of a file of its kind on the board.
//
// As root the owner and group are set; otherwise the group where the
// account may give it, and the mode always. A file system that keeps no
// owners or modes (a FAT disk) is no failure.
#include <sys/types.h>

#include <optional>
#include <string>

namespace lumora {

struct FileOwnership {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;  // the permission bits (07777)
  // True: the file keeps the mode it has, less the bits `mode` lacks.
  bool narrowOnly = false;
};

// The owner, group and mode of a host file (a link is followed); nullopt
// when it cannot be looked at.
std::optional<FileOwnership> OwnershipOf(const std::string& host);

// What a file made for the first time takes from `like`, a file of its
// kind: its owner and group, and its mode without execute or set-id bits,
// so it is never wider than that file.
FileOwnership FirstOwnershipLike(const FileOwnership& like);

// Gives the open file `fd` the ownership as far as this account may (see
// above). False, with errno, when the mode could not be set on a file
// system that keeps modes.
bool ApplyOwnership(int fd, const FileOwnership& ownership);
// The same by host path.
bool ApplyOwnership(const std::string& host, const FileOwnership& ownership);

// The ownership a new or replacing file `host` is to have: that of the
// file of that name when it exists (`replaced`), else FirstOwnershipLike
// the file `like` (a host path; empty: none), else the owner and group of
// the directory that holds it, keeping of the mode it was made with only
// the read and write bits the directory has (nullopt: nothing to change).
std::optional<FileOwnership> OwnershipFor(const std::string& replaced, const std::string& like);

}  // namespace lumora
