#include "maint/user_index.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "common/dos_file.h"
#include "common/mapped_file.h"
#include "common/run_on_threads.h"
#include "common/services.h"
#include "common/user_records.h"
#include "platform/dos_errors.h"
#include "platform/raw_io.h"

namespace lumora {
namespace {

// A table smaller than this is gathered and sorted on the calling thread:
// starting threads would cost more than they save.
constexpr std::size_t kParallelEntries = 65536;
constexpr unsigned kMaxThreads = 8;
// Records per read while USERS is gathered: about 800 kB per thread.
constexpr std::size_t kGatherBlock = 2048;

unsigned ThreadsForTable(std::size_t entries) { return ThreadsFor(entries, kParallelEntries, kMaxThreads); }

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

void UserIndexTable::Grow(std::size_t atLeast) {
  const std::size_t capacity = std::max(atLeast, capacity_ * 2);
  // Not value-initialised: every entry is written before it is read.
  std::unique_ptr<NameRecordEntry[]> grown(new NameRecordEntry[capacity]);
  if (size_ > 0) std::memcpy(grown.get(), entries_.get(), size_ * sizeof(NameRecordEntry));
  entries_ = std::move(grown);
  capacity_ = capacity;
}

void UserIndexTable::Reserve(std::size_t users) {
  if (users > capacity_) Grow(users);
}

void UserIndexTable::Add(std::int32_t record, std::span<const std::uint8_t> name25) {
  ++users_;
  const std::uint8_t first = name25[0];
  if (first < 'A' || first > 'Z') return;
  if (size_ == capacity_) Grow(std::max<std::size_t>(64, size_ + 1));
  entries_[size_++] = NameRecordEntry::Of(record, name25);
  ++(*perPart_)[PartOf(name25.data())];
}

void UserIndexTable::AddRecords(std::int32_t firstRecord, std::span<const std::uint8_t> records,
                                std::size_t recordLength) {
  const std::size_t count = records.size() / recordLength;
  Reserve(size_ + count);
  for (std::size_t i = 0; i < count; ++i) {
    Add(firstRecord + static_cast<std::int32_t>(i), records.subspan(i * recordLength, kIndexNameLength));
  }
}

bool UserIndexTable::Gather(Dos& dos, std::string_view usersName,
                            const std::function<void(std::int32_t)>& counted,
                            const std::function<void(std::int32_t)>& read) {
  std::int64_t size = 0;
  const int fd = OpenForReading(dos, usersName, &size);
  if (fd < 0) return false;
  const auto count = static_cast<std::size_t>(size) / kUserRecordLength;
  if (counted) counted(static_cast<std::int32_t>(count));
  // Each thread takes a run of whole blocks and writes its users into the
  // table where its run begins; the runs are closed up afterwards.
  const unsigned threads = ThreadsForTable(count);
  const std::size_t blocks = (count + kGatherBlock - 1) / kGatherBlock;
  const std::size_t blocksPerThread = (blocks + threads - 1) / std::max(threads, 1u);
  const std::size_t base = size_;
  Reserve(base + count);
  struct Run {
    std::size_t first = 0, end = 0, kept = 0;
    std::unique_ptr<std::array<std::size_t, kParts>> parts;
    bool failed = false;
    int error = 0;
  };
  std::vector<Run> runs(threads);
  std::atomic<std::size_t> done{0};
  const auto gather = [&](unsigned t) {
    Run& run = runs[t];
    run.first = std::min(count, t * blocksPerThread * kGatherBlock);
    run.end = std::min(count, (t + 1) * blocksPerThread * kGatherBlock);
    run.parts = std::make_unique<std::array<std::size_t, kParts>>();
    std::vector<std::uint8_t> buffer(kGatherBlock * kUserRecordLength);
    NameRecordEntry* out = entries_.get() + base + run.first;
    for (std::size_t r = run.first; r < run.end; r += kGatherBlock) {
      const std::size_t n = std::min(kGatherBlock, run.end - r);
      const Transfer got = ReadFullyAt(fd, static_cast<std::int64_t>(r * kUserRecordLength), buffer.data(),
                                       n * kUserRecordLength);
      if (got.done != n * kUserRecordLength) {
        run.failed = true;
        run.error = got.error;
        return;
      }
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* name = buffer.data() + i * kUserRecordLength;
        if (name[0] < 'A' || name[0] > 'Z') continue;
        *out++ = NameRecordEntry::Of(static_cast<std::int32_t>(r + i + 1), std::span(name, kIndexNameLength));
        ++(*run.parts)[PartOf(name)];
      }
      const std::size_t total = done += n;
      if (t == 0 && read) read(static_cast<std::int32_t>(total));
    }
    run.kept = static_cast<std::size_t>(out - (entries_.get() + base + run.first));
  };
  RunOnThreads(threads, gather);
  ::close(fd);
  for (const Run& run : runs) {
    if (run.failed) {
      dos.SetError(DosErrorFromErrno(run.error != 0 ? run.error : EIO));
      return false;
    }
  }
  // The runs closed up, in record order.
  std::size_t at = base;
  for (const Run& run : runs) {
    if (at != base + run.first && run.kept > 0) {
      std::memmove(entries_.get() + at, entries_.get() + base + run.first, run.kept * sizeof(NameRecordEntry));
    }
    at += run.kept;
    for (std::size_t p = 0; p < kParts; ++p) (*perPart_)[p] += (*run.parts)[p];
  }
  size_ = at;
  users_ += static_cast<std::int64_t>(count);
  if (read) read(static_cast<std::int32_t>(count));
  return true;
}

bool UserIndexTable::MakeFiles(const LetterReady& ready) {
  NameRecordEntry* const table = entries_.get();
  const std::array<std::size_t, kParts>& perPart = *perPart_;
  // Where each part (first two name bytes) begins, and each letter.
  std::vector<std::size_t> start(kParts + 1, 0);
  for (std::size_t p = 0; p < kParts; ++p) start[p + 1] = start[p] + perPart[p];

  // Each entry to its part of the table, in place: one swap puts at least
  // one entry where it belongs.
  {
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t p = 0; p < kParts; ++p) {
      while (next[p] < start[p + 1]) {
        NameRecordEntry& e = table[next[p]];
        const std::size_t home = PartOf(e.bytes.data());
        if (home == p) {
          ++next[p];
        } else {
          std::swap(e, table[next[home]++]);
        }
      }
    }
  }

  // The parts are sorted independently, a letter's parts before the next
  // letter's, by a few threads, and each is turned in place into its index
  // records (27 bytes each from the part's start on: a record never reaches
  // the 29-byte entries not yet turned). Each letter is handed over as soon
  // as all its parts are done, while the threads go on with the next ones.
  struct Part {
    std::size_t begin, end;
    int letter;
  };
  std::vector<Part> parts;
  std::array<int, 26> left{};
  for (std::size_t p = 0; p < kParts; ++p) {
    if (start[p + 1] == start[p]) continue;
    parts.push_back({start[p], start[p + 1], static_cast<int>(p / 256)});
    ++left[p / 256];
  }
  std::mutex mutex;
  std::condition_variable done;
  std::atomic<std::size_t> taken{0};
  std::atomic<bool> stop{false};
  // Sorts and turns the next part not yet taken; false when none is left.
  const auto finishOne = [&] {
    const std::size_t i = taken++;
    if (i >= parts.size() || stop) return false;
    const Part& part = parts[i];
    std::sort(table + part.begin, table + part.end);
    // The table's storage seen as bytes, which any object may be.
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(table + part.begin);
    for (std::size_t e = part.begin; e < part.end; ++e) {
      const NameRecordEntry entry = table[e];
      out[0] = entry.bytes[28];
      out[1] = entry.bytes[27];
      std::memcpy(out + 2, entry.bytes.data(), kIndexNameLength);
      out += kIndexRecordLength;
    }
    const std::lock_guard<std::mutex> lock(mutex);
    if (--left[static_cast<std::size_t>(part.letter)] == 0) done.notify_all();
    return true;
  };
  bool ok = true;
  const auto handOver = [&] {
    // Each letter's parts closed up into its file over the front of the
    // table, A first: nothing moves beyond the parts of that letter.
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(table);
    for (std::size_t l = 0; l < 26 && ok; ++l) {
      for (;;) {
        {
          const std::lock_guard<std::mutex> lock(mutex);
          if (left[l] == 0) break;
        }
        // Help with the parts; when every part is taken, wait for the
        // threads to finish this letter's.
        if (!finishOne()) {
          std::unique_lock<std::mutex> lock(mutex);
          done.wait(lock, [&] { return left[l] == 0; });
          break;
        }
      }
      std::uint8_t* const fileStart = out;
      for (std::size_t p = l * 256; p < (l + 1) * 256; ++p) {
        const std::size_t bytes = (start[p + 1] - start[p]) * kIndexRecordLength;
        const auto* from = reinterpret_cast<const std::uint8_t*>(table + start[p]);
        if (bytes > 0 && from != out) std::memmove(out, from, bytes);
        out += bytes;
      }
      ok = ready(static_cast<int>(l), std::span<const std::uint8_t>(fileStart, static_cast<std::size_t>(out - fileStart)));
    }
    stop = true;
  };
  const unsigned threads = ThreadsForTable(size_);
  RunOnThreads(threads, [&](unsigned t) {
    if (t == 0) return handOver();
    while (finishOne()) {
    }
  });
  return ok;
}

std::array<std::span<const std::uint8_t>, 26> UserIndexTable::MakeFiles() {
  std::array<std::span<const std::uint8_t>, 26> files;
  (void)MakeFiles([&files](int letter, std::span<const std::uint8_t> file) {
    files[static_cast<std::size_t>(letter)] = file;
    return true;
  });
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
