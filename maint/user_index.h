#pragma once
// The 26 user index files UserIndexDir + "pcbndx." + A..Z, through which the
// board finds callers by name: 27-byte records (the user's record number in
// USERS as an int16, the low 16 bits; then the 25-byte name exactly as
// stored), one file per initial letter, in ascending name order. Names whose
// first byte is not an upper-case letter are in no file.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_layout.h"

namespace lumora {

class MaintHost;

inline constexpr std::size_t kIndexRecordLength = 27;
inline constexpr std::size_t kIndexNameLength = 25;

// One user as the index holds it.
struct IndexEntry {
  std::int32_t Record = 0;  // from 1
  std::array<std::uint8_t, kIndexNameLength> Name{};
};

// The record number of an index entry as the board reads it: a signed
// int16, so records above 32767 read negative.
inline std::int16_t IndexEntryRecord(std::span<const std::uint8_t, kIndexRecordLength> entry) {
  return ReadInt16LE(entry, 0);
}
// The name bytes of an index entry, exactly as stored.
inline std::string_view IndexEntryName(std::span<const std::uint8_t, kIndexRecordLength> entry) {
  return {reinterpret_cast<const char*>(entry.data() + 2), kIndexNameLength};
}

// The contents of the 26 files (A first) for the users given in record
// order: sorted by name bytes as unsigned values; users with equal names
// keep their record order.
std::array<std::vector<std::uint8_t>, 26> BuildIndexFiles(std::vector<IndexEntry> entries);

// Menu item 2, and what the menu entry runs when IndexNeeded is set: reads
// every USERS record (deleted users included), writes the 26 files afresh
// with progress on screen, waits for a key and re-opens the user files.
// Clears IndexNeeded and AddedInitials. When the user files cannot be
// re-opened the failure screen is shown and app.End() says so.
void RebuildUserIndex(MaintHost& app);

}  // namespace lumora
