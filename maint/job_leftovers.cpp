#include "maint/job_leftovers.h"

#include <map>
#include <optional>
#include <set>

#include "common/conference_record.h"
#include "common/file_transaction.h"
#include "common/services.h"
#include "common/text.h"
#include "common/user_file_update.h"
#include "common/user_records.h"
#include "common/dos_path.h"
#include "maint/user_file_purge.h"
#include "maint/user_file_sets.h"
#include "maint/user_jobs.h"

namespace lumora {
namespace {

std::string In(std::string_view dir, std::string_view name) { return PathIn(dir, name); }

std::string Linked(std::string_view name) { return std::string(name) + std::string(kUndoLinkSuffix); }

}  // namespace

std::vector<Leftover> FindLeftovers(Dos& dos, std::string_view mainDir, std::string_view coSysopFile,
                                    std::string_view indexPrefix) {
  std::vector<Leftover> known;
  // The pack's and the purge's files (an extended file whatever the
  // conference count, for the names), as their transactions name them: a
  // backup they keep is linked under its name with the suffix first, one
  // they do not keep is the undo link itself.
  const UserFileLocations where{std::string(mainDir), std::string(coSysopFile)};
  const std::string job = "an interrupted pack or purge";
  for (const UserFileSet& set : {PackFileSet(dos, where, kMaxConferences), PurgeFileSet(dos, where, kMaxConferences)}) {
    const std::string users = "USERS", coSysop = "the co-sysop file", extended = "lmextusr";
    for (const auto& [f, label] : {std::pair{&set.users, users}, std::pair{&set.coSysop, coSysop},
                                   std::pair{&*set.extended, extended}}) {
      known.push_back({f->temp, "temporary " + label + " of " + job, false});
      if (f->backup.empty()) continue;
      known.push_back({f->keepBackup ? Linked(f->backup) : f->backup, "link to the old " + label + " kept by " + job,
                       true});
    }
  }
  // The user-file update of the configuration utility.
  known.push_back({UsersTemporaryName(mainDir), "temporary USERS of an interrupted user-file update", false});
  known.push_back({ExtendedTemporaryName(mainDir), "temporary lmextusr of an interrupted user-file update", false});
  known.push_back({Linked(In(mainDir, "USERS")), "link to the old USERS kept by an interrupted job", true});
  known.push_back({Linked(In(mainDir, "lmextusr")), "link to the old lmextusr kept by an interrupted job", true});
  // The index rebuild, alone or inside a pack or purge.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = IndexFileName(indexPrefix, letter);
    known.push_back({name + "$", "temporary index file of an interrupted index rebuild", false});
    known.push_back({Linked(name), "link to the old index file kept by an interrupted index rebuild", true});
  }
  known.push_back({In(mainDir, kIntentStagingName), "job record of a job interrupted before it began", false});

  // Each directory is read once and only the names it holds are asked
  // about: most of the names are missing, and a missing name costs a look
  // through the whole directory where case is ignored.
  std::map<std::string, std::optional<std::set<std::string>>> listings;
  const auto mayExist = [&](const std::string& full) {
    const std::size_t split = full.rfind('\\');
    if (split == std::string::npos) return true;
    auto [at, added] = listings.try_emplace(full.substr(0, split));
    if (added) {
      const std::string dir = split == 2 ? full.substr(0, 3) : at->first;
      if (const auto names = dos.DirectoryNames(dir)) {
        at->second.emplace();
        for (const std::string& name : *names) at->second->insert(UpperCaseAscii(name));
      }
    }
    return !at->second || at->second->count(UpperCaseAscii(full.substr(split + 1))) != 0;
  };
  std::vector<Leftover> found;
  std::set<std::string> seen;
  for (Leftover& k : known) {
    const std::string full = dos.GetDrives().FullDosPath(k.file);
    if (!seen.insert(full.empty() ? k.file : full).second) continue;
    if ((full.empty() || mayExist(full)) && dos.FileExists(k.file) != 0) found.push_back(std::move(k));
  }
  dos.ClearError();
  return found;
}

std::vector<std::string> JobTemporaries(Dos& dos, std::string_view mainDir, std::string_view coSysopFile,
                                        std::string_view indexPrefix) {
  std::vector<std::string> names;
  for (const Leftover& leftover : FindLeftovers(dos, mainDir, coSysopFile, indexPrefix)) {
    if (!leftover.backup) names.push_back(leftover.file);
  }
  return names;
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
