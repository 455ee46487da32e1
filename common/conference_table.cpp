/*
 * Maps conference numbers to fixed-length records in one open DosFile. Open settles the record
 * length and the count; that count then bounds Read, Write and Append, so these return false until
 * Open has succeeded. After that Append raises the count and Close sets it back to zero.
 */
#include "common/conference_table.h"

#include <array>

#include "common/board.h"
#include "common/services.h"

namespace lumora {

bool ConferenceTable::Open(Dos& dos, std::string_view nodeHomeDir, std::string* error) {
  Close();
  fileName_ = ConferenceFileName(nodeHomeDir);
  const auto fail = [&](const std::string& why) {
    file_.Close();
    confCount_ = loadedConfCount_ = 0;
    if (error != nullptr) *error = why;
    return false;
  };

  if (!file_.Open(dos, fileName_, OpenMode::kReadWrite)) {
    return fail("The conference file " + fileName_ + " cannot be opened.");
  }
  const std::int64_t length = file_.Size();
  if (length < 0) return fail("The size of the conference file " + fileName_ + " cannot be read.");

  if (length <= static_cast<std::int64_t>(kConferenceHeaderLength)) {
    // The first record overwrites bytes 2 and 3 of this header.
    if (!file_.WriteAt(0, kFreshConferenceHeader)) {
      return fail("The conference file " + fileName_ + " cannot be written.");
    }
    recordLength_ = static_cast<int>(kConferenceRecordLength);
    confCount_ = 0;
  } else {
    std::array<std::uint8_t, kConferenceHeaderLength> header{};
    if (file_.ReadAt(0, header) != header.size()) {
      return fail("The conference file " + fileName_ + " cannot be read.");
    }
    const int stored = ReadInt16LE(header, 0);
    if (stored != static_cast<int>(kConferenceRecordLength)) {
      return fail("The conference file " + fileName_ + " is damaged: its header gives a record length of " +
                  std::to_string(stored) + " instead of 500. The file was left as it is.");
    }
    recordLength_ = stored;
    // The division leaves room for the header: 1502 bytes give 1502 / 500 = 3 records. A file of
    // 1500 bytes also gives 3, though its third record lacks the last 2 bytes, while 1402 bytes
    // give 2.
    confCount_ = static_cast<std::int32_t>(ConferenceCount(length, recordLength_));
  }

  loadedConfCount_ = confCount_;
  // Cleared first so that an empty file does not keep the template of a file opened earlier. The
  // count must already be set here, because Read checks its number against it.
  mainConfCopy_ = ConferenceRecord{};
  if (confCount_ > 0 && !Read(0, mainConfCopy_)) {
    return fail("The conference file " + fileName_ + " cannot be read.");
  }
  return true;
}

void ConferenceTable::Close() {
  file_.Close();
  confCount_ = loadedConfCount_ = 0;
}

bool ConferenceTable::Read(std::int32_t k, ConferenceRecord& record) {
  if (!file_.IsOpen() || k < 0 || k >= confCount_) return false;
  std::array<std::uint8_t, kConferenceRecordLength> bytes{};
  // A short read (a partly written last record) leaves the rest zero.
  file_.ReadAt(RecordOffset(k), bytes);
  record = DecodeConference(bytes);
  return true;
}

// Rewriting conference 0 does not touch mainConfCopy_, which stays as loaded or first appended.
bool ConferenceTable::Write(std::int32_t k, const ConferenceRecord& record) {
  if (!file_.IsOpen() || k < 0 || k >= confCount_) return false;
  return file_.WriteAt(RecordOffset(k), EncodeConference(record));
}

bool ConferenceTable::Append(const ConferenceRecord& record) {
  if (!file_.IsOpen() || confCount_ >= kMaxConferences) return false;
  // The count goes up after the write succeeds, so a failed attempt leaves its slot uncounted and
  // the next Append writes at the same offset.
  if (!file_.WriteAt(RecordOffset(confCount_), EncodeConference(record))) return false;
  ++confCount_;
  if (confCount_ == 1) mainConfCopy_ = record;
  return true;
}

}  // namespace lumora
