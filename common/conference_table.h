#pragma once
// The conference data file NodeHomeDir + "\LMCONF.@@@", held open for the
// whole run of the configuration utility: a 2-byte header with the record
// length (500), then one 500-byte ConferenceRecord per conference, conference
// k at byte offset 2 + 500 x k. Records are only appended or rewritten in
// place; there is no delete.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/conference_record.h"
#include "common/dos_file.h"

namespace lumora {

class Dos;

class ConferenceTable {
 public:
  ConferenceTable() = default;
  ConferenceTable(const ConferenceTable&) = delete;
  ConferenceTable& operator=(const ConferenceTable&) = delete;

  // Opens the file (creating it when missing) and loads it: a file of 2
  // bytes or less gets the fresh header F4 01 00 00 and holds no conference;
  // otherwise the header gives the record length and the count is the
  // length \ record length. Conference 0 is read into MainConfCopy.
  //
  // A header whose record length is not 500 is refused: no other length was
  // ever written, the maintenance utility counts the file in 500-byte
  // records, and a shorter length would make every rewrite overlap the next
  // record. Then, and when the file cannot be opened, the result is false,
  // *error says which file is at fault and why, and the file is left
  // exactly as it was.
  bool Open(Dos& dos, std::string_view nodeHomeDir, std::string* error);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // The DOS name the file was opened under.
  const std::string& FileName() const { return fileName_; }
  int RecordLength() const { return recordLength_; }
  // The number of conferences now, and as loaded at start-up (the user-file
  // update compares the two).
  std::int32_t ConfCount() const { return confCount_; }
  std::int32_t LoadedConfCount() const { return loadedConfCount_; }
  // Conference 0 as loaded, or as first appended in this run; the template
  // of every conference added later.
  const ConferenceRecord& MainConfCopy() const { return mainConfCopy_; }

  // Byte offset of conference k.
  std::int64_t RecordOffset(std::int32_t k) const {
    return ConferenceRecordOffset(recordLength_, k);
  }

  // Reads conference k (0 .. ConfCount - 1). A record the file holds only in
  // part reads as zero bytes where the file ends. False for a number out of
  // range or a failed read.
  bool Read(std::int32_t k, ConferenceRecord& record);
  // Rewrites conference k (0 .. ConfCount - 1) in place.
  bool Write(std::int32_t k, const ConferenceRecord& record);
  // Writes the record as conference ConfCount and counts it; when it is the
  // first conference it also becomes MainConfCopy. Refused (false) when
  // there are already 1024 conferences; a failed write leaves the count as
  // it was.
  bool Append(const ConferenceRecord& record);

 private:
  DosFile file_;
  std::string fileName_;
  int recordLength_ = static_cast<int>(kConferenceRecordLength);
  std::int32_t confCount_ = 0;
  std::int32_t loadedConfCount_ = 0;
  ConferenceRecord mainConfCopy_;
};

}  // namespace lumora
