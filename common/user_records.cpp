/*
 * Packs and unpacks what user records store: single-bit flags, 32-bit integers held as 8-byte MBF
 * doubles, and the extended record whose size depends on the conference count. ExtUserLayoutFor
 * computes the sizes and offsets on which the flag set accessors and WidenExtUserRecord depend.
 * Input that does not fit gives a fixed result instead of an error, such as 0 for a number out of
 * range or an empty span for a flag set beyond the record.
 */
#include "common/user_records.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace lumora {

// Flag 10 is bit 2 of byte 1. An index outside the span reads as set, so callers must pass a span
// long enough for their flags.
bool GetFlag(std::span<const std::uint8_t> bits, int i) {
  if (i < 0 || static_cast<std::size_t>(i / 8) >= bits.size()) return true;
  return (bits[i / 8] >> (i % 8) & 1) != 0;
}

// An index outside the span changes nothing.
void SetFlag(std::span<std::uint8_t> bits, int i, bool value) {
  if (i < 0 || static_cast<std::size_t>(i / 8) >= bits.size()) return;
  const auto mask = static_cast<std::uint8_t>(1u << (i % 8));
  if (value) {
    bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | mask);
  } else {
    bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] & ~mask);
  }
}

// An MBF double holds a 56-bit mantissa M whose top bit is implicit (stored
// as the sign), so its value is M x 2^(exponent - 128 - 56).
namespace {
constexpr int kMbfBias = 128;
constexpr int kMbfMantissaBits = 56;
}  // namespace

std::int32_t MbfToLong(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kMbfLength) return 0;
  const int exponent = bytes[7];
  if (exponent == 0) return 0;
  // The sign bit is masked off and the implicit top bit put back in its place.
  std::uint64_t mantissa = 0x80u | (bytes[6] & 0x7Fu);
  for (int i = 5; i >= 0; --i) mantissa = mantissa << 8 | bytes[i];
  const int shift = kMbfBias + kMbfMantissaBits - exponent;
  if (shift <= 0) return 0;  // 2^55 or more
  // Shifting a 64-bit value by 64 or more is undefined, so such tiny numbers become 0 directly.
  // Fractions are dropped toward zero: -2.5 gives -2.
  const std::uint64_t whole = shift >= 64 ? 0 : mantissa >> shift;
  const bool negative = (bytes[6] & 0x80) != 0;
  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int32_t>::max();
  // The negative side reaches one further, so -2147483648 is accepted while 2147483648 gives 0.
  if (whole > kMaxPositive + (negative ? 1 : 0)) return 0;
  const auto magnitude = static_cast<std::int64_t>(whole);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

void LongToMbf(std::int32_t value, std::span<std::uint8_t, kMbfLength> out) {
  std::ranges::fill(out, std::uint8_t{0});
  if (value == 0) return;
  const bool negative = value < 0;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  const auto magnitude = static_cast<std::uint64_t>(negative ? -static_cast<std::int64_t>(value)
                                                             : static_cast<std::int64_t>(value));
  const auto bits = static_cast<int>(std::bit_width(magnitude));  // 1..32
  // Moves the highest set bit to bit 55. For 10, with 4 bits, the top byte is 0xA0, stored as 0x20
  // with exponent 132; reading it back shifts right by 52 and gives 10.
  const std::uint64_t mantissa = magnitude << (kMbfMantissaBits - bits);
  for (std::size_t i = 0; i < 6; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  out[6] = static_cast<std::uint8_t>(((mantissa >> 48) & 0x7F) | (negative ? 0x80 : 0x00));
  out[7] = static_cast<std::uint8_t>(kMbfBias + bits);
}

std::array<std::uint8_t, kMbfLength> LongToMbf(std::int32_t value) {
  std::array<std::uint8_t, kMbfLength> out{};
  LongToMbf(value, out);
  return out;
}

UserRecord::UserRecord(std::span<const std::uint8_t, kUserRecordLength> bytes) {
  std::ranges::copy(bytes, bytes_.begin());
}

void UserRecord::Set(const MbfField& f, std::int32_t value) {
  LongToMbf(value, MutableArea(f).first<kMbfLength>());
}

void UserRecord::SetFileFlags(bool private_files_ok, bool private_files_available) {
  // Starting from a blank, both flags together give 0x23 and neither gives 0x20.
  std::uint8_t flags = ' ';
  if (private_files_ok) flags |= 0x01;
  if (private_files_available) flags |= 0x02;
  Set(user_field::kFileFlags, flags);
}

// The result is empty when the set number is not 1 to 3 or the record is too short for the whole
// set.
std::span<const std::uint8_t> ExtUserLayout::FlagSet(std::span<const std::uint8_t> record,
                                                     int set) const {
  const std::size_t offsets[] = {FlagSet1Offset, FlagSet2Offset, FlagSet3Offset};
  if (set < 1 || set > 3 || offsets[set - 1] + B > record.size()) return {};
  return record.subspan(offsets[set - 1], B);
}

std::span<std::uint8_t> ExtUserLayout::MutableFlagSet(std::span<std::uint8_t> record,
                                                      int set) const {
  const std::size_t offsets[] = {FlagSet1Offset, FlagSet2Offset, FlagSet3Offset};
  if (set < 1 || set > 3 || offsets[set - 1] + B > record.size()) return {};
  return record.subspan(offsets[set - 1], B);
}

// For 50 conferences X is 10, B is 2, the value block takes 40 bytes, the sets start at 40, 42 and
// 44, and L is 46. Up to 40 conferences only ConfCount is filled in.
ExtUserLayout ExtUserLayoutFor(int conf_count) {
  ExtUserLayout layout;
  layout.ConfCount = conf_count;
  if (conf_count <= kUserRecordConferences) return layout;
  layout.X = static_cast<std::size_t>(conf_count - kUserRecordConferences);
  layout.B = (layout.X + 7) / 8;
  layout.ValueBlockLength = 4 * layout.X;
  layout.L = layout.ValueBlockLength + 3 * layout.B;
  layout.FlagSet1Offset = layout.ValueBlockLength;
  layout.FlagSet2Offset = layout.FlagSet1Offset + layout.B;
  layout.FlagSet3Offset = layout.FlagSet2Offset + layout.B;
  return layout;
}

std::vector<std::uint8_t> WidenExtUserRecord(std::span<const std::uint8_t> old_record,
                                             const ExtUserLayout& old_layout,
                                             const ExtUserLayout& new_layout) {
  // A short old record is padded with zeros, so the copies below cannot read past its end.
  std::vector<std::uint8_t> old_bytes(old_layout.L, 0);
  std::copy_n(old_record.begin(), std::min(old_record.size(), old_layout.L), old_bytes.begin());

  std::vector<std::uint8_t> result(new_layout.L, 0);
  const std::size_t kept_values = std::min(old_layout.ValueBlockLength, new_layout.ValueBlockLength);
  std::copy_n(old_bytes.begin(), kept_values, result.begin());
  const std::size_t kept_flags = std::min(old_layout.B, new_layout.B);
  for (int set = 1; set <= 3; ++set) {
    const auto from = old_layout.FlagSet(old_bytes, set);
    const auto to = new_layout.MutableFlagSet(result, set);
    // A blank is 0x20 and has bit 5 set, and the old last byte keeps its unused bits, so the
    // caller has to clear the flags of added conferences itself.
    std::ranges::fill(to, std::uint8_t{' '});
    std::copy_n(from.begin(), kept_flags, to.begin());
  }
  return result;
}

// Input longer than a record is cut, and shorter input leaves the remaining bytes as a new record
// has them.
CoSysopRecord CoSysopRecord::FromStored(std::span<const std::uint8_t> stored) {
  CoSysopRecord record;
  std::copy_n(stored.begin(), std::min(stored.size(), kCoSysopRecordLength), record.bytes_.begin());
  return record;
}

// The vector's length serves as the conference count.
CoSysopRecord CoSysopRecord::Build(const std::vector<bool>& flags) {
  return Build(static_cast<int>(flags.size()), [&flags](int k) { return flags[k]; });
}

}  // namespace lumora
