#pragma once
// Fixed-layout records as the board's data files hold them: a record is an
// offset table (field name, offset, width, encoding), and every value is read
// and written explicitly at its offset, integers little-endian, text fields
// padded with blanks. Nothing here touches a file.

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lumora {

enum class FieldEncoding {
  kText,        // characters, blank-padded, no terminator
  kUInt8,       // unsigned byte 0..255
  kInt16,       // signed, little-endian
  kInt32,       // signed, little-endian
  kMbfDouble,   // 8-byte Microsoft Binary Format double
  kIeeeDouble,  // 8-byte IEEE 754 double, little-endian
  kBitSet,      // flag i in byte i div 8, bit i mod 8, least significant first
  kKept,        // not interpreted; carried exactly as read
};

// The width an encoding demands, or 0 when any width is allowed.
constexpr std::size_t FixedWidthOf(FieldEncoding encoding) {
  switch (encoding) {
    case FieldEncoding::kUInt8: return 1;
    case FieldEncoding::kInt16: return 2;
    case FieldEncoding::kInt32: return 4;
    case FieldEncoding::kMbfDouble:
    case FieldEncoding::kIeeeDouble: return 8;
    default: return 0;
  }
}

// One row of a record's offset table.
struct RecordField {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
  FieldEncoding encoding;

  constexpr std::size_t end() const { return offset + width; }
};

// A field whose encoding is part of its type, so that the typed accessors
// below cannot be handed a field of the wrong kind.
template <FieldEncoding E>
struct TypedField {
  std::string_view name;
  std::size_t offset;
  std::size_t width;

  static constexpr FieldEncoding kEncoding = E;
  constexpr RecordField Describe() const { return {name, offset, width, E}; }
  constexpr std::size_t end() const { return offset + width; }
};

using FixedTextField = TypedField<FieldEncoding::kText>;
using UInt8Field = TypedField<FieldEncoding::kUInt8>;
using Int16Field = TypedField<FieldEncoding::kInt16>;
using Int32Field = TypedField<FieldEncoding::kInt32>;
using MbfField = TypedField<FieldEncoding::kMbfDouble>;
using IeeeDoubleField = TypedField<FieldEncoding::kIeeeDouble>;
using BitSetField = TypedField<FieldEncoding::kBitSet>;
using KeptField = TypedField<FieldEncoding::kKept>;

// True when the fields, in table order, cover [0, length) without gap or
// overlap and every fixed-width encoding has its width. Meant for
// static_assert next to each record's table.
template <std::size_t N>
constexpr bool TilesExactly(const std::array<RecordField, N>& fields, std::size_t length) {
  std::size_t next = 0;
  for (const RecordField& field : fields) {
    if (field.offset != next || field.width == 0) return false;
    const std::size_t fixed = FixedWidthOf(field.encoding);
    if (fixed != 0 && field.width != fixed) return false;
    next = field.end();
  }
  return next == length;
}

// ---- Raw little-endian access at an offset ------------------------------

inline std::uint8_t ReadUInt8(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset < bytes.size());
  return bytes[offset];
}

inline void WriteUInt8(std::span<std::uint8_t> bytes, std::size_t offset, std::uint8_t value) {
  assert(offset < bytes.size());
  bytes[offset] = value;
}

inline std::int16_t ReadInt16LE(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset + 2 <= bytes.size());
  const auto raw = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  return static_cast<std::int16_t>(raw);
}

inline std::uint16_t ReadUInt16LE(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(ReadInt16LE(bytes, offset));
}

inline void WriteInt16LE(std::span<std::uint8_t> bytes, std::size_t offset, std::int16_t value) {
  assert(offset + 2 <= bytes.size());
  const auto raw = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<std::uint8_t>(raw & 0xFF);
  bytes[offset + 1] = static_cast<std::uint8_t>(raw >> 8);
}

inline std::uint32_t ReadUInt32LE(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset + 4 <= bytes.size());
  std::uint32_t raw = 0;
  for (std::size_t i = 0; i < 4; ++i) raw |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return raw;
}

inline void WriteUInt32LE(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t raw) {
  assert(offset + 4 <= bytes.size());
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

inline std::int32_t ReadInt32LE(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::int32_t>(ReadUInt32LE(bytes, offset));
}

inline void WriteInt32LE(std::span<std::uint8_t> bytes, std::size_t offset, std::int32_t value) {
  WriteUInt32LE(bytes, offset, static_cast<std::uint32_t>(value));
}

inline double ReadDoubleLE(std::span<const std::uint8_t> bytes, std::size_t offset) {
  assert(offset + 8 <= bytes.size());
  std::uint64_t raw = 0;
  for (std::size_t i = 0; i < 8; ++i) raw |= static_cast<std::uint64_t>(bytes[offset + i]) << (8 * i);
  return std::bit_cast<double>(raw);
}

inline void WriteDoubleLE(std::span<std::uint8_t> bytes, std::size_t offset, double value) {
  assert(offset + 8 <= bytes.size());
  const auto raw = std::bit_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < 8; ++i) bytes[offset + i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

// The text of a field without its trailing blanks (other bytes, NUL
// included, are kept: the board sometimes leaves them there).
inline std::string ReadText(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width) {
  assert(offset + width <= bytes.size());
  std::size_t length = width;
  while (length > 0 && bytes[offset + length - 1] == ' ') --length;
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), length);
}

// Writes text left-aligned, cut to the width and padded with blanks.
inline void WriteText(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
                      std::string_view text) {
  assert(offset + width <= bytes.size());
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{' '};
  }
}

// Replaces only the first min(width, length) characters and leaves the rest
// of the field as it was; an empty text leaves the field alone. This is how
// the user editor stores its texts into a record it read before.
inline void OverlayText(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
                        std::string_view text) {
  assert(offset + width <= bytes.size());
  const std::size_t count = text.size() < width ? text.size() : width;
  for (std::size_t i = 0; i < count; ++i) bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
}

// ---- Typed access through a field of the offset table -------------------

inline std::string Get(std::span<const std::uint8_t> bytes, const FixedTextField& f) {
  return ReadText(bytes, f.offset, f.width);
}
inline void Put(std::span<std::uint8_t> bytes, const FixedTextField& f, std::string_view text) {
  WriteText(bytes, f.offset, f.width, text);
}
inline std::uint8_t Get(std::span<const std::uint8_t> bytes, const UInt8Field& f) {
  return ReadUInt8(bytes, f.offset);
}
inline void Put(std::span<std::uint8_t> bytes, const UInt8Field& f, std::uint8_t value) {
  WriteUInt8(bytes, f.offset, value);
}
inline std::int16_t Get(std::span<const std::uint8_t> bytes, const Int16Field& f) {
  return ReadInt16LE(bytes, f.offset);
}
inline void Put(std::span<std::uint8_t> bytes, const Int16Field& f, std::int16_t value) {
  WriteInt16LE(bytes, f.offset, value);
}
inline std::int32_t Get(std::span<const std::uint8_t> bytes, const Int32Field& f) {
  return ReadInt32LE(bytes, f.offset);
}
inline void Put(std::span<std::uint8_t> bytes, const Int32Field& f, std::int32_t value) {
  WriteInt32LE(bytes, f.offset, value);
}
inline double Get(std::span<const std::uint8_t> bytes, const IeeeDoubleField& f) {
  return ReadDoubleLE(bytes, f.offset);
}
inline void Put(std::span<std::uint8_t> bytes, const IeeeDoubleField& f, double value) {
  WriteDoubleLE(bytes, f.offset, value);
}

// The bytes of a field, for bit sets and kept areas.
template <FieldEncoding E>
std::span<const std::uint8_t> FieldBytes(std::span<const std::uint8_t> bytes, const TypedField<E>& f) {
  assert(f.end() <= bytes.size());
  return bytes.subspan(f.offset, f.width);
}
template <FieldEncoding E>
std::span<std::uint8_t> MutableFieldBytes(std::span<std::uint8_t> bytes, const TypedField<E>& f) {
  assert(f.end() <= bytes.size());
  return bytes.subspan(f.offset, f.width);
}

}  // namespace lumora
