#pragma once
// The files the pack and the purge rewrite: the live user files and the
// names of the temporaries and backups beside them.
#include <string>

#include "maint/user_file_rewrite.h"

namespace lumora {

class Dos;

// Where the user files live: MainDir (SRCONFIG line 3) and the co-sysop
// bitmap (SRCONFIG line 138).
struct UserFileLocations {
  std::string mainDir;
  std::string coSysopFile;
};

// The pack: USERS is built as users.tmp and the old one kept as USERS.BAK;
// the co-sysop bitmap is built as cosys.$$$ and the old one kept as
// Cosys.bak; lmextusr (more than 40 conferences) is built as lmextusr.$$$.
// cosys.$$$ lies in MainDir, unless the co-sysop bitmap is on another drive:
// then beside it, since a file can only be renamed within its drive.
UserFileSet PackFileSet(Dos& dos, const UserFileLocations& where, int confCount);

// The purge: the same temporaries; the old USERS is kept as users.old.
UserFileSet PurgeFileSet(Dos& dos, const UserFileLocations& where, int confCount);

}  // namespace lumora
