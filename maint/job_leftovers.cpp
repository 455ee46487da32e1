#include "maint/job_leftovers.h"

#include "common/services.h"
#include "common/replace_file.h"
#include "common/user_records.h"
#include "maint/user_file_purge.h"
#include "maint/user_file_rewrite.h"

namespace lumora {
namespace {

std::string In(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
  return path + std::string(name);
}

std::int64_t Length(Dos& dos, std::string_view name) {
  if (dos.FileExists(name) == 0) {
    dos.ClearError();
    return -1;
  }
  const std::int64_t size = dos.FileSize(name);
  dos.ClearError();
  return size;
}

// The pack's and the purge's files, as their file sets name them.
UserFileSet RewriteFiles(Dos& dos, std::string_view mainDir, std::string_view coSysopFile, int confCount) {
  return PurgeFileSet(dos, UserFileLocations{std::string(mainDir), std::string(coSysopFile)}, confCount);
}

}  // namespace

InterruptedSwap FindInterruptedSwap(Dos& dos, std::string_view mainDir, std::string_view coSysopFile,
                                    int confCount) {
  InterruptedSwap swap;
  const UserFileSet files = RewriteFiles(dos, mainDir, coSysopFile, confCount);
  const std::int64_t temp = Length(dos, files.users.temp);
  const std::int64_t live = Length(dos, files.users.live);
  if (temp < 0 || live < 0) return swap;
  swap.newUsers = temp / static_cast<std::int64_t>(kUserRecordLength);
  swap.oldUsers = live / static_cast<std::int64_t>(kUserRecordLength);
  // With as many users before as after, old and new files hold the same
  // records: nothing is out of step.
  if (swap.newUsers == swap.oldUsers) return swap;
  const auto renamed = [&](const ParallelFile& f) {
    const std::int64_t size = Length(dos, f.live);
    return size >= 0 && size == swap.newUsers * static_cast<std::int64_t>(f.recordLength);
  };
  swap.found = renamed(files.coSysop) || (files.extended && renamed(*files.extended));
  return swap;
}

std::vector<std::string> FinishInterruptedSwap(Dos& dos, std::string_view mainDir, std::string_view coSysopFile,
                                               int confCount) {
  std::vector<std::string> replaced;
  if (!FindInterruptedSwap(dos, mainDir, coSysopFile, confCount).found) return replaced;
  const UserFileSet files = RewriteFiles(dos, mainDir, coSysopFile, confCount);
  std::vector<const ParallelFile*> order;
  if (files.extended) order.push_back(&*files.extended);
  order.push_back(&files.coSysop);
  order.push_back(&files.users);
  for (const ParallelFile* f : order) {
    if (Length(dos, f->temp) < 0) continue;  // already renamed
    if (!ReplaceFile(dos, f->temp, f->live)) {
      dos.ClearError();
      return {};
    }
    replaced.push_back(f->live);
  }
  return replaced;
}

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
