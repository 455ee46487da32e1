#include "maint/job_leftovers.h"

#include "common/services.h"
#include "maint/user_file_rewrite.h"

namespace lumora {
namespace {

std::string In(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
  return path + std::string(name);
}

}  // namespace

std::vector<Leftover> FindLeftovers(Dos& dos, std::string_view mainDir, std::string_view coSysopFile) {
  struct Known {
    std::string file;
    const char* what;
    bool backup;
  };
  std::vector<Known> known = {
      {In(mainDir, "users.tmp"), "temporary USERS of an interrupted pack or purge", false},
      {In(mainDir, "cosys.$$$"), "temporary co-sysop file of an interrupted pack or purge", false},
      {In(mainDir, "lmextusr.$$$"), "temporary lmextusr of an interrupted job", false},
      {In(mainDir, "lmcopy.$$$"), "temporary copy of an interrupted backup", false},
      {In(mainDir, "lmextusr.bk$"), "backup of lmextusr kept by an interrupted pack or purge", true},
      {In(mainDir, "cosys.bk$"), "backup of the co-sysop file kept by an interrupted purge", true},
  };
  const std::string coDir = DirectoryOf(coSysopFile);
  if (!coDir.empty() && dos.GetDrives().FullDosPath(coDir) != dos.GetDrives().FullDosPath(mainDir)) {
    known.push_back({In(coDir, "cosys.$$$"), "temporary co-sysop file of an interrupted pack or purge", false});
    known.push_back({In(coDir, "lmcopy.$$$"), "temporary copy of an interrupted backup", false});
  }
  std::vector<Leftover> found;
  for (const Known& k : known) {
    if (dos.FileExists(k.file) != 0) found.push_back({k.file, k.what, k.backup});
  }
  dos.ClearError();
  return found;
}

std::vector<std::string> RemoveLeftovers(Dos& dos, const std::vector<Leftover>& leftovers, bool filesInStep) {
  std::vector<std::string> removed;
  for (const Leftover& leftover : leftovers) {
    if (leftover.backup && !filesInStep) continue;
    dos.KillFile(leftover.file);
    if (!dos.DosError()) removed.push_back(leftover.file);
    dos.ClearError();
  }
  return removed;
}

}  // namespace lumora
