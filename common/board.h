#pragma once
// One description of a board's files: where they are, made once from the
// home directory and the settings, and the one reader of the conference
// data file LMCONF.@@@.
//
// The paths are DOS names. The home directory has no trailing backslash;
// the index prefix (SRCONFIG line 135) is used as written, the letter
// files being prefix + "pcbndx." + A..Z.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/conference_record.h"

namespace lumora {

class Dos;
struct Settings;

// HomeDir + "\LMCONF.@@@": the conference data file.
std::string ConferenceFileName(std::string_view homeDir);
// HomeDir + "\lmconf.sec": the per-conference security records.
std::string ConferenceSecurityFileName(std::string_view homeDir);
// MainDir + "\users" and MainDir + "\lmextusr".
std::string UsersFileName(std::string_view mainDir);
std::string ExtUsersFileName(std::string_view mainDir);
// The index file of a letter under the index prefix ("C:\BBS\pcbndx.A");
// the rebuild writes it complete as the same name with "$" appended.
std::string IndexFileName(std::string_view indexPrefix, char letter);

struct BoardPaths {
  std::string home;          // no trailing backslash
  std::string mainDir;       // SRCONFIG line 3
  std::string indexPrefix;   // SRCONFIG line 135
  std::string coSysopFile;   // SRCONFIG line 138
  std::string users;         // mainDir + "\users"
  std::string extUsers;      // mainDir + "\lmextusr"
  std::string conferenceFile;      // home + "\LMCONF.@@@"
  std::string conferenceSecurity;  // home + "\lmconf.sec"

  static BoardPaths Of(std::string_view home, std::string_view mainDir, std::string_view indexPrefix,
                       std::string_view coSysopFile);
  // From SRCONFIG's lines 3, 135 and 138.
  static BoardPaths Of(std::string_view home, const Settings& settings);

  std::string IndexFile(char letter) const { return IndexFileName(indexPrefix, letter); }
};

// LMCONF.@@@ as read, without changing it: the 2-byte header, then
// 500-byte records, conference k at 2 + 500 x k.
struct ConferenceFileContents {
  bool found = false;       // the file could be opened
  std::int64_t size = 0;    // its length in bytes
  std::array<std::uint8_t, kConferenceHeaderLength> header{};  // zero when shorter
  // The 500-byte records the length gives (size / 500) as stored, a last
  // part record filled with zero bytes; empty unless asked for.
  std::vector<std::array<std::uint8_t, kConferenceRecordLength>> records;
  // What is wrong with the header and the length, one line each, for the
  // board check: "is missing", "is shorter than its 2-byte header", a
  // record length other than 500, a partial last record, more than 1024.
  std::vector<std::string> problems;

  // The record length the header gives, as the board program reads it
  // (unsigned).
  int HeaderRecordLength() const { return header[0] | header[1] << 8; }
  // Conference k (0 .. records.size() - 1) decoded.
  ConferenceRecord Conference(std::size_t k) const { return DecodeConference(records.at(k)); }
};

// Reads the file `name` (ConferenceFileName). With `withRecords` false only
// the header, the length and the problems are read.
ConferenceFileContents ReadConferenceFile(Dos& dos, std::string_view name, bool withRecords = true);

}  // namespace lumora
