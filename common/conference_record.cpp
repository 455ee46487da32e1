/*
 * Converts conference, ConfSec and user-date records between structs and their fixed-length bytes,
 * and works out a conference file's shape from its length and first bytes. Encoding and decoding a
 * conference run over the same binding tables, so both directions agree on the fields.
 * ShapeOfConferenceFile supplies the record length that ConferenceCount and ConferenceRecordOffset
 * work with. UserDateFromTextLine builds a record from a line of text, with LeadingNumber and
 * RoundToInt16 as its number readers.
 */
#include "common/conference_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace lumora {
namespace {

namespace cf = conference_field;

// Which member holds which field; encoder and decoder walk the same lists.
struct TextBinding {
  TextField field;
  std::string ConferenceRecord::*member;
};
struct ByteBinding {
  UInt8Field field;
  std::uint8_t ConferenceRecord::*member;
};

// A text field added to the layout needs a row here and a larger array size, or the static_assert
// below stops the build.
constexpr std::array<TextBinding, 14> kTextBindings = {{
    {cf::kMsgBase, &ConferenceRecord::MsgBase},
    {cf::kConfName, &ConferenceRecord::ConfName},
    {cf::kDirListFile, &ConferenceRecord::DirListFile},
    {cf::kDlPathFile, &ConferenceRecord::DlPathFile},
    {cf::kPubUploadDir, &ConferenceRecord::PubUploadDir},
    {cf::kPrivUploadDir, &ConferenceRecord::PrivUploadDir},
    {cf::kPubUploadList, &ConferenceRecord::PubUploadList},
    {cf::kPrivUploadList, &ConferenceRecord::PrivUploadList},
    {cf::kDirMenuFile, &ConferenceRecord::DirMenuFile},
    {cf::kDirIndexFile, &ConferenceRecord::DirIndexFile},
    {cf::kDoorMenuFile, &ConferenceRecord::DoorMenuFile},
    {cf::kDoorListFile, &ConferenceRecord::DoorListFile},
    {cf::kBltMenuFile, &ConferenceRecord::BltMenuFile},
    {cf::kBltListFile, &ConferenceRecord::BltListFile},
}};

constexpr std::array<ByteBinding, 9> kByteBindings = {{
    {cf::kEcho, &ConferenceRecord::Echo},
    {cf::kReadLevel, &ConferenceRecord::ReadLevel},
    {cf::kReplyLevel, &ConferenceRecord::ReplyLevel},
    {cf::kWriteLevel, &ConferenceRecord::WriteLevel},
    {cf::kPublic, &ConferenceRecord::Public},
    {cf::kMsgBlocks, &ConferenceRecord::MsgBlocks},
    {cf::kPubUploadLevel, &ConferenceRecord::PubUploadLevel},
    {cf::kPrivUploadLevel, &ConferenceRecord::PrivUploadLevel},
    {cf::kPrivMailOnly, &ConferenceRecord::PrivMailOnly},
}};

// Every field of the layout is bound exactly once (the tail is copied as a block).
static_assert(kTextBindings.size() + kByteBindings.size() + 1 == kConferenceLayout.size());

}  // namespace

void EncodeConference(const ConferenceRecord& record,
                      std::span<std::uint8_t, kConferenceRecordLength> out) {
  for (const TextBinding& b : kTextBindings) Put(out, b.field, record.*(b.member));
  for (const ByteBinding& b : kByteBindings) Put(out, b.field, record.*(b.member));
  std::ranges::copy(record.Tail, MutableFieldBytes(out, cf::kTail).begin());
}

std::array<std::uint8_t, kConferenceRecordLength> EncodeConference(const ConferenceRecord& record) {
  std::array<std::uint8_t, kConferenceRecordLength> out{};
  EncodeConference(record, out);
  return out;
}

ConferenceRecord DecodeConference(std::span<const std::uint8_t, kConferenceRecordLength> in) {
  ConferenceRecord record;
  for (const TextBinding& b : kTextBindings) record.*(b.member) = Get(in, b.field);
  for (const ByteBinding& b : kByteBindings) record.*(b.member) = Get(in, b.field);
  std::ranges::copy(FieldBytes(in, cf::kTail), record.Tail.begin());
  return record;
}

int DecodeRecordLength(std::span<const std::uint8_t, kConferenceHeaderLength> header) {
  // A zero or negative length word means the default record length.
  const int length = ReadInt16LE(header, 0);
  return length > 0 ? length : static_cast<int>(kConferenceRecordLength);
}

std::int64_t ConferenceCount(std::int64_t file_length, int record_length) {
  if (record_length <= 0 || file_length <= 0) return 0;
  // The length still includes the header, which changes nothing while it is shorter than one
  // record. A partial record at the end is dropped: 350 bytes with records of 100 give 3.
  return file_length / record_length;
}

std::int64_t ConferenceRecordOffset(int record_length, std::int64_t k) {
  return static_cast<std::int64_t>(kConferenceHeaderLength) + record_length * k;
}

ConferenceFileShape ShapeOfConferenceFile(std::int64_t file_length,
                                          std::span<const std::uint8_t> first_bytes) {
  ConferenceFileShape shape;
  // A file with nothing after its header, or too few bytes to read the header from, keeps the
  // shape's default values and asks for a new header. The size test must come before the call of
  // first below, which requires that many bytes.
  if (file_length <= static_cast<std::int64_t>(kConferenceHeaderLength) ||
      first_bytes.size() < kConferenceHeaderLength) {
    shape.NeedsFreshHeader = true;
    return shape;
  }
  shape.RecordLength = DecodeRecordLength(first_bytes.first<kConferenceHeaderLength>());
  shape.ConfCount = ConferenceCount(file_length, shape.RecordLength);
  return shape;
}

ConfSecRecord ConfSecFor(const ConferenceRecord& conference) {
  return {conference.ReadLevel, conference.Public};
}

void EncodeConfSec(const ConfSecRecord& record, std::span<std::uint8_t, kConfSecRecordLength> out) {
  WriteInt16LE(out, 0, record.ReadLevel);
  WriteInt16LE(out, 2, record.Public);
}

ConfSecRecord DecodeConfSec(std::span<const std::uint8_t, kConfSecRecordLength> in) {
  return {ReadInt16LE(in, 0), ReadInt16LE(in, 2)};
}

void EncodeUserDate(const UserDateRecord& record,
                    std::span<std::uint8_t, kUserDateRecordLength> out) {
  // Offsets 0, 8 and 10 follow from the eight-byte double and the two-byte integer before the
  // text; DecodeUserDate must use the same ones.
  WriteDoubleLE(out, 0, record.Column1Value);
  WriteInt16LE(out, 8, record.Column12Value);
  WriteText(out, 10, kUserDateTextWidth, record.Column16Text);
}

UserDateRecord DecodeUserDate(std::span<const std::uint8_t, kUserDateRecordLength> in) {
  return {ReadDoubleLE(in, 0), ReadInt16LE(in, 8), ReadText(in, 10, kUserDateTextWidth)};
}

UserDateRecord UserDateFromTextLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // Columns count from 1, so column 12 is index 11. A line that ends earlier gives an empty piece,
  // which reads as 0 or as empty text, where substr past the end would throw.
  auto from_column = [line](std::size_t column) {
    return column - 1 < line.size() ? line.substr(column - 1) : std::string_view{};
  };
  UserDateRecord record;
  record.Column1Value = LeadingNumber(line.substr(0, 10));
  record.Column12Value = RoundToInt16(LeadingNumber(from_column(12)));
  record.Column16Text = std::string(from_column(16).substr(0, kUserDateTextWidth));
  return record;
}

bool UserdateNeedsConversion(std::int64_t file_size) {
  return file_size > 13 && file_size % static_cast<std::int64_t>(kUserDateRecordLength) != 0;
}

// Reads the number at the start of the text and ignores what follows: "12abc" gives 12, " -3.5"
// gives -3.5, and text without a digit gives 0.
double LeadingNumber(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  auto is_digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };

  // The number in the form from_chars reads, its sign left out. Besides it,
  // the decimal magnitude is tracked so that a number beyond the double range
  // can be told apart from one too small for it.
  std::string number;
  std::size_t digits = 0;
  // Comes to 3 for 123 and to -1 for 0.05, so the value lies below ten to this power; it is used
  // only when from_chars reports a range error.
  long magnitude = 0;     // position of the first significant digit relative to the point
  bool significant = false;
  for (; is_digit(pos); ++pos, ++digits) {
    number += text[pos];
    if (significant || text[pos] != '0') {
      significant = true;
      ++magnitude;
    }
  }
  if (pos < text.size() && text[pos] == '.') {
    number += '.';
    for (++pos; is_digit(pos); ++pos, ++digits) {
      number += text[pos];
      if (!significant && text[pos] != '0') significant = true;
      if (!significant) --magnitude;
    }
  }
  if (digits == 0) return 0;

  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    std::size_t after = pos + 1;
    bool exponent_negative = false;
    if (after < text.size() && (text[after] == '+' || text[after] == '-')) {
      exponent_negative = text[after] == '-';
      ++after;
    }
    // The exponent belongs to the number only when a digit follows it.
    if (is_digit(after)) {
      // from_chars knows no D exponent, so "1D5" is handed on as "1e5". In "5E" no digit follows,
      // so the E is left out and the result is 5.
      number += exponent_negative ? "e-" : "e";
      long exponent = 0;
      for (pos = after; is_digit(pos); ++pos) {
        number += text[pos];
        // The cap keeps the counter from overflowing on a long run of digits; number still gets
        // them all.
        if (exponent < 100000) exponent = exponent * 10 + (text[pos] - '0');
      }
      magnitude += exponent_negative ? -exponent : exponent;
    }
  }

  if (!significant) return 0;  // only zeros, whatever the exponent

  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::general);
  // from_chars reports too large and too small alike and leaves value unchanged. "1E400" has
  // magnitude 401 and becomes infinity, "1E-400" has -399 and becomes 0.
  if (result.ec == std::errc::result_out_of_range) {
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

std::int16_t RoundToInt16(double value) {
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int16_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int16_t>::max();
  // Clamped before the cast, which is undefined outside the range; an infinity from LeadingNumber
  // ends as 32767 or -32768.
  if (value <= kLow) return std::numeric_limits<std::int16_t>::min();
  if (value >= kHigh) return std::numeric_limits<std::int16_t>::max();
  double whole = std::floor(value);
  const double fraction = value - whole;
  // A half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is
  // odd, and gives -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<std::int16_t>(whole);
}

}  // namespace lumora
