// LMCONF.@@@ and the records derived from it: any file opens or is refused
// cleanly, every record decodes, encodes and decodes to the same record,
// and lmconf.sec and Userdate records survive their round trips.
#include <algorithm>

#include "common/conference_record.h"
#include "common/conference_table.h"
#include "common/user_files.h"
#include "fuzz/fuzz_target.h"

LUMORA_FUZZ_TARGET(conference) {
  using namespace lumora;
  const std::string_view bytes = fuzz::AsText(data, size);
  fuzz::FuzzBoard& board = fuzz::FuzzBoard::Get();
  // The board is shared between runs, so it is reset to keep files of an earlier input from
  // affecting this one.
  board.Reset();
  board.WriteFile("BBS/LMCONF.@@@", bytes);
  Dos& dos = board.GetDos();

  const std::span<const std::uint8_t> all(data, size);
  // The shape is worked out from the file size and at most the first four bytes; shorter input
  // passes what it has. The check below holds even for an empty file.
  const ConferenceFileShape shape =
      ShapeOfConferenceFile(static_cast<std::int64_t>(size), all.first(std::min<std::size_t>(size, 4)));
  FUZZ_CHECK(shape.RecordLength > 0 && shape.ConfCount >= 0, "");

  ConferenceTable table;
  std::string error;
  if (table.Open(dos, "C:\\BBS", &error)) {
    FUZZ_CHECK(table.ConfCount() >= 0 && table.ConfCount() <= kMaxConferences + 1, std::to_string(table.ConfCount()));
    // At most 16 records are checked, which bounds the work for one input.
    for (std::int32_t k = 0; k < std::min<std::int32_t>(table.ConfCount(), 16); ++k) {
      ConferenceRecord record;
      FUZZ_CHECK(table.Read(k, record), std::to_string(k));
      // Decoded records are compared, not bytes, so encoding need not reproduce the file's
      // original bytes.
      const ConferenceRecord again = DecodeConference(EncodeConference(record));
      FUZZ_CHECK(again == record, std::to_string(k));
      // Writing and rereading takes the same record through the file as well, not just through
      // memory.
      FUZZ_CHECK(table.Write(k, record), std::to_string(k));
      ConferenceRecord reread;
      FUZZ_CHECK(table.Read(k, reread) && reread == record, std::to_string(k));
      std::array<std::uint8_t, kConfSecRecordLength> sec{};
      EncodeConfSec(ConfSecFor(record), sec);
      FUZZ_CHECK(DecodeConfSec(sec) == ConfSecFor(record), "");
    }
    table.Close();
  } else {
    FUZZ_CHECK(!error.empty(), "a refusal says why");
  }
  // Reads the file by its path whether or not the table opened; after a successful open it sees
  // the records written back above.
  const std::vector<ConferenceInfo> infos = ReadConferenceInfo(dos, "C:\\BBS\\LMCONF.@@@");
  FUZZ_CHECK(infos.size() <= static_cast<std::size_t>(kMaxConferences), std::to_string(infos.size()));

  // One record straight from the bytes.
  if (size >= kConferenceRecordLength) {
    // Bypasses the table, so the decoder also meets bytes from files that Open refuses.
    const auto record = DecodeConference(all.first<kConferenceRecordLength>());
    FUZZ_CHECK(DecodeConference(EncodeConference(record)) == record, "");
  }
  // Userdate: a text line, and a binary record.
  const UserDateRecord fromText = UserDateFromTextLine(bytes.substr(0, std::min<std::size_t>(size, 80)));
  std::array<std::uint8_t, kUserDateRecordLength> date{};
  EncodeUserDate(fromText, date);
  const UserDateRecord decoded = DecodeUserDate(date);
  // The number must survive exactly, while the text is only checked against its width.
  FUZZ_CHECK(decoded.Column12Value == fromText.Column12Value, "");
  FUZZ_CHECK(decoded.Column16Text.size() <= kUserDateTextWidth, "");
  (void)UserdateNeedsConversion(static_cast<std::int64_t>(size));
  (void)RoundToInt16(LeadingNumber(bytes));
  return 0;
}
