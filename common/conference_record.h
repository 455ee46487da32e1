#pragma once
// The conference data file LMCONF.@@@ and the two small records derived
// from it: the per-conference security record of lmconf.sec and the binary
// Userdate record. Encoding and decoding only; the files themselves are
// opened elsewhere.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/record_layout.h"

namespace lumora {

// ---- LMCONF.@@@ -------------------------------------------------------------

constexpr std::size_t kConferenceRecordLength = 500;
constexpr int kMaxConferences = 1024;

// The file starts with the record length as an int16. A fresh file is given
// the 32-bit value 500; the first record then overwrites bytes 2 and 3.
constexpr std::size_t kConferenceHeaderLength = 2;
constexpr std::array<std::uint8_t, 4> kFreshConferenceHeader = {0xF4, 0x01, 0x00, 0x00};

namespace conference_field {
constexpr TextField kMsgBase{"MsgBase", 0, 40};
constexpr TextField kConfName{"ConfName", 40, 25};
constexpr TextField kDirListFile{"DirListFile", 65, 35};
constexpr TextField kDlPathFile{"DlPathFile", 100, 30};
constexpr TextField kPubUploadDir{"PubUploadDir", 130, 30};
constexpr TextField kPrivUploadDir{"PrivUploadDir", 160, 30};
constexpr TextField kPubUploadList{"PubUploadList", 190, 30};
constexpr TextField kPrivUploadList{"PrivUploadList", 220, 30};
constexpr TextField kDirMenuFile{"DirMenuFile", 250, 30};
constexpr UInt8Field kEcho{"Echo", 280, 1};
constexpr UInt8Field kReadLevel{"ReadLevel", 281, 1};
constexpr UInt8Field kReplyLevel{"ReplyLevel", 282, 1};
constexpr UInt8Field kWriteLevel{"WriteLevel", 283, 1};
constexpr UInt8Field kPublic{"Public", 284, 1};
constexpr UInt8Field kMsgBlocks{"MsgBlocks", 285, 1};
constexpr UInt8Field kPubUploadLevel{"PubUploadLevel", 286, 1};
constexpr UInt8Field kPrivUploadLevel{"PrivUploadLevel", 287, 1};
constexpr TextField kDirIndexFile{"DirIndexFile", 288, 30};
constexpr TextField kDoorMenuFile{"DoorMenuFile", 318, 30};
constexpr TextField kDoorListFile{"DoorListFile", 348, 30};
constexpr TextField kBltMenuFile{"BltMenuFile", 378, 30};
constexpr TextField kBltListFile{"BltListFile", 408, 30};
constexpr UInt8Field kPrivMailOnly{"PrivMailOnly", 438, 1};
// No field writes these bytes; they keep whatever the record held.
constexpr KeptField kTail{"Tail", 439, 61};
}  // namespace conference_field

constexpr std::array<RecordField, 24> kConferenceLayout = {
    conference_field::kMsgBase.Describe(),        conference_field::kConfName.Describe(),
    conference_field::kDirListFile.Describe(),    conference_field::kDlPathFile.Describe(),
    conference_field::kPubUploadDir.Describe(),   conference_field::kPrivUploadDir.Describe(),
    conference_field::kPubUploadList.Describe(),  conference_field::kPrivUploadList.Describe(),
    conference_field::kDirMenuFile.Describe(),    conference_field::kEcho.Describe(),
    conference_field::kReadLevel.Describe(),      conference_field::kReplyLevel.Describe(),
    conference_field::kWriteLevel.Describe(),     conference_field::kPublic.Describe(),
    conference_field::kMsgBlocks.Describe(),      conference_field::kPubUploadLevel.Describe(),
    conference_field::kPrivUploadLevel.Describe(), conference_field::kDirIndexFile.Describe(),
    conference_field::kDoorMenuFile.Describe(),   conference_field::kDoorListFile.Describe(),
    conference_field::kBltMenuFile.Describe(),    conference_field::kBltListFile.Describe(),
    conference_field::kPrivMailOnly.Describe(),   conference_field::kTail.Describe(),
};
static_assert(TilesExactly(kConferenceLayout, kConferenceRecordLength));

// One conference. Texts are held without their trailing blanks; one-byte
// fields hold 0..255. `Tail` is carried byte for byte, so a record read and
// written back keeps whatever the board stored there; it is zero in a record
// built from scratch.
struct ConferenceRecord {
  std::string MsgBase;
  std::string ConfName;
  std::string DirListFile;
  std::string DlPathFile;
  std::string PubUploadDir;
  std::string PrivUploadDir;
  std::string PubUploadList;
  std::string PrivUploadList;
  std::string DirMenuFile;
  std::uint8_t Echo = 0;
  std::uint8_t ReadLevel = 0;
  std::uint8_t ReplyLevel = 0;
  std::uint8_t WriteLevel = 0;
  std::uint8_t Public = 0;
  std::uint8_t MsgBlocks = 0;
  std::uint8_t PubUploadLevel = 0;
  std::uint8_t PrivUploadLevel = 0;
  std::string DirIndexFile;
  std::string DoorMenuFile;
  std::string DoorListFile;
  std::string BltMenuFile;
  std::string BltListFile;
  std::uint8_t PrivMailOnly = 0;
  std::array<std::uint8_t, conference_field::kTail.width> Tail{};

  bool operator==(const ConferenceRecord&) const = default;
};

// Texts longer than their field are cut; shorter ones are padded with blanks.
void EncodeConference(const ConferenceRecord& record,
                      std::span<std::uint8_t, kConferenceRecordLength> out);
std::array<std::uint8_t, kConferenceRecordLength> EncodeConference(const ConferenceRecord& record);
ConferenceRecord DecodeConference(std::span<const std::uint8_t, kConferenceRecordLength> in);

// The record length stored in the first two bytes of the file. A length
// that is not positive (a damaged header) is taken as 500, the only length
// ever written, so that offsets and the count stay meaningful.
int DecodeRecordLength(std::span<const std::uint8_t, kConferenceHeaderLength> header);

// The number of conferences in a file of that length: the whole part of
// length / record length (the header never counts as a record).
std::int64_t ConferenceCount(std::int64_t file_length, int record_length);

// Byte offset of conference k (0-based).
std::int64_t ConferenceRecordOffset(int record_length, std::int64_t k);

// What loading makes of the file: a file of 2 bytes or less gets a fresh
// header and holds no conference; otherwise the header gives the length.
struct ConferenceFileShape {
  int RecordLength = static_cast<int>(kConferenceRecordLength);
  std::int64_t ConfCount = 0;
  bool NeedsFreshHeader = false;
};
ConferenceFileShape ShapeOfConferenceFile(std::int64_t file_length,
                                          std::span<const std::uint8_t> first_bytes);

// ---- lmconf.sec -------------------------------------------------------------

constexpr std::size_t kConfSecRecordLength = 4;

struct ConfSecRecord {
  std::int16_t ReadLevel = 0;
  std::int16_t Public = 0;

  bool operator==(const ConfSecRecord&) const = default;
};

ConfSecRecord ConfSecFor(const ConferenceRecord& conference);
void EncodeConfSec(const ConfSecRecord& record, std::span<std::uint8_t, kConfSecRecordLength> out);
ConfSecRecord DecodeConfSec(std::span<const std::uint8_t, kConfSecRecordLength> in);

// ---- Userdate -----------------------------------------------------------------

constexpr std::size_t kUserDateRecordLength = 18;
constexpr std::size_t kUserDateTextWidth = 8;

// One record of the binary Userdate file, built from one line of its older
// text form.
struct UserDateRecord {
  double Column1Value = 0;         // numeric value of columns 1-10
  std::int16_t Column12Value = 0;  // numeric value from column 12 on, rounded
  std::string Column16Text;        // from column 16 on, 8 characters

  bool operator==(const UserDateRecord&) const = default;
};

void EncodeUserDate(const UserDateRecord& record,
                    std::span<std::uint8_t, kUserDateRecordLength> out);
UserDateRecord DecodeUserDate(std::span<const std::uint8_t, kUserDateRecordLength> in);

// Builds the record from one text line (a trailing CR or LF is ignored).
UserDateRecord UserDateFromTextLine(std::string_view line);

// Only a file above 13 bytes whose size is not a multiple of 18 is still in
// the text form and needs converting.
bool UserdateNeedsConversion(std::int64_t file_size);

// The decimal number at the start of the text: leading blanks are skipped,
// then an optional sign, digits with an optional decimal point and an
// optional exponent (E or D). Reading stops at the first character that
// cannot continue the number; no number gives 0.
double LeadingNumber(std::string_view text);

// Rounds to the nearest integer, halves to the even neighbour, and keeps the
// result inside the int16 range.
std::int16_t RoundToInt16(double value);

}  // namespace lumora
