#pragma once
// The entries of a conference's list files as the board reads them.
//
// The bulletin list and the download path list are fixed-length records
// back to back (no header, no separators); the number of entries is the
// file size divided by the record length, a remainder is ignored. The
// doors list is a text file: one door per line, eight comma-separated
// items, CR LF line ends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/record_layout.h"

namespace lumora {

// ---- Bulletin list (BLT.LST) ----------------------------------------------

inline constexpr std::size_t kBulletinRecordLength = 30;

namespace bulletin_field {
// Path and file name of one bulletin, CP437, blank-padded.
constexpr FixedTextField kPath{"Path", 0, 30};
}  // namespace bulletin_field

constexpr std::array<RecordField, 1> kBulletinLayout = {bulletin_field::kPath.Describe()};
static_assert(TilesExactly(kBulletinLayout, kBulletinRecordLength));

struct BulletinRecord {
  std::string Path;  // without trailing blanks

  static BulletinRecord Decode(std::span<const std::uint8_t> bytes);
  // Cut to 30 characters, padded with blanks.
  void Encode(std::span<std::uint8_t> bytes) const;
  bool operator==(const BulletinRecord&) const = default;
};

// ---- Download path list (DLPATH.LST) ----------------------------------------

inline constexpr std::size_t kDownloadPathRecordLength = 32;
// The level a new entry gets, and the one a level outside 0-255 read from
// the file is shown (and saved) with.
inline constexpr int kDefaultDownloadSecurity = 10;

namespace download_path_field {
// The download directory, normally ending in "\".
constexpr FixedTextField kPath{"Path", 0, 30};
// Security level needed, 0-255, signed 16-bit little-endian.
constexpr Int16Field kSecurity{"Security", 30, 2};
}  // namespace download_path_field

constexpr std::array<RecordField, 2> kDownloadPathLayout = {
    download_path_field::kPath.Describe(), download_path_field::kSecurity.Describe()};
static_assert(TilesExactly(kDownloadPathLayout, kDownloadPathRecordLength));

struct DownloadPathRecord {
  std::string Path;
  int Security = kDefaultDownloadSecurity;

  static DownloadPathRecord Decode(std::span<const std::uint8_t> bytes);
  void Encode(std::span<std::uint8_t> bytes) const;
  bool operator==(const DownloadPathRecord&) const = default;
};

// ---- Doors list -------------------------------------------------------------

// One door. The items of its line, in file order: 1 FileName, 2 Password,
// 3 Security, 4 (not used: written empty, dropped when read), 5 Sys,
// 6 Path, 7 Login, 8 Shell.
struct DoorEntry {
  std::string FileName;
  std::string Password;
  int Security = 0;
  int Sys = 0;    // -1 yes, 0 no (any non-zero value reads as yes)
  std::string Path;
  int Login = 0;  // -1 yes, 0 no
  std::string Shell = "N";  // one character as typed

  bool operator==(const DoorEntry&) const = default;
};

inline constexpr int kDoorItemCount = 8;

// name,password,20,,-1,C:\DOORS\GAME\,0,N (no line end): texts without
// trailing blanks, numbers in decimal without a blank. A text is enclosed in
// double quotes only when it holds a comma or starts with a blank, so that
// it reads back as one item, unchanged.
std::string FormatDoorLine(const DoorEntry& door);

// Every door of a doors file. Each non-blank line is one door: items end at
// a comma or at the end of the line, leading blanks are skipped, a text
// item may be enclosed in double quotes; missing items are empty (0 for
// numbers) and items beyond the eighth are dropped, so one malformed line
// never shifts the doors after it.
std::vector<DoorEntry> ParseDoorsFile(std::string_view text);

// The lines of the doors, each ended by CR LF.
std::string FormatDoorsFile(std::span<const DoorEntry> doors);

}  // namespace lumora
