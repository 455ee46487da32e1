#include "maint/user_file_purge.h"

#include <algorithm>

#include "common/services.h"

namespace lumora {
namespace {

std::string In(const std::string& dir, std::string_view name) {
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == ':')) return dir + std::string(name);
  return dir + "\\" + std::string(name);
}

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
  set.coSysop.keepBackup = true;
  return set;
}

UserFileSet PurgeFileSet(Dos& dos, const UserFileLocations& where, int confCount) {
  UserFileSet set = CommonSet(dos, where, confCount);
  set.users.backup = In(where.mainDir, "users.old");
  return set;
}

std::optional<PurgeRule> PurgeRule::FromAnswers(std::string_view typedDate, std::string_view typedLevel) {
  const std::optional<CalendarDate> date = ParseTypedDate(typedDate);
  if (!date) return std::nullopt;
  PurgeRule rule;
  rule.cutoff = *date;
  rule.levelToKeep = ParseInteger(typedLevel.substr(0, std::min<std::size_t>(3, typedLevel.size())));
  return rule;
}

bool PurgeRule::Keeps(const UserRecord& record) const {
  if (record.Get(user_field::kSecurityLevel) >= levelToKeep) return true;
  const auto date = record.Area(user_field::kLastCalled);
  const std::string_view lastCalled(reinterpret_cast<const char*>(date.data()), date.size());
  if (const std::optional<CalendarDate> called = ParseStoredDate(lastCalled)) {
    return DayNumber(*called) >= DayNumber(cutoff);
  }
  // Never called: blanks, zeros or nothing at all.
  const bool never = std::ranges::all_of(lastCalled, [](char c) { return c == ' ' || c == '0' || c == '\0'; });
  return !never;
}

}  // namespace lumora
