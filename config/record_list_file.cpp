/*
 * Loads a list file's whole records in one read, giving all of them or none.
 */
#include "config/record_list_file.h"

namespace lumora {

std::vector<std::uint8_t> ReadRecordBytes(Dos& dos, std::string_view file, std::size_t recordLength) {
  const std::int32_t size = dos.FileSize(file);
  // Compared as signed, so a negative size also returns empty here. With 32-byte records, 100
  // bytes give 3 records and the last 4 bytes are dropped.
  if (size < static_cast<std::int32_t>(recordLength)) return {};
  const auto count = static_cast<std::int32_t>(static_cast<std::size_t>(size) / recordLength);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * recordLength, ' ');
  dos.ReadRecords(file, bytes, static_cast<std::int32_t>(recordLength), count);
  if (dos.DosError()) return {};
  return bytes;
}

}  // namespace lumora
