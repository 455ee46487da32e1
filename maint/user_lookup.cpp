/*
 * Turns a name typed or shown into a user's record number and steps, searches and formats dates
 * for the user screens. A name search scans one letter's mapped index file, and the resolver then
 * widens the 16 bits stored with a found entry to a full record number by comparing names in
 * USERS. When that probe finds nothing, the resolver sorts the users of that letter once and keeps
 * the list for later calls. Index positions and record numbers count from 1 and 0 means none. The
 * block search through USERS uses no index, so it also reaches users who are in no index file.
 */
#include "maint/user_lookup.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "common/dos_file.h"
#include "common/mapped_file.h"
#include "common/record_layout.h"
#include "common/run_on_threads.h"
#include "common/user_records.h"
#include "maint/index_name_scan.h"
#include "maint/user_field_editors.h"
#include "maint/maint_commands.h"

namespace lumora {

namespace {

constexpr std::size_t kIndexEntry = kIndexRecordLength;
constexpr std::size_t kRecord = kUserRecordLength;
// Users per read of a walk through USERS (about 1.6 MB).
constexpr std::int64_t kBlockUsers = 4096;
// Entries resolved ahead are shared among this many threads at most, each
// given at least this many (fewer are not worth starting a thread for).
constexpr unsigned kAheadThreads = 4;
constexpr std::size_t kAheadPerThread = 32;
constexpr std::size_t kAheadTaken = 8;

std::string_view Chars(const std::uint8_t* bytes, std::size_t length) {
  return {reinterpret_cast<const char*>(bytes), length};
}

// `position` counts from 1 and must be an existing entry: position 3 starts at byte 54, with its
// name two bytes further on.
std::uint16_t LowBitsAt(std::span<const std::uint8_t> index, std::size_t position) {
  const std::size_t at = (position - 1) * kIndexEntry;
  return ReadUInt16LE(index, at);
}

}  // namespace

// Both spans are kept, not copied, so the mapped files must outlive the resolver. A partial record
// at the end of USERS is not counted.
IndexResolver::IndexResolver(std::span<const std::uint8_t> users, std::span<const std::uint8_t> index)
    : users_(users), index_(index), userCount_(static_cast<std::int64_t>(users.size() / kRecord)) {}

std::string_view IndexResolver::NameAt(std::size_t position) const {
  return Chars(index_.data() + (position - 1) * kIndexEntry + 2, kIndexNameLength);
}

// `record` must lie in 1..userCount_, as nothing is checked here. All 25 bytes count, padding
// included.
bool IndexResolver::NameIs(std::int64_t record, std::string_view name) const {
  return Chars(users_.data() + static_cast<std::size_t>(record - 1) * kRecord, kIndexNameLength) == name;
}

// Finds the record from the low 16 bits alone, without touching shared state, so several threads
// may run it at once. `sameName` receives the number of equal names before this entry, which is
// the rank FromUserFile needs.
std::int32_t IndexResolver::ProbeRecordOf(std::size_t position, std::size_t* sameName) const {
  const std::string_view name = NameAt(position);
  const std::uint16_t low = LowBitsAt(index_, position);
  // Equal names stand next to each other in an index file, in record order.
  std::size_t same = 0, sameBits = 0;
  for (std::size_t p = position - 1; p >= 1 && NameAt(p) == name; --p) {
    ++same;
    if (LowBitsAt(index_, p) == low) ++sameBits;
  }
  *sameName = same;
  // Earlier entries with the same name and the same low bits claim the earlier matching records,
  // so that many matches are passed over.
  std::size_t skip = sameBits;
  // Records sharing their low bits lie 65536 apart: with 140000 users, low bits 5 mean record 5,
  // 65541 or 131077. Low bits 0 start at 65536, as there is no record 0. `skip` goes down only on
  // a record whose name matches.
  for (std::int64_t record = low == 0 ? 65536 : low; record <= userCount_; record += 65536) {
    if (NameIs(record, name) && skip-- == 0) return static_cast<std::int32_t>(record);
  }
  return kNotProbed;
}

std::int32_t IndexResolver::RecordOf(std::size_t position) {
  if (position < 1 || position > Entries()) return 0;
  // An entry that the threads could not probe is probed again here, because the fallback needs its
  // rank, which was not stored.
  if (IsAhead(position) && ahead_[position - aheadFirst_] != kNotProbed) return ahead_[position - aheadFirst_];
  std::size_t sameName = 0;
  const std::int32_t record = ProbeRecordOf(position, &sameName);
  return record != kNotProbed ? record : FromUserFile(NameAt(position), sameName);
}

void IndexResolver::ResolveAhead(std::size_t position, std::size_t count) {
  position = std::max<std::size_t>(position, 1);
  // Clipped to the entries that exist: from position 90 of 100, a count of 20 becomes 11. The test
  // comes first because the unsigned subtraction would wrap for a position far past the end.
  count = position > Entries() ? 0 : std::min(count, Entries() - position + 1);
  aheadFirst_ = position;
  ahead_.assign(count, kNotProbed);
  // The threads take a few entries at a time, so that the calling thread
  // does the share of a helper that is slow to start.
  std::atomic<std::size_t> next{0};
  RunOnThreads(ThreadsFor(count, kAheadPerThread, kAheadThreads), [&](unsigned) {
    std::size_t sameName = 0;
    for (std::size_t i = next.fetch_add(kAheadTaken); i < count; i = next.fetch_add(kAheadTaken)) {
      const std::size_t end = std::min(count, i + kAheadTaken);
      // Each slot is written by one thread only, so no lock is needed. The slow fallback is left
      // to RecordOf, since it fills the shared byName_.
      for (std::size_t j = i; j < end; ++j) ahead_[j] = ProbeRecordOf(position + j, &sameName);
    }
  });
}

// The list is built once, for the first letter of the first name asked, so one resolver serves the
// index file of one letter.
std::int32_t IndexResolver::FromUserFile(std::string_view name, std::size_t rank) {
  if (!byNameBuilt_) {
    byNameBuilt_ = true;
    const auto letter = static_cast<std::uint8_t>(name[0]);
    for (std::int64_t r = 0; r < userCount_; ++r) {
      const auto user = users_.subspan(static_cast<std::size_t>(r) * kRecord, kIndexNameLength);
      if (user[0] == letter) byName_.push_back(NameRecordEntry::Of(static_cast<std::int32_t>(r + 1), user));
    }
    std::sort(byName_.begin(), byName_.end());
  }
  const auto first = std::lower_bound(byName_.begin(), byName_.end(), name,
                                      [](const NameRecordEntry& e, std::string_view n) { return e.Name() < n; });
  // Equal names are sorted by record number, so the rank counts on from the first of them. It is
  // capped at the end of the list, and a rank beyond the group lands on another name and gives 0.
  const auto at = first + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                              rank, static_cast<std::size_t>(byName_.end() - first)));
  if (at >= byName_.end() || at->Name() != name) return 0;
  return at->Record();
}

// Passing the position of the last hit as `afterPosition` continues with the entry after it; 0 or
// less starts at the top.
std::optional<NameHit> FindUserByName(Dos& dos, const IndexFileOf& indexFileOf, std::string_view usersFile,
                                      std::string_view text, int afterPosition) {
  if (text.empty() || text[0] < 'A' || text[0] > 'Z') return std::nullopt;
  if (text.find("  ") != std::string_view::npos) return std::nullopt;
  const std::string wanted = TrimRight(text);
  // The index file mapped: it is searched where it lies, and only the
  // entries found are resolved.
  MappedFile index;
  if (!index.Open(dos, indexFileOf(text[0]), MappedFile::Use::kWhole)) {
    dos.ClearError();
    return std::nullopt;
  }
  // Trailing bytes that make no whole entry are cut off: 60 bytes leave 54, two entries.
  const std::span<const std::uint8_t> bytes = index.Bytes().first(index.Bytes().size() / kIndexEntry * kIndexEntry);
  const auto first = static_cast<std::size_t>(std::max(afterPosition, 0));
  // The search begins before the user file is opened: on a large board its
  // helper threads get going meanwhile.
  IndexNameSearch search(bytes, first, wanted);
  MappedFile users;
  if (!users.Open(dos, usersFile)) {
    dos.ClearError();
    return std::nullopt;
  }
  IndexResolver resolver(users.Bytes(), bytes);
  // `found` counts from 0 while the resolver's positions count from 1. An entry that leads to no
  // record is passed over and the search goes on behind it.
  for (std::size_t found = search.Result(); found < resolver.Entries();
       found = FirstEntryContaining(bytes, found + 1, wanted)) {
    if (const std::int32_t record = resolver.RecordOf(found + 1); record > 0) {
      return NameHit{record, static_cast<int>(found + 1)};
    }
  }
  return std::nullopt;
}

std::int32_t SearchUserFile(Dos& dos, std::string_view usersFile, const UserSearch& search, std::int32_t first,
                            std::int32_t last, const std::function<void(std::int32_t record)>& progress) {
  // An empty text would match at the first byte of any record.
  if (search.kind == UserSearch::Kind::kText && search.text.empty()) return 0;
  DosFile users;
  if (!users.Open(dos, usersFile, OpenMode::kRead)) {
    dos.ClearError();
    return 0;
  }
  // The range is cut to the whole records in the file, so an empty file or a `first` beyond the
  // end runs no pass and returns 0.
  last = static_cast<std::int32_t>(
      std::min<std::int64_t>(last, std::max<std::int64_t>(0, users.Size()) / static_cast<std::int64_t>(kRecord)));
  std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlockUsers) * kRecord);
  const std::string_view target = search.text;
  for (std::int64_t start = std::max(first, 1); start <= last; start += kBlockUsers) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kBlockUsers, last - start + 1));
    const std::span<std::uint8_t> area(block.data(), n * kRecord);
    const std::size_t got = users.ReadAt((start - 1) * static_cast<std::int64_t>(kRecord), area);
    const std::size_t whole = std::min(got, area.size()) / kRecord;
    if (search.kind == UserSearch::Kind::kLevel) {
      for (std::size_t r = 0; r < whole; ++r) {
        if (area[r * kRecord + user_field::kSecurityLevel.offset] == search.level) {
          return static_cast<std::int32_t>(start + static_cast<std::int64_t>(r));
        }
      }
    } else {
      // One search through the whole block; a hit that runs over the end of
      // a record into the next is none.
      const std::uint8_t* const begin = area.data();
      const std::uint8_t* const end = begin + whole * kRecord;
      for (const std::uint8_t* from = begin; from < end;) {
        const void* hit = ::memmem(from, static_cast<std::size_t>(end - from), target.data(), target.size());
        if (hit == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - begin);
        // The hit must end within the record it starts in: a 5-byte text starting 3 bytes before a
        // record's end is refused.
        if (at % kRecord + target.size() <= kRecord) {
          return static_cast<std::int32_t>(start + static_cast<std::int64_t>(at / kRecord));
        }
        // Going on just one byte further keeps a hit that overlaps the refused one.
        from = begin + at + 1;
      }
    }
    // A short read ends the search, after the whole records it did bring were searched.
    if (whole < n) break;
    if (progress) progress(static_cast<std::int32_t>(start + static_cast<std::int64_t>(n) - 1));
  }
  return 0;
}

// The same test as SearchUserFile, for one record already in memory; bytes beyond the record
// length are ignored.
bool UserMatches(const UserSearch& search, std::span<const std::uint8_t> record) {
  if (record.size() < kUserRecordLength) return false;
  if (search.kind == UserSearch::Kind::kLevel) {
    return record[user_field::kSecurityLevel.offset] == search.level;
  }
  if (search.text.empty()) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(record.data()), kUserRecordLength);
  return bytes.find(search.text) != std::string_view::npos;
}

// The text ends at the first double space or NUL, whichever comes first, and at 25 bytes: "JOHN
// SMITH" gives "JOHN". With neither present, `end` is npos and the whole text is taken.
std::string SearchTextOf(std::string_view typed) {
  std::size_t end = typed.find("  ");
  const std::size_t nul = typed.find('\0');
  if (nul < end) end = nul;
  std::string text(typed.substr(0, end));
  if (text.size() > kIndexNameLength) text.resize(kIndexNameLength);
  return text;
}

int StepRecord(int current, int count, Command command) {
  if (count < 1) return 0;
  int next = current;
  if (command == Command::kPageDown) next = current + 1;
  else if (command == Command::kPageUp) next = current - 1;
  else if (command == maint_command::kForward20) next = current + 20;
  else if (command == maint_command::kBack20) next = current - 20;
  else if (command == Command::kTop) return 1;
  else if (command == Command::kBottom) return count;
  // Passing an end goes to the other end, without carrying the rest over: 20 forward from 95 of
  // 100 gives 1, not 15, and 20 back from 5 gives 100.
  if (next > count) return 1;
  if (next < 1) return count;
  return next;
}

// "940531" becomes "05/31/94". Padding to six characters keeps each substr in range, so an empty
// date shows as blanks between the slashes.
std::string ScreenDateOf(std::string_view yymmdd) {
  std::string date(yymmdd.substr(0, 6));
  date.resize(6, ' ');
  return date.substr(2, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 2);
}

// The reverse: "05/31/94" becomes "940531". The characters at offsets 2 and 5 are dropped whatever
// they are, and short input is padded with spaces.
std::string StoredDateOf(std::string_view mmddyy) {
  std::string date(mmddyy.substr(0, 8));
  date.resize(8, ' ');
  return date.substr(6, 2) + date.substr(0, 2) + date.substr(3, 2);
}

}  // namespace lumora
