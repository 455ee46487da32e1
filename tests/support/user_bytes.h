#pragma once
// User records and index entries as bytes, for tests that compare the user
// files and index files byte for byte.
#include <string>

namespace lumora::testing {

inline std::string Padded(const std::string& text, std::size_t width) {
  return (text + std::string(width, ' ')).substr(0, width);
}

// A user with a name of its own, bytes of its own elsewhere, and the
// last-called date, level and deleted mark given.
inline std::string User(const std::string& name, char deleted = 'N', const std::string& lastCalled = "930615",
                        int level = 20) {
  std::string record(400, '\0');
  for (int j = 0; j < 400; ++j) record[j] = static_cast<char>((name.size() * 31 + j * 7 + name[0]) & 0xFF);
  record.replace(0, 25, Padded(name, 25));
  record.replace(87, 6, lastCalled);
  record[107] = static_cast<char>(level);
  record[224] = deleted;
  return record;
}

// An index record: the record number as int16, then the 25-byte name.
inline std::string IndexEntryBytes(int record, const std::string& name) {
  return std::string{static_cast<char>(record & 0xFF), static_cast<char>(record >> 8)} + Padded(name, 25);
}

}  // namespace lumora::testing
