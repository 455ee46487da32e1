#pragma once
// What the pack and the purge keep. The files each of them rewrites are in
// user_file_sets.h.
#include <string>
#include <string_view>

#include "common/user_records.h"

namespace lumora {

// The pack keeps every user not marked deleted ("Y" only).
inline bool PackKeeps(const UserRecord& record) { return !record.IsDeleted(); }

// The purge's rule: a user stays who last called on or after the cut-off
// (both "YYMMDD", compared as text) or whose security level is at least the
// level to keep. The deleted mark plays no part.
struct PurgeRule {
  std::string cutoff;    // six characters, year month day
  int levelToKeep = 0;

  // From the answers as typed: the date "mmddyy" (its last two characters
  // followed by its first four) and the level (the value of its first
  // three characters).
  static PurgeRule FromAnswers(std::string_view typedDate, std::string_view typedLevel);
  bool Keeps(const UserRecord& record) const;
};

}  // namespace lumora
