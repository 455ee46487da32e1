#pragma once
// What every fixed-record list file must do, for the drivers of the
// bulletin, download path and directory lists: the file reads through the
// list editors' reader, each record decodes, and encoding what was read
// and reading it again gives the same records.
#include <span>
#include <string>
#include <vector>

#include "config/record_list_file.h"
#include "fuzz/fuzz_target.h"

namespace lumora::fuzz {

template <typename Record>
void CheckRecordList(const std::uint8_t* data, std::size_t size, std::size_t recordLength) {
  FuzzBoard& board = FuzzBoard::Get();
  board.Reset();
  board.WriteFile("BBS/LIST.LST", AsText(data, size));
  Dos& dos = board.GetDos();
  const std::vector<Record> records = ReadRecordList<Record>(dos, "C:\\BBS\\LIST.LST", recordLength);
  FUZZ_CHECK(records.size() == (size >= recordLength ? size / recordLength : 0), std::to_string(records.size()));
  const std::vector<std::uint8_t> encoded = EncodeRecordList<Record>(records, recordLength);
  FUZZ_CHECK(encoded.size() == records.size() * recordLength, "");
  // Written as the editor writes it, and read back.
  FUZZ_CHECK(WriteRecordListOrDelete<Record>(dos, "C:\\BBS\\LIST.LST", records, recordLength),
             "the list is written");
  const std::vector<Record> again = ReadRecordList<Record>(dos, "C:\\BBS\\LIST.LST", recordLength);
  FUZZ_CHECK(again == records, "");
  FUZZ_CHECK(!board.ReadFile("BBS/LIST.$$$").size(), "no temporary is left");
}

}  // namespace lumora::fuzz
