#pragma once
// The conditions of "lmrasm users list --where EXPR" and "users set": one
// field compared with one value.
//
//   level<20   last_called<2025-01-01   name~WILSON   deleted   !deleted
//   registered~3 (registered in conference 3)   record>=100
//
// Operators: < <= > >= = != and ~ (contains, for texts and conference
// lists). A field alone holds when it is Y (a yes/no field); "!" before it
// when it is N. Numbers compare as numbers, dates as days (an ISO date or
// MMDDYY; a stored date that is no date matches only "=" with nothing after
// it, and "!="), texts without regard to the case of ASCII letters and
// without their trailing blanks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "maint/user_fields.h"

namespace lumora {

struct UserCondition {
  enum class Op { kYes, kNo, kLess, kLessEqual, kGreater, kGreaterEqual, kEqual, kNotEqual, kContains };
  const UserFieldEntry* field = nullptr;
  Op op = Op::kYes;
  std::string text;          // texts: CP437, upper case; bytes: the bytes
  std::int64_t number = 0;   // numbers; dates as day numbers
  bool noDate = false;       // "last_called=" (a blank date)
  std::vector<int> list;     // conference lists
};

// The condition, or nullopt with `error` saying what is wrong (the field
// names, the operators, the value's form).
std::optional<UserCondition> ParseUserCondition(std::string_view expression, std::string& error);

// Whether record number `record` (from 1), as `user` holds it, meets it.
bool UserMeets(const UserCondition& condition, const UserData& user, std::int32_t record, int confCount);

// Only the USERS record (fields of lmextusr and the co-sysop file need
// UserMeets with the whole user): true when every condition lies there.
bool NeedsOnlyRecord(std::span<const UserCondition> conditions);

}  // namespace lumora
