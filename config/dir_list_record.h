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

// One area. Texts are held without their trailing blanks. The list file is
// these records back to back (see record_list_file.h).
struct DirListRecord {
  std::string DirFile;
  std::string Subdirectory;
  std::string Category;
  std::uint8_t SecurityLevel = kDefaultDirSecurityLevel;

  // From / into 96 bytes; texts longer than their field are cut, shorter
  // ones padded with blanks.
  static DirListRecord Decode(std::span<const std::uint8_t> bytes);
  void Encode(std::span<std::uint8_t> bytes) const;
  bool operator==(const DirListRecord&) const = default;
};

}  // namespace lumora
