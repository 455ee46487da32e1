#include "maint/user_lookup.h"

#include <array>

#include "common/dos_file.h"
#include "common/record_layout.h"
#include "common/user_records.h"
#include "maint/user_field_editors.h"
#include "maint/user_index.h"

namespace lumora {

std::optional<NameHit> FindUserByName(Dos& dos, const IndexFileOf& indexFileOf,
                                      std::string_view text, int afterPosition) {
  if (text.empty() || text[0] < 'A' || text[0] > 'Z') return std::nullopt;
  if (text.find("  ") != std::string_view::npos) return std::nullopt;
  const std::string wanted = TrimRight(text);
  DosFile index;
  if (!index.Open(dos, indexFileOf(text[0]), OpenMode::kRead)) {
    dos.ClearError();
    return std::nullopt;
  }
  constexpr auto kLength = static_cast<std::int64_t>(kIndexRecordLength);
  const std::int64_t entries = index.Size() / kLength;
  std::array<std::uint8_t, kIndexRecordLength> bytes{};
  for (std::int64_t position = afterPosition + 1; position <= entries; ++position) {
    if (index.ReadAt((position - 1) * kLength, bytes) != bytes.size()) break;
    // Records above 32767 read negative and are passed over, as the board
    // does.
    const std::int16_t record = IndexEntryRecord(bytes);
    const std::string_view name = IndexEntryName(bytes);
    if (record > 0 && name.find(wanted) != std::string_view::npos) {
      return NameHit{record, static_cast<int>(position)};
    }
  }
  return std::nullopt;
}

bool UserMatches(const UserSearch& search, std::span<const std::uint8_t> record) {
  if (record.size() < kUserRecordLength) return false;
  if (search.kind == UserSearch::Kind::kLevel) {
    return record[user_field::kSecurityLevel.offset] == search.level;
  }
  if (search.text.empty()) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(record.data()), kUserRecordLength);
  return bytes.find(search.text) != std::string_view::npos;
}

std::string SearchTextOf(std::string_view typed) {
  std::size_t end = typed.find("  ");
  const std::size_t nul = typed.find('\0');
  if (nul < end) end = nul;
  std::string text(typed.substr(0, end));
  if (text.size() > kIndexNameLength) text.resize(kIndexNameLength);
  return text;
}

int StepRecord(int current, int count, Command command) {
  if (count < 1) return 0;
  int next = current;
  if (command == Command::kPageDown) next = current + 1;
  else if (command == Command::kPageUp) next = current - 1;
  else if (command == Command::kForward20) next = current + 20;
  else if (command == Command::kBack20) next = current - 20;
  else if (command == Command::kTop) return 1;
  else if (command == Command::kBottom) return count;
  if (next > count) return 1;
  if (next < 1) return count;
  return next;
}

std::string ScreenDateOf(std::string_view yymmdd) {
  std::string date(yymmdd.substr(0, 6));
  date.resize(6, ' ');
  return date.substr(2, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 2);
}

std::string StoredDateOf(std::string_view mmddyy) {
  std::string date(mmddyy.substr(0, 8));
  date.resize(8, ' ');
  return date.substr(6, 2) + date.substr(0, 2) + date.substr(3, 2);
}

}  // namespace lumora
