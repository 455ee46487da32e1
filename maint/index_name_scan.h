#pragma once
// The search of a user index file for the entries whose name contains a
// text (27-byte entries: two bytes of record number, then the 25-character
// name), as the name lookup makes it. A letter file of a large board is
// several megabytes: the search reads it at the speed of memory, on a few
// threads when it is long, and never reads past an entry known to hold the
// text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace lumora {

struct IndexScanTuning {
  // Entries scanned in one piece (about 0.2 MB).
  std::size_t pieceEntries = 8192;
  // The most entries the calling thread searches alone (about 0.9 MB, a
  // tenth of a millisecond: a thread costs about as much to start). A
  // longer run is spread over threads from its start; a hit near the start
  // then costs only the starting of one.
  std::size_t aloneEntries = 32768;
  // The calling thread and its helpers; starting more costs the caller
  // more than they save on a letter file of a few megabytes.
  unsigned mostThreads = 4;
};

// The first entry from `from` (from 0) whose 25 name bytes contain `text`
// anywhere, the number of entries when none does. A text that runs from one
// entry into the next, or into a record number, is no hit.
//
// The entries of an index file are sorted by name, so those that start with
// the text stand together: the first of them at or after `from` is found by
// halving, checked to start with the text, and bounds the search. Any file
// gives the same answer as a plain pass from `from` on; a file out of order
// only loses the bound.
std::size_t FirstEntryContaining(std::span<const std::uint8_t> index, std::size_t from, std::string_view text,
                                 const IndexScanTuning& tuning = {});

class SpreadSearch;

// The same search begun at once and finished by Result(), so that the
// threads that help with a long file start while the caller does other
// work (opening the user file). The index bytes must stay mapped until
// Result() has returned; the destructor calls it.
class IndexNameSearch {
 public:
  IndexNameSearch(std::span<const std::uint8_t> index, std::size_t from, std::string_view text,
                  const IndexScanTuning& tuning = {});
  ~IndexNameSearch();
  IndexNameSearch(const IndexNameSearch&) = delete;
  IndexNameSearch& operator=(const IndexNameSearch&) = delete;
  std::size_t Result();

 private:
  std::shared_ptr<SpreadSearch> spread_;
  std::size_t result_;
};

}  // namespace lumora
