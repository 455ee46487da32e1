#pragma once
// Reading and writing the list files that are plain fixed-length records
// back to back (bulletins, download paths, directories). A record type
// supplies `static Record Decode(span)` and `void Encode(span) const`.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/services.h"
#include "config/line_list_editor.h"

namespace lumora {

// The bytes of every whole record of the file (size / recordLength records;
// a remainder is ignored). Empty when the file is missing, shorter than one
// record, or cannot be read.
std::vector<std::uint8_t> ReadRecordBytes(Dos& dos, std::string_view file, std::size_t recordLength);

template <typename Record>
std::vector<Record> ReadRecordList(Dos& dos, std::string_view file, std::size_t recordLength) {
  const std::vector<std::uint8_t> bytes = ReadRecordBytes(dos, file, recordLength);
  std::vector<Record> records;
  records.reserve(bytes.size() / recordLength);
  for (std::size_t at = 0; at + recordLength <= bytes.size(); at += recordLength) {
    records.push_back(Record::Decode(std::span(bytes).subspan(at, recordLength)));
  }
  return records;
}

// The records, encoded back to back.
template <typename Record>
std::vector<std::uint8_t> EncodeRecordList(std::span<const Record> records, std::size_t recordLength) {
  std::vector<std::uint8_t> bytes(records.size() * recordLength, ' ');
  for (std::size_t k = 0; k < records.size(); ++k) {
    records[k].Encode(std::span(bytes).subspan(k * recordLength, recordLength));
  }
  return bytes;
}

// Writes exactly the records (WriteListFile: the old file stays whole when
// the write fails); with no records the file is deleted.
template <typename Record>
[[nodiscard]] bool WriteRecordListOrDelete(Dos& dos, std::string_view file, std::span<const Record> records,
                                           std::size_t recordLength) {
  if (records.empty()) {
    dos.KillFile(file);
    dos.ClearError();
    return true;
  }
  return WriteListFile(dos, file, EncodeRecordList(records, recordLength));
}

}  // namespace lumora
