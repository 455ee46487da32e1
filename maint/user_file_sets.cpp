/*
 * Builds the live, temporary and backup names for a rewrite of the user files. CommonSet fills in
 * what both jobs share but leaves the USERS backup name empty, so PackFileSet and PurgeFileSet
 * each set it before returning.
 */
#include "maint/user_file_sets.h"

#include "common/services.h"
#include "common/user_records.h"

namespace lumora {
namespace {

std::string In(const std::string& dir, std::string_view name) {
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == ':')) return dir + std::string(name);
  return dir + "\\" + std::string(name);
}

// An empty full path for either name counts as another drive, which puts the co-sysop temporary
// beside the live bitmap.
bool SameDrive(Dos& dos, std::string_view a, std::string_view b) {
  const std::string fa = dos.GetDrives().FullDosPath(a);
  const std::string fb = dos.GetDrives().FullDosPath(b);
  return !fa.empty() && !fb.empty() && fa.front() == fb.front();
}

UserFileSet CommonSet(Dos& dos, const UserFileLocations& where, int confCount) {
  const std::string& m = where.mainDir;
  UserFileSet set;
  set.journalDir = m;
  // Spelled as the menu, the editor and the index builder open it, so that
  // on a host that tells spellings apart the same file is rewritten.
  set.users = {In(m, "users"), In(m, "users.tmp"), "", true, kUserRecordLength};
  const std::string coDir =
      SameDrive(dos, where.coSysopFile, m) ? m : DirectoryOf(where.coSysopFile);
  set.coSysop = {where.coSysopFile, In(coDir, "cosys.$$$"), In(m, "cosys.bk$"), false,
                 kCoSysopRecordLength};
  const ExtUserLayout layout = ExtUserLayoutFor(confCount);
  if (layout.Present()) {
    set.extended = ParallelFile{In(m, "lmextusr"), In(m, "lmextusr.$$$"), In(m, "lmextusr.bk$"), false,
                                layout.L};
  }
  return set;
}

}  // namespace

UserFileSet PackFileSet(Dos& dos, const UserFileLocations& where, int confCount) {
  UserFileSet set = CommonSet(dos, where, confCount);
  set.users.backup = In(where.mainDir, "USERS.BAK");
  set.coSysop.backup = In(where.mainDir, "Cosys.bak");
  // CommonSet marks this backup as undo only; the flag makes it outlast a successful swap.
  set.coSysop.keepBackup = true;
  return set;
}

UserFileSet PurgeFileSet(Dos& dos, const UserFileLocations& where, int confCount) {
  UserFileSet set = CommonSet(dos, where, confCount);
  set.users.backup = In(where.mainDir, "users.old");
  return set;
}

}  // namespace lumora
