#pragma once
// What the pack and the purge keep. The files each of them rewrites are in
// user_file_sets.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/board_date.h"
#include "common/user_records.h"

namespace lumora {

// The pack keeps every user not marked deleted ("Y" only).
inline bool PackKeeps(const UserRecord& record) { return !record.IsDeleted(); }

// The purge's rule: a user stays who last called on or after the cut-off
// day or whose security level is at least the level to keep. The deleted
// mark plays no part. Dates are compared as days, each two-digit year in
// its century (common/board_date.h: 80-99 are the 1900s), so a caller of
// 1999 is older than one of 2005. A user who never called (a blank or
// zero date) counts as older than any cut-off; one whose date is no real
// day cannot be placed and stays.
struct PurgeRule {
  CalendarDate cutoff;
  int levelToKeep = 0;

  // From the answers as typed: the date as MMDDYY or YYYY-MM-DD and the
  // level (the value of its first three characters). nullopt when the
  // date names no real day (31 February, 01/15/93).
  static std::optional<PurgeRule> FromAnswers(std::string_view typedDate, std::string_view typedLevel);
  bool Keeps(const UserRecord& record) const;
};

}  // namespace lumora
