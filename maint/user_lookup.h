#pragma once
// How the user editor finds users: by name through the user index files
// (one per initial letter, 27-byte entries: the record number as int16
// little-endian, then the 25-character name), by a search through the whole
// user file, and by stepping from record to record.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/services.h"
#include "ui/edit_context.h"

namespace lumora {

// The name of the index file of a letter (LmrasmApp::IndexFileName).
using IndexFileOf = std::function<std::string(char letter)>;

struct NameHit {
  int record = 0;
  int position = 0;  // the entry's position in its index file, from 1
};

// The first entry after `afterPosition` in the index file of the text's
// first letter whose record number is positive and whose name contains the
// text (trailing blanks dropped). A text that does not start with A..Z, or
// that holds two blanks in a row, is never found; so is one whose index file
// is missing.
std::optional<NameHit> FindUserByName(Dos& dos, const IndexFileOf& indexFileOf,
                                      std::string_view text, int afterPosition);

struct UserSearch {
  enum class Kind { kLevel, kText };
  Kind kind = Kind::kText;
  int level = 0;
  std::string text;  // up to 25 characters
};

// A level search matches the security byte; a text search matches the text
// anywhere in the 400 bytes, binary fields included. An empty text matches
// nothing.
bool UserMatches(const UserSearch& search, std::span<const std::uint8_t> record);

// The search text as typed: up to its first double blank or NUL.
std::string SearchTextOf(std::string_view typed);

// The record a navigation command leads to from `current` in a file of
// `count` records: kPageDown/kPageUp one step, kForward20/kBack20 twenty,
// kTop/kBottom the ends;
// stepping off either end wraps as the editor does (one past the end gives
// record 1, one before record 1 gives the last).
int StepRecord(int current, int count, Command command);

// "YYMMDD" as "MM/DD/YY", and back (characters 7-8, 1-2 and 4-5).
inline constexpr int kScreenDateWidth = 8;
std::string ScreenDateOf(std::string_view yymmdd);
std::string StoredDateOf(std::string_view mmddyy);

}  // namespace lumora
