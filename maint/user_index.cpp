#include "maint/user_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

#include "common/dos_file.h"
#include "common/mapped_file.h"
#include "common/user_records.h"

namespace lumora {
namespace {

int LetterOf(const NameRecordEntry& e) { return e.bytes[0] - 'A'; }

// A table smaller than this is sorted on the calling thread: starting
// threads would cost more than they save.
constexpr std::size_t kParallelSortEntries = 65536;
constexpr unsigned kMaxSortThreads = 4;

// Sorts each letter's part of the table. The 26 parts are independent, so
// on a large board a few threads take them, largest first; the result is
// the same as sorting them one by one.
void SortLetters(NameRecordEntry* table, const std::array<std::size_t, 27>& start) {
  const auto sortLetter = [&](std::size_t l) { std::sort(table + start[l], table + start[l + 1]); };
  const unsigned threads = std::min(kMaxSortThreads, std::thread::hardware_concurrency());
  if (start[26] < kParallelSortEntries || threads < 2) {
    for (std::size_t l = 0; l < 26; ++l) sortLetter(l);
    return;
  }
  std::array<std::size_t, 26> order{};
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return start[a + 1] - start[a] > start[b + 1] - start[b];
  });
  std::atomic<std::size_t> taken{0};
  const auto work = [&] {
    for (std::size_t i = taken++; i < order.size(); i = taken++) sortLetter(order[i]);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  try {
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No thread to be had: the calling thread sorts what is left.
  }
  work();
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

NameRecordEntry NameRecordEntry::Of(std::int32_t record, std::span<const std::uint8_t> name25) {
  NameRecordEntry e;
  std::copy_n(name25.begin(), kIndexNameLength, e.bytes.begin());
  const auto number = static_cast<std::uint32_t>(record);
  e.bytes[25] = static_cast<std::uint8_t>(number >> 24);
  e.bytes[26] = static_cast<std::uint8_t>(number >> 16);
  e.bytes[27] = static_cast<std::uint8_t>(number >> 8);
  e.bytes[28] = static_cast<std::uint8_t>(number);
  return e;
}

std::int32_t NameRecordEntry::Record() const {
  return static_cast<std::int32_t>((std::uint32_t{bytes[25]} << 24) | (std::uint32_t{bytes[26]} << 16) |
                                   (std::uint32_t{bytes[27]} << 8) | bytes[28]);
}

void UserIndexTable::Add(std::int32_t record, std::span<const std::uint8_t> name25) {
  ++users_;
  const std::uint8_t first = name25[0];
  if (first < 'A' || first > 'Z') return;
  entries_.push_back(NameRecordEntry::Of(record, name25));
  ++perLetter_[static_cast<std::size_t>(first - 'A')];
}

std::array<std::span<const std::uint8_t>, 26> UserIndexTable::MakeFiles() {
  NameRecordEntry* const table = entries_.data();
  std::array<std::size_t, 27> start{};
  for (std::size_t l = 0; l < 26; ++l) start[l + 1] = start[l] + perLetter_[l];

  // Each entry to its letter's part of the table, in place.
  std::array<std::size_t, 26> next{};
  std::copy_n(start.begin(), 26, next.begin());
  for (std::size_t l = 0; l < 26; ++l) {
    while (next[l] < start[l + 1]) {
      NameRecordEntry& e = table[next[l]];
      const auto home = static_cast<std::size_t>(LetterOf(e));
      if (home == l) {
        ++next[l];
      } else {
        std::swap(e, table[next[home]++]);
      }
    }
  }

  SortLetters(table, start);

  // Then each letter's file written over the front of the table: a 27-byte
  // record never reaches the 29-byte entries not yet read.
  std::array<std::span<const std::uint8_t>, 26> files;
  // The table's storage seen as bytes, which any object may be.
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(entries_.data());
  for (std::size_t l = 0; l < 26; ++l) {
    std::uint8_t* const fileStart = out;
    for (std::size_t i = start[l]; i < start[l + 1]; ++i) {
      const NameRecordEntry e = table[i];
      out[0] = e.bytes[28];
      out[1] = e.bytes[27];
      std::memcpy(out + 2, e.bytes.data(), kIndexNameLength);
      out += kIndexRecordLength;
    }
    files[l] = std::span<const std::uint8_t>(fileStart, static_cast<std::size_t>(out - fileStart));
  }
  return files;
}

std::array<std::vector<std::uint8_t>, 26> BuildIndexFiles(const std::vector<IndexEntry>& entries) {
  UserIndexTable table;
  table.Reserve(entries.size());
  for (const IndexEntry& e : entries) table.Add(e.Record, e.Name);
  std::array<std::vector<std::uint8_t>, 26> files;
  const auto made = table.MakeFiles();
  for (std::size_t l = 0; l < 26; ++l) files[l].assign(made[l].begin(), made[l].end());
  return files;
}

}  // namespace lumora
