#pragma once
// The 26 user index files UserIndexDir + "pcbndx." + A..Z, through which the
// board finds callers by name: 27-byte records (the user's record number in
// USERS as an int16, the low 16 bits; then the 25-byte name exactly as
// stored), one file per initial letter, in ascending name order. Names whose
// first byte is not an upper-case letter are in no file.
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Dos;

inline constexpr std::size_t kIndexRecordLength = 27;
inline constexpr std::size_t kIndexNameLength = 25;

// One user as the index holds it.
struct IndexEntry {
  std::int32_t Record = 0;  // from 1
  std::array<std::uint8_t, kIndexNameLength> Name{};
};

// A user as the index sorts them: the 25 name bytes, then the full record
// number big-endian, so that comparing whole entries byte by byte orders
// by name and, among equal names, by record number. 29 bytes, no padding.
struct NameRecordEntry {
  std::array<std::uint8_t, kIndexNameLength + 4> bytes;

  static NameRecordEntry Of(std::int32_t record, std::span<const std::uint8_t> name25);
  std::int32_t Record() const;
  std::string_view Name() const {
    return {reinterpret_cast<const char*>(bytes.data()), kIndexNameLength};
  }
  // Byte order of the 29 bytes, as three 8-byte words and the last five
  // bytes (the 25th name byte and the number); inline, as sorts call it
  // millions of times.
  bool operator<(const NameRecordEntry& other) const {
    const std::uint8_t* a = bytes.data();
    const std::uint8_t* b = other.bytes.data();
    for (int i = 0; i < 3; ++i, a += 8, b += 8) {
      const std::uint64_t wa = Word(a), wb = Word(b);
      if (wa != wb) return wa < wb;
    }
    return Tail(a) < Tail(b);
  }

 private:
  // Eight bytes as one number whose order is their byte order.
  static std::uint64_t Word(const std::uint8_t* at) {
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
    return w;
  }
  static std::uint64_t Tail(const std::uint8_t* at) {
    return (std::uint64_t{at[0]} << 32) | (std::uint64_t{at[1]} << 24) | (std::uint64_t{at[2]} << 16) |
           (std::uint64_t{at[3]} << 8) | at[4];
  }
};
static_assert(sizeof(NameRecordEntry) == kIndexNameLength + 4);

// The users of the index, gathered in record order and then turned into
// the contents of the 26 files: sorted by name bytes as unsigned values,
// users with equal names in record order. Each user costs 29 bytes (the
// name and the full record number, which keeps equal names in record
// order); the files are made in the same memory, letter by letter, so
// nothing else grows with the number of users.
class UserIndexTable {
 public:
  // Called with each letter's file (0 for A) as soon as that letter is
  // sorted, A first; false stops the making. The bytes stay valid as long
  // as the table.
  using LetterReady = std::function<bool(int letter, std::span<const std::uint8_t> file)>;

  UserIndexTable() = default;
  UserIndexTable(UserIndexTable&&) = default;
  UserIndexTable& operator=(UserIndexTable&&) = default;

  // Room for this many users, taken at once (and not cleared) so the
  // table never grows by doubling.
  void Reserve(std::size_t users);
  // A user whose name does not start with A..Z is in no file and is not
  // kept.
  void Add(std::int32_t record, std::span<const std::uint8_t> name25);
  // Every user of a block of whole records (of `recordLength` bytes, the
  // name at the start of each), the first of them record `firstRecord`.
  void AddRecords(std::int32_t firstRecord, std::span<const std::uint8_t> records, std::size_t recordLength);
  // Gathers every record of the USERS file of this DOS name, read on a
  // few threads at once into buffers of their own. `counted` is told the
  // number of records once the file is open, `read` the records read so
  // far now and then (both on the calling thread). False (with the error
  // state set) when the file cannot be opened (before `counted`) or read.
  bool Gather(Dos& dos, std::string_view usersName, const std::function<void(std::int32_t records)>& counted,
              const std::function<void(std::int32_t read)>& read);
  std::size_t Size() const { return size_; }
  // Every user added, those in no file included.
  std::int64_t Users() const { return users_; }
  // Sorts, letter by letter, and turns the table into the 26 files' bytes
  // (A first). The spans point into the table; Add must not follow.
  std::array<std::span<const std::uint8_t>, 26> MakeFiles();
  // The same, handing over each letter's file as soon as it is sorted
  // while the letters after it are still being sorted. False when `ready`
  // stopped it.
  bool MakeFiles(const LetterReady& ready);

 private:
  // Users are sorted in parts by their first two name bytes.
  static constexpr std::size_t kParts = 26 * 256;
  static std::size_t PartOf(const std::uint8_t* name) { return static_cast<std::size_t>(name[0] - 'A') * 256 + name[1]; }
  void Grow(std::size_t atLeast);

  std::unique_ptr<NameRecordEntry[]> entries_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::unique_ptr<std::array<std::size_t, kParts>> perPart_ = std::make_unique<std::array<std::size_t, kParts>>();
  std::int64_t users_ = 0;
};

// The contents of the 26 files for the users given in record order (the
// table above, for callers that have the entries at hand).
std::array<std::vector<std::uint8_t>, 26> BuildIndexFiles(const std::vector<IndexEntry>& entries);

}  // namespace lumora
