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
#include <vector>

namespace lumora {

class FileTransaction;
class LmrasmApp;

inline constexpr std::size_t kIndexRecordLength = 27;
inline constexpr std::size_t kIndexNameLength = 25;

// One user as the index holds it.
struct IndexEntry {
  std::int32_t Record = 0;  // from 1
  std::array<std::uint8_t, kIndexNameLength> Name{};
};

// The contents of the 26 files (A first) for the users given in record
// order: sorted by name bytes as unsigned values; users with equal names
// keep their record order.
std::array<std::vector<std::uint8_t>, 26> BuildIndexFiles(std::vector<IndexEntry> entries);

// Menu item 2, and what the menu entry runs when IndexNeeded is set: reads
// every USERS record (deleted users included), writes the 26 files afresh
// with progress on screen, waits for a key and re-opens the user files.
// The 26 files are replaced in one transaction: a crash leaves all of them
// old or all new. Clears IndexNeeded and AddedInitials. When the user files
// cannot be re-opened the failure screen is shown and app.End() says so.
void RebuildUserIndex(LmrasmApp& app);

// The parts of the rebuild for a job that replaces the index files in its
// own transaction together with the user files (the pack, the purge):
// the 26 replacements (each index file built as its name followed by "$"),
// added before the transaction begins;
void AddIndexFiles(const LmrasmApp& app, FileTransaction& transaction);
// the reading of the given USERS file (the job's new one) and the writing
// of the 26 temporaries, with the rebuild's screens; false when one could
// not be written (the error state says why);
[[nodiscard]] bool WriteIndexTemporaries(LmrasmApp& app, const std::string& usersName);
// and, once the transaction is committed, the end of the rebuild:
// "Indexing Completed!", the key, the user files re-opened.
void FinishIndexRebuild(LmrasmApp& app);
// The temporary an index file is built as.
std::string IndexTemporaryName(const LmrasmApp& app, char letter);

}  // namespace lumora
