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
#include <vector>

#include "common/services.h"
#include "maint/user_index.h"
#include "ui/edit_context.h"

namespace lumora {

// The name of the index file of a letter (LmrasmApp::IndexFileName).
using IndexFileOf = std::function<std::string(char letter)>;

struct NameHit {
  int record = 0;
  int position = 0;  // the entry's position in its index file, from 1
};

// The record an entry of an index file stands for. The index keeps only the
// low 16 bits of a record number, so on a board of more than 65,535 users
// several records share them (and above 32,767 they read negative as a
// signed number): the entry stands for the record among those that holds
// exactly the entry's name, the n-th of them for the n-th entry of that name
// and those bits. When none of them holds it (an index older than the user
// file), the user file itself is searched for the name, the n-th entry of a
// name standing for its n-th record. 0 when no record holds the name, so an
// entry never leads to somebody else's record.
class IndexResolver {
 public:
  // users: the whole of USERS; index: the whole index file.
  IndexResolver(std::span<const std::uint8_t> users, std::span<const std::uint8_t> index);
  std::size_t Entries() const { return index_.size() / 27; }
  // The 25 name bytes of entry `position` (from 1).
  std::string_view NameAt(std::size_t position) const;
  std::int32_t RecordOf(std::size_t position);
  // Finds the records of the `count` entries from `position` on at once, on
  // a few threads, for RecordOf to answer from: a walk through an index
  // file in order (the user list) then waits for the user file's pages
  // once per batch instead of once per probe. The answers are RecordOf's.
  void ResolveAhead(std::size_t position, std::size_t count);
  bool IsAhead(std::size_t position) const {
    return position >= aheadFirst_ && position - aheadFirst_ < ahead_.size();
  }

 private:
  static constexpr std::int32_t kNotProbed = -1;
  bool NameIs(std::int64_t record, std::string_view name) const;
  // The record among those that share the entry's low bits (above), or
  // kNotProbed when none of them holds the name; `sameName` is then the
  // entry's rank among the entries of its name. Only reads: several
  // threads may probe at once.
  std::int32_t ProbeRecordOf(std::size_t position, std::size_t* sameName) const;
  std::int32_t FromUserFile(std::string_view name, std::size_t rank);

  std::span<const std::uint8_t> users_;
  std::span<const std::uint8_t> index_;
  std::int64_t userCount_ = 0;
  // Filled at the first entry that needs it: every record whose name starts
  // with the letter of that entry, by name then record number.
  std::vector<NameRecordEntry> byName_;
  bool byNameBuilt_ = false;
  // ResolveAhead's answers for the entries from aheadFirst_ on: a record,
  // or kNotProbed for an entry left to the user file.
  std::size_t aheadFirst_ = 0;
  std::vector<std::int32_t> ahead_;
};

// The first entry after `afterPosition` in the index file of the text's
// first letter whose name contains the text (trailing blanks dropped) and
// that stands for a record of `usersFile` holding that name (above). The
// index file is mapped and searched as FirstEntryContaining does. A text
// that does not start with A..Z, or that holds two blanks in a row, is never
// found; so is one whose index file or user file is missing.
std::optional<NameHit> FindUserByName(Dos& dos, const IndexFileOf& indexFileOf, std::string_view usersFile,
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

// The first record from `first` to `last` (from 1) of the user file that
// the search matches, 0 when none does. The file is read in large blocks;
// `progress` is told the last record of every block done.
std::int32_t SearchUserFile(Dos& dos, std::string_view usersFile, const UserSearch& search, std::int32_t first,
                            std::int32_t last, const std::function<void(std::int32_t record)>& progress);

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
