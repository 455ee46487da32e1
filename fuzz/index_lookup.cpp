// The user index: a name typed at the prompt, looked up in an index file
// and a user file of any bytes, finds an entry that is in the file, holds
// the name, and opens a record that holds exactly the entry's name, never
// somebody else's; and the index builder sorts any names into the right
// files.
#include <algorithm>
#include <optional>
#include <span>

#include "common/user_records.h"
#include "fuzz/fuzz_target.h"
#include "maint/user_index.h"
#include "maint/user_lookup.h"

LUMORA_FUZZ_TARGET(index_lookup) {
  using namespace lumora;
  // The second part serves twice: as the index file for the lookup, and further down as raw names
  // for the index builder.
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 3);
  const std::string& typed = parts[0];
  const std::string& index = parts[1];
  const std::string& users = parts[2];
  fuzz::FuzzBoard& board = fuzz::FuzzBoard::Get();
  board.Reset();
  const char letter = typed.empty() ? 'A' : typed[0];
  // Only a capital initial gets an index file; for any other the plain pass below expects no hit.
  if (letter >= 'A' && letter <= 'Z') board.WriteFile(std::string("BBS/pcbndx.") + letter, index);
  board.WriteFile("BBS/users", users);
  Dos& dos = board.GetDos();
  const IndexFileOf indexFileOf = [](char l) { return std::string("C:\\BBS\\pcbndx.") + l; };

  // The division drops a partial record at the end, and the resolver gets the same whole entries
  // only.
  const std::size_t entries = index.size() / kIndexRecordLength;
  // What a plain pass from the entry after `after` finds: the first entry
  // whose name contains the text and that leads to a record.
  const auto bytesOf = [](const std::string& text) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  IndexResolver resolver(bytesOf(users), bytesOf(index).first(entries * kIndexRecordLength));
  // An empty text, one without a capital initial or one with two blanks in a row must find
  // nothing, whatever the files hold.
  const bool searchable = !typed.empty() && letter >= 'A' && letter <= 'Z' && typed.find("  ") == std::string::npos;
  const std::string wanted = TrimRight(typed);
  const auto plainPass = [&](int after) -> std::optional<NameHit> {
    if (!searchable || users.empty()) return std::nullopt;
    // Positions count from 1, so an `after` of 0 starts at the first entry and a previous hit is
    // never returned again.
    for (std::size_t p = static_cast<std::size_t>(after) + 1; p <= entries; ++p) {
      if (resolver.NameAt(p).find(wanted) == std::string_view::npos) continue;
      // An entry that matches but leads to no record is passed over, and the search goes on behind
      // it.
      if (const std::int32_t record = resolver.RecordOf(p); record > 0) return NameHit{record, static_cast<int>(p)};
    }
    return std::nullopt;
  };
  int position = 0;
  // Follows up to four hits, each search resuming behind the last one, as the position is fed back
  // in at the end of the loop.
  for (int step = 0; step < 4; ++step) {
    const auto hit = FindUserByName(dos, indexFileOf, "C:\\BBS\\users", typed, position);
    const auto expected = plainPass(position);
    FUZZ_CHECK(hit.has_value() == expected.has_value(), "found where a plain pass does not, or the other way");
    if (!hit) break;
    FUZZ_CHECK(hit->position == expected->position && hit->record == expected->record,
               std::to_string(hit->position) + " instead of " + std::to_string(expected->position));
    FUZZ_CHECK(hit->position > position && static_cast<std::size_t>(hit->position) <= entries,
               std::to_string(hit->position));
    FUZZ_CHECK(hit->record >= 1 && static_cast<std::size_t>(hit->record) <= users.size() / kUserRecordLength,
               std::to_string(hit->record));
    // An entry's name starts two bytes into its record: for position 3 that is 2 *
    // kIndexRecordLength + 2.
    const std::string_view entryName =
        std::string_view(index).substr(static_cast<std::size_t>(hit->position - 1) * kIndexRecordLength + 2,
                                       kIndexNameLength);
    // A user record begins with the name, so only the record number, also counted from 1, needs
    // converting to an offset.
    const std::string_view recordName =
        std::string_view(users).substr(static_cast<std::size_t>(hit->record - 1) * kUserRecordLength,
                                       kIndexNameLength);
    FUZZ_CHECK(entryName == recordName, "record " + std::to_string(hit->record) + " holds another name");
    position = hit->position;
  }

  // Building the index from names of any bytes.
  std::vector<IndexEntry> built;
  // Cuts the bytes into names back to back, ignoring the record layout used above; at most 64 are
  // taken and a short rest is dropped. Records are numbered 1, 2, 3 in that order.
  for (std::size_t at = 0; at + kIndexNameLength <= index.size() && built.size() < 64; at += kIndexNameLength) {
    IndexEntry entry;
    entry.Record = static_cast<std::int32_t>(built.size() + 1);
    std::copy_n(index.begin() + static_cast<std::ptrdiff_t>(at), kIndexNameLength, entry.Name.begin());
    built.push_back(entry);
  }
  const auto files = BuildIndexFiles(built);
  std::size_t total = 0;
  for (int l = 0; l < 26; ++l) {
    const auto& file = files[static_cast<std::size_t>(l)];
    FUZZ_CHECK(file.size() % kIndexRecordLength == 0, "");
    total += file.size() / kIndexRecordLength;
    for (std::size_t at = 0; at < file.size(); at += kIndexRecordLength) {
      FUZZ_CHECK(file[at + 2] == 'A' + l, "an entry in the file of its initial");
      if (at > 0) {
        // Compares this name with the one a record earlier, both running from byte 2 to the end of
        // their record. Asking for "not less" rather than "greater" lets duplicate names stand
        // side by side.
        FUZZ_CHECK(!std::lexicographical_compare(file.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                                 file.begin() + static_cast<std::ptrdiff_t>(at + kIndexRecordLength),
                                                 file.begin() + static_cast<std::ptrdiff_t>(at - kIndexRecordLength + 2),
                                                 file.begin() + static_cast<std::ptrdiff_t>(at)),
                   "names in ascending order");
      }
    }
  }
  // Names with another initial belong in none of the 26 files, so the files together must hold
  // exactly the names starting with A to Z, none lost or doubled.
  const auto initialled = std::count_if(built.begin(), built.end(),
                                        [](const IndexEntry& e) { return e.Name[0] >= 'A' && e.Name[0] <= 'Z'; });
  FUZZ_CHECK(total == static_cast<std::size_t>(initialled), "");
  return 0;
}
