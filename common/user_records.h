#pragma once
// The three parallel user files: USERS (400-byte UserRecord), lmextusr
// (ExtUserRecord, only while there are more than 40 conferences) and the
// co-sysop bitmap (128-byte CoSysopRecord), plus the encodings they use:
// the bit-set convention and Microsoft Binary Format doubles. Encoding and
// decoding only; the files themselves are opened elsewhere.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_layout.h"

namespace lumora {

// ---- Bit sets -------------------------------------------------------------------

// Flag i lives in byte i div 8, bit i mod 8, least significant bit first.
// A position outside the bytes reads as set; it is never written.
bool GetFlag(std::span<const std::uint8_t> bits, int i);
void SetFlag(std::span<std::uint8_t> bits, int i, bool value);

// Fills the bytes with blanks, then sets flags 0..count-1 from flag_of(i):
// the form in which the programs write every flag set they build afresh,
// so the unused bits of the last byte are those of a blank.
template <typename FlagOf>
void FillBlankFlagSet(std::span<std::uint8_t> bits, int count, FlagOf flag_of) {
  for (std::uint8_t& byte : bits) byte = ' ';
  for (int i = 0; i < count; ++i) SetFlag(bits, i, static_cast<bool>(flag_of(i)));
}

// ---- MBF doubles ----------------------------------------------------------------

constexpr std::size_t kMbfLength = 8;

// Value of an 8-byte MBF double truncated toward zero. A value whose
// truncation does not fit in 32 bits, and a field that is not 8 bytes long,
// read as 0; exponent byte 0 is zero.
std::int32_t MbfToLong(std::span<const std::uint8_t> bytes);

// The exact MBF double of the integer; zero is eight zero bytes.
void LongToMbf(std::int32_t value, std::span<std::uint8_t, kMbfLength> out);
std::array<std::uint8_t, kMbfLength> LongToMbf(std::int32_t value);

// ---- UserRecord -------------------------------------------------------------------

constexpr std::size_t kUserRecordLength = 400;

// Flags of conferences 0..39 live in the user record itself, in three
// five-byte flag sets; the first of them is the registration.
constexpr int kUserRecordConferences = 40;
constexpr std::size_t kUserFlagSetWidth = 5;
constexpr std::size_t kUserFlagSet1Offset = 193;
constexpr std::size_t kUserFlagSet2Offset = 198;
constexpr std::size_t kUserFlagSet3Offset = 203;
constexpr std::array<std::size_t, 3> kUserFlagSetOffsets = {
    kUserFlagSet1Offset, kUserFlagSet2Offset, kUserFlagSet3Offset};

// Fields named "Kept..." are not interpreted by these programs: they are
// carried byte for byte and only the board gives them meaning.
namespace user_field {
constexpr TextField kName{"Name", 0, 25};
constexpr TextField kCityState{"CityState", 25, 24};
constexpr TextField kPassword{"Password", 49, 12};
constexpr TextField kDataPhone{"DataPhone", 61, 13};
constexpr TextField kVoicePhone{"VoicePhone", 74, 13};
constexpr TextField kLastCalled{"LastCalled", 87, 6};  // "YYMMDD"
constexpr KeptField kKept93{"Kept93", 93, 5};
constexpr TextField kKept98{"Kept98", 98, 1};  // one character, written back unchanged
constexpr TextField kProtocol{"Protocol", 99, 1};
constexpr UInt8Field kKept100{"Kept100", 100, 1};  // one byte, written back unchanged
constexpr TextField kKept101{"Kept101", 101, 6};   // six characters, written back unchanged
constexpr UInt8Field kSecurityLevel{"SecurityLevel", 107, 1};
constexpr Int16Field kTimesCalled{"TimesCalled", 108, 2};
constexpr UInt8Field kScreenLines{"ScreenLines", 110, 1};
constexpr Int16Field kUploads{"Uploads", 111, 2};
constexpr Int16Field kDownloads{"Downloads", 113, 2};
constexpr MbfField kDownloadedToday{"DownloadedToday", 115, 8};
constexpr KeptField kKept123{"Kept123", 123, 59};
constexpr UInt8Field kFileFlags{"FileFlags", 182, 1};
constexpr Int16Field kTimeUsed{"TimeUsed", 183, 2};
constexpr TextField kExpireDate{"ExpireDate", 185, 6};  // "YYMMDD"
constexpr KeptField kKept191{"Kept191", 191, 2};
constexpr BitSetField kRegistrationFlags{"RegistrationFlags", kUserFlagSet1Offset, kUserFlagSetWidth};
constexpr BitSetField kFlagSet2{"FlagSet2", kUserFlagSet2Offset, kUserFlagSetWidth};
constexpr BitSetField kFlagSet3{"FlagSet3", kUserFlagSet3Offset, kUserFlagSetWidth};
constexpr MbfField kTotalDownloaded{"TotalDownloaded", 208, 8};
constexpr MbfField kTotalUploaded{"TotalUploaded", 216, 8};
constexpr TextField kDeleted{"Deleted", 224, 1};  // "Y" = deleted
constexpr KeptField kRemainder{"Remainder", 225, 175};
}  // namespace user_field

constexpr std::array<RecordField, 29> kUserRecordLayout = {
    user_field::kName.Describe(),           user_field::kCityState.Describe(),
    user_field::kPassword.Describe(),       user_field::kDataPhone.Describe(),
    user_field::kVoicePhone.Describe(),     user_field::kLastCalled.Describe(),
    user_field::kKept93.Describe(),         user_field::kKept98.Describe(),
    user_field::kProtocol.Describe(),       user_field::kKept100.Describe(),
    user_field::kKept101.Describe(),        user_field::kSecurityLevel.Describe(),
    user_field::kTimesCalled.Describe(),    user_field::kScreenLines.Describe(),
    user_field::kUploads.Describe(),        user_field::kDownloads.Describe(),
    user_field::kDownloadedToday.Describe(), user_field::kKept123.Describe(),
    user_field::kFileFlags.Describe(),      user_field::kTimeUsed.Describe(),
    user_field::kExpireDate.Describe(),     user_field::kKept191.Describe(),
    user_field::kRegistrationFlags.Describe(), user_field::kFlagSet2.Describe(),
    user_field::kFlagSet3.Describe(),       user_field::kTotalDownloaded.Describe(),
    user_field::kTotalUploaded.Describe(),  user_field::kDeleted.Describe(),
    user_field::kRemainder.Describe(),
};
static_assert(TilesExactly(kUserRecordLayout, kUserRecordLength));

// One user record. The 400 bytes as read are the record: every accessor
// reads or writes its own field in place, so the areas nobody interprets
// survive a read-modify-write untouched.
class UserRecord {
 public:
  UserRecord() = default;  // 400 zero bytes
  explicit UserRecord(std::span<const std::uint8_t, kUserRecordLength> bytes);

  std::span<const std::uint8_t, kUserRecordLength> bytes() const { return bytes_; }
  std::span<std::uint8_t, kUserRecordLength> mutable_bytes() { return bytes_; }

  std::string Get(const TextField& f) const { return lumora::Get(bytes_, f); }
  std::uint8_t Get(const UInt8Field& f) const { return lumora::Get(bytes_, f); }
  std::int16_t Get(const Int16Field& f) const { return lumora::Get(bytes_, f); }
  std::int32_t Get(const MbfField& f) const { return MbfToLong(FieldBytes(bytes_, f)); }

  // Texts are cut to the field and padded with blanks.
  void Set(const TextField& f, std::string_view text) { Put(bytes_, f, text); }
  void Set(const UInt8Field& f, std::uint8_t value) { Put(bytes_, f, value); }
  void Set(const Int16Field& f, std::int16_t value) { Put(bytes_, f, value); }
  void Set(const MbfField& f, std::int32_t value);
  // Replaces only the first min(width, length) characters of the field.
  void Overlay(const TextField& f, std::string_view text) {
    OverlayText(bytes_, f.offset, f.width, text);
  }

  template <FieldEncoding E>
  std::span<const std::uint8_t> Area(const TypedField<E>& f) const { return FieldBytes(bytes_, f); }
  template <FieldEncoding E>
  std::span<std::uint8_t> MutableArea(const TypedField<E>& f) { return MutableFieldBytes(bytes_, f); }

  // Byte 182: bit 0 = private files OK, bit 1 = private files available.
  // Writing makes the other six bits those of a blank.
  bool PrivateFilesOk() const { return (Get(user_field::kFileFlags) & 0x01) != 0; }
  bool PrivateFilesAvailable() const { return (Get(user_field::kFileFlags) & 0x02) != 0; }
  void SetFileFlags(bool private_files_ok, bool private_files_available);

  // Only "Y" marks a deleted user; writing stores "Y" or "N".
  bool IsDeleted() const { return bytes_[user_field::kDeleted.offset] == 'Y'; }
  void SetDeleted(bool deleted) { bytes_[user_field::kDeleted.offset] = deleted ? 'Y' : 'N'; }

  bool operator==(const UserRecord&) const = default;

 private:
  std::array<std::uint8_t, kUserRecordLength> bytes_{};
};

// ---- ExtUserRecord ----------------------------------------------------------------

// Where the parts of an extended user record lie for a given number of
// conferences: X = N - 40 conferences beyond the user record, B = ceil(X / 8)
// bytes per flag set, length L = 4X + 3B (a 4-byte value per conference, then
// flag sets 1, 2 and 3; flag j = conference 40 + j). With 40 conferences or
// fewer there is no extended record (X = B = L = 0).
struct ExtUserLayout {
  int ConfCount = 0;
  std::size_t X = 0;
  std::size_t B = 0;
  std::size_t L = 0;
  std::size_t ValueBlockOffset = 0;
  std::size_t ValueBlockLength = 0;
  std::size_t FlagSet1Offset = 0;
  std::size_t FlagSet2Offset = 0;
  std::size_t FlagSet3Offset = 0;  // the registration flags

  bool Present() const { return X > 0; }
  // Flag set 1, 2 or 3 of a record of this layout.
  std::span<const std::uint8_t> FlagSet(std::span<const std::uint8_t> record, int set) const;
  std::span<std::uint8_t> MutableFlagSet(std::span<std::uint8_t> record, int set) const;

  bool operator==(const ExtUserLayout&) const = default;
};

ExtUserLayout ExtUserLayoutFor(int conf_count);

// The record of the wider layout made from one of the narrower: the old value
// block followed by zero bytes, each old flag set followed by blanks. An old
// record shorter than its layout (none in the file) counts as zero bytes.
std::vector<std::uint8_t> WidenExtUserRecord(std::span<const std::uint8_t> old_record,
                                             const ExtUserLayout& old_layout,
                                             const ExtUserLayout& new_layout);

// ---- CoSysopRecord ----------------------------------------------------------------

constexpr std::size_t kCoSysopRecordLength = 128;
constexpr int kCoSysopFlags = 1024;  // flag k = co-sysop in conference k

class CoSysopRecord {
 public:
  CoSysopRecord() = default;  // 128 zero bytes, what a read past the end yields

  // As stored: a short read (the file ends early) leaves the rest zero.
  static CoSysopRecord FromStored(std::span<const std::uint8_t> stored);

  // The form every write uses: 128 blanks with flags 0..conf_count-1 set
  // from flag_of(k).
  template <typename FlagOf>
  static CoSysopRecord Build(int conf_count, FlagOf flag_of) {
    CoSysopRecord record;
    FillBlankFlagSet(record.bytes_, conf_count < kCoSysopFlags ? conf_count : kCoSysopFlags,
                     flag_of);
    return record;
  }
  static CoSysopRecord Build(const std::vector<bool>& flags);

  bool Get(int conference) const { return GetFlag(bytes_, conference); }
  void Set(int conference, bool value) { SetFlag(bytes_, conference, value); }

  std::span<const std::uint8_t, kCoSysopRecordLength> bytes() const { return bytes_; }

  bool operator==(const CoSysopRecord&) const = default;

 private:
  std::array<std::uint8_t, kCoSysopRecordLength> bytes_{};
};

}  // namespace lumora
