#include "maint/index_name_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "maint/user_index.h"

namespace lumora {

namespace {

constexpr std::size_t kEntry = kIndexRecordLength;
constexpr std::size_t kNameAt = kIndexRecordLength - kIndexNameLength;

// Whether the text starting at byte `at` of an entry (from the entry's
// start) lies wholly in its name.
bool InName(std::size_t at, std::size_t length) { return at >= kNameAt && at + length <= kEntry; }

#if defined(__SSE2__)
// Where in 16 bytes the text's first character stands and, length - 1
// bytes further on, its last: one bit per byte.
__m128i Ends(const std::uint8_t* at, std::size_t length, __m128i heads, __m128i tails) {
  const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + length - 1));
  return _mm_and_si128(_mm_cmpeq_epi8(starts, heads), _mm_cmpeq_epi8(ends, tails));
}

std::uint64_t MaskOf(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }
#endif

// The first entry from `first` to `end` (from 0) whose name contains the
// text. The positions where the text's first and last characters both
// stand are found 64 bytes at a time, and only those are compared in full:
// the search then goes as fast as the bytes come from memory.
std::size_t FirstHitIn(const std::uint8_t* entries, std::size_t first, std::size_t end, std::string_view text) {
  const std::size_t length = text.size();
  if (length == 0 || length > kIndexNameLength || first >= end) return end;
  const std::uint8_t* const base = entries + first * kEntry;
  const std::size_t bytes = (end - first) * kEntry;
  const auto head = static_cast<std::uint8_t>(text.front());
  const auto tail = static_cast<std::uint8_t>(text.back());
  const auto hitAt = [&](std::size_t at) {
    return InName(at % kEntry, length) && std::memcmp(base + at, text.data(), length) == 0;
  };
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i heads = _mm_set1_epi8(static_cast<char>(head));
  const __m128i tails = _mm_set1_epi8(static_cast<char>(tail));
  for (; at + length - 1 + 64 <= bytes; at += 64) {
    const std::uint8_t* const from = base + at;
    const __m128i m0 = Ends(from, length, heads, tails);
    const __m128i m1 = Ends(from + 16, length, heads, tails);
    const __m128i m2 = Ends(from + 32, length, heads, tails);
    const __m128i m3 = Ends(from + 48, length, heads, tails);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) == 0) continue;
    std::uint64_t candidates = MaskOf(m0) | MaskOf(m1) << 16 | MaskOf(m2) << 32 | MaskOf(m3) << 48;
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t hit = at + static_cast<std::size_t>(__builtin_ctzll(candidates));
      if (hitAt(hit)) return first + hit / kEntry;
    }
  }
#endif
  for (; at + length <= bytes; ++at) {
    if (base[at] == head && base[at + length - 1] == tail && hitAt(at)) return first + at / kEntry;
  }
  return end;
}

}  // namespace

// A search of a long run of entries in pieces, taken in order by the
// calling thread and a few helpers; the earliest hit wins. A piece is only
// searched while it starts before the earliest hit found so far, so every
// piece before the answer has been searched whole.
//
// Starting a thread takes tens of microseconds, and on a busy machine a new
// thread may not run for a millisecond: the calling thread never waits for
// a helper to start. Once no piece is left to take, it waits only for the
// pieces helpers are searching; a helper that starts later takes no piece
// and never looks at the entries (it holds the search's state, the caller
// does not wait for it).
class SpreadSearch {
 public:
  SpreadSearch(const std::uint8_t* entries, std::size_t first, std::size_t end, std::string_view text,
               const IndexScanTuning& tuning)
      : entries_(entries), first_(first), end_(end), text_(text),
        piece_(std::max<std::size_t>(tuning.pieceEntries, 1)), pieces_((end - first + piece_ - 1) / piece_),
        mostThreads_(std::max(tuning.mostThreads, 1u)), best_(end) {}

  // Starts the first helper; each helper starts the next before it
  // searches, so that the calling thread waits for one start only.
  static void Start(const std::shared_ptr<SpreadSearch>& search) { StartHelper(search, 1); }

  // The calling thread's part, then the earliest hit.
  std::size_t Finish() {
    SearchPieces();
    for (int busy = busy_.load(); busy != 0; busy = busy_.load()) busy_.wait(busy);
    return best_.load();
  }

 private:
  // Helper `n` (from 1), while more threads are allowed, pieces are left
  // for one more and no hit has been found.
  static void StartHelper(const std::shared_ptr<SpreadSearch>& search, unsigned n) {
    if (n >= search->mostThreads_ || search->next_.load() + 2 > search->pieces_ ||
        search->best_.load() < search->end_) {
      return;
    }
    try {
      std::thread([search, n] {
        StartHelper(search, n + 1);
        search->SearchPieces();
      }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: the searchers there are do the pieces.
    }
  }

  void SearchPieces() {
    for (bool more = true; more;) {
      busy_.fetch_add(1);
      more = SearchNextPiece();
      if (busy_.fetch_sub(1) == 1) busy_.notify_all();
    }
  }

  // False when no piece is left to search before the earliest hit.
  bool SearchNextPiece() {
    const std::size_t n = next_.fetch_add(1);
    if (n >= pieces_) return false;
    const std::size_t from = first_ + n * piece_;
    if (from >= best_.load()) return false;
    const std::size_t to = std::min(end_, from + piece_);
    const std::size_t hit = FirstHitIn(entries_, from, to, text_);
    if (hit >= to) return true;
    std::size_t seen = best_.load();
    while (hit < seen && !best_.compare_exchange_weak(seen, hit)) {
    }
    return false;
  }

  const std::uint8_t* const entries_;
  const std::size_t first_, end_;
  const std::string text_;
  const std::size_t piece_, pieces_;
  const unsigned mostThreads_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> best_;
  // Searchers between taking a piece and being done with it.
  std::atomic<int> busy_{0};
};

namespace {

bool StartsWith(const std::uint8_t* entry, std::string_view text) {
  return std::memcmp(entry + kNameAt, text.data(), text.size()) == 0;
}

// The first entry from `from` whose name does not sort before the text, as
// a sorted file has it.
std::size_t FirstNotBefore(const std::uint8_t* entries, std::size_t from, std::size_t end, std::string_view text) {
  while (from < end) {
    const std::size_t middle = from + (end - from) / 2;
    if (std::memcmp(entries + middle * kEntry + kNameAt, text.data(), text.size()) < 0) from = middle + 1;
    else end = middle;
  }
  return from;
}

}  // namespace

IndexNameSearch::IndexNameSearch(std::span<const std::uint8_t> index, std::size_t from, std::string_view text,
                                 const IndexScanTuning& tuning)
    : result_(index.size() / kEntry) {
  const std::size_t count = index.size() / kEntry;
  if (text.empty() || text.size() > kIndexNameLength || from >= count) return;
  const std::uint8_t* const entries = index.data();
  std::size_t end = count;
  // A hit at the start of a name bounds the search: no entry after it can
  // come first.
  const std::size_t bound = FirstNotBefore(entries, from, count, text);
  if (bound < count && StartsWith(entries + bound * kEntry, text)) end = bound;
  // A short run on the calling thread alone; a long one with helpers,
  // started at once, while the caller goes on with its own work.
  if (end - from <= tuning.aloneEntries) {
    result_ = FirstHitIn(entries, from, end, text);
    return;
  }
  spread_ = std::make_shared<SpreadSearch>(entries, from, end, text, tuning);
  SpreadSearch::Start(spread_);
}

IndexNameSearch::~IndexNameSearch() { Result(); }

std::size_t IndexNameSearch::Result() {
  if (spread_) {
    result_ = spread_->Finish();
    spread_.reset();
  }
  return result_;
}

std::size_t FirstEntryContaining(std::span<const std::uint8_t> index, std::size_t from, std::string_view text,
                                 const IndexScanTuning& tuning) {
  return IndexNameSearch(index, from, text, tuning).Result();
}

}  // namespace lumora
