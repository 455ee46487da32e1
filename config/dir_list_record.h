#pragma once
// The directory list of a conference: one 96-byte record per file area,
// back to back from the first byte, with no header and no separators. The
// board reads it to find each area's DIR text file, the hard-disk
// subdirectory holding the files, the security level needed and a category.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/record_layout.h"

namespace lumora {

constexpr std::size_t kDirListRecordLength = 96;

namespace dir_list_field {
constexpr FixedTextField kDirFile{"DirFile", 0, 30};            // path and name of the DIR text file
constexpr FixedTextField kSubdirectory{"Subdirectory", 30, 30};  // normally ends in "\"
constexpr FixedTextField kCategory{"Category", 60, 35};          // free text, mixed case
constexpr UInt8Field kSecurityLevel{"SecurityLevel", 95, 1};     // 0-255
}  // namespace dir_list_field

constexpr std::array<RecordField, 4> kDirListLayout = {
    dir_list_field::kDirFile.Describe(),
    dir_list_field::kSubdirectory.Describe(),
    dir_list_field::kCategory.Describe(),
    dir_list_field::kSecurityLevel.Describe(),
};
static_assert(TilesExactly(kDirListLayout, kDirListRecordLength));

// The security level of a new or default entry.
constexpr std::uint8_t kDefaultDirSecurityLevel = 10;

// One area. Texts are held without their trailing blanks.
struct DirListRecord {
  std::string DirFile;
  std::string Subdirectory;
  std::string Category;
  std::uint8_t SecurityLevel = kDefaultDirSecurityLevel;

  bool operator==(const DirListRecord&) const = default;
};

// Texts longer than their field are cut; shorter ones are padded with blanks.
void EncodeDirList(const DirListRecord& record, std::span<std::uint8_t, kDirListRecordLength> out);
std::array<std::uint8_t, kDirListRecordLength> EncodeDirList(const DirListRecord& record);
DirListRecord DecodeDirList(std::span<const std::uint8_t, kDirListRecordLength> in);

// The entries a file of that content holds: its length divided by 96 (a
// remainder is ignored).
std::vector<DirListRecord> DecodeDirListFile(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeDirListFile(const std::vector<DirListRecord>& records);

}  // namespace lumora
