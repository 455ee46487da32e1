#include "config/dir_list_record.h"

namespace lumora {

void EncodeDirList(const DirListRecord& record, std::span<std::uint8_t, kDirListRecordLength> out) {
  Put(out, dir_list_field::kDirFile, record.DirFile);
  Put(out, dir_list_field::kSubdirectory, record.Subdirectory);
  Put(out, dir_list_field::kCategory, record.Category);
  Put(out, dir_list_field::kSecurityLevel, record.SecurityLevel);
}

std::array<std::uint8_t, kDirListRecordLength> EncodeDirList(const DirListRecord& record) {
  std::array<std::uint8_t, kDirListRecordLength> out{};
  EncodeDirList(record, out);
  return out;
}

DirListRecord DecodeDirList(std::span<const std::uint8_t, kDirListRecordLength> in) {
  DirListRecord record;
  record.DirFile = Get(in, dir_list_field::kDirFile);
  record.Subdirectory = Get(in, dir_list_field::kSubdirectory);
  record.Category = Get(in, dir_list_field::kCategory);
  record.SecurityLevel = Get(in, dir_list_field::kSecurityLevel);
  return record;
}

std::vector<DirListRecord> DecodeDirListFile(std::span<const std::uint8_t> bytes) {
  std::vector<DirListRecord> records;
  const std::size_t count = bytes.size() / kDirListRecordLength;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    records.push_back(DecodeDirList(
        bytes.subspan(i * kDirListRecordLength).first<kDirListRecordLength>()));
  }
  return records;
}

std::vector<std::uint8_t> EncodeDirListFile(const std::vector<DirListRecord>& records) {
  std::vector<std::uint8_t> bytes(records.size() * kDirListRecordLength);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EncodeDirList(records[i], std::span<std::uint8_t>(bytes)
                                  .subspan(i * kDirListRecordLength)
                                  .first<kDirListRecordLength>());
  }
  return bytes;
}

}  // namespace lumora
