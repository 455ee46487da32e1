/*
 * Converts one directory list entry between its 96-byte disk form and a DirListRecord, both
 * directions going through the same field descriptors so that their offsets cannot drift apart.
 */
#include "config/dir_list_record.h"

#include <cassert>

namespace lumora {

DirListRecord DirListRecord::Decode(std::span<const std::uint8_t> bytes) {
  // Callers must pass at least 96 bytes; only an assertion checks it.
  assert(bytes.size() >= kDirListRecordLength);
  DirListRecord record;
  record.DirFile = Get(bytes, dir_list_field::kDirFile);
  record.Subdirectory = Get(bytes, dir_list_field::kSubdirectory);
  record.Category = Get(bytes, dir_list_field::kCategory);
  record.SecurityLevel = Get(bytes, dir_list_field::kSecurityLevel);
  return record;
}

// The four fields tile the record without gaps, so the buffer needs no clearing beforehand.
void DirListRecord::Encode(std::span<std::uint8_t> bytes) const {
  assert(bytes.size() >= kDirListRecordLength);
  Put(bytes, dir_list_field::kDirFile, DirFile);
  Put(bytes, dir_list_field::kSubdirectory, Subdirectory);
  Put(bytes, dir_list_field::kCategory, Category);
  Put(bytes, dir_list_field::kSecurityLevel, SecurityLevel);
}

}  // namespace lumora
