/*
 * Builds the DOS names of a board's files and reads its conference data file. The path functions
 * only join strings and touch no disk, so a name says nothing about whether the file exists. The
 * reader goes from opening to measuring, then checking the header and length, then loading the
 * records if asked. Findings about the layout are collected as text and do not stop the read; only
 * a failed open ends it early.
 */
#include "common/board.h"

#include <algorithm>
#include <cstring>

#include "common/dos_file.h"
#include "common/services.h"
#include "common/settings.h"
#include "common/text.h"

namespace lumora {

std::string ConferenceFileName(std::string_view homeDir) { return std::string(homeDir) + "\\LMCONF.@@@"; }

std::string ConferenceSecurityFileName(std::string_view homeDir) {
  return std::string(homeDir) + "\\lmconf.sec";
}

std::string UsersFileName(std::string_view mainDir) { return std::string(mainDir) + "\\users"; }

std::string ExtUsersFileName(std::string_view mainDir) { return std::string(mainDir) + "\\lmextusr"; }

// No separator is added after the prefix: "C:\BBS\" with 'A' gives "C:\BBS\pcbndx.A", while
// "C:\BBS\X" gives "C:\BBS\Xpcbndx.A".
std::string IndexFileName(std::string_view indexPrefix, char letter) {
  return std::string(indexPrefix) + "pcbndx." + std::string(1, letter);
}

// The joined names are stored here once, so changing mainDir or home afterwards does not change
// them; IndexFile alone joins its name at each call.
BoardPaths BoardPaths::Of(std::string_view home, std::string_view mainDir, std::string_view indexPrefix,
                          std::string_view coSysopFile) {
  BoardPaths paths;
  paths.home = std::string(home);
  paths.mainDir = std::string(mainDir);
  paths.indexPrefix = std::string(indexPrefix);
  paths.coSysopFile = std::string(coSysopFile);
  paths.users = UsersFileName(mainDir);
  paths.extUsers = ExtUsersFileName(mainDir);
  paths.conferenceFile = ConferenceFileName(home);
  paths.conferenceSecurity = ConferenceSecurityFileName(home);
  return paths;
}

BoardPaths BoardPaths::Of(std::string_view home, const Settings& settings) {
  return Of(home, settings.MainDir, settings.UserIndexDir, settings.CoSysopFile);
}

ConferenceFileContents ReadConferenceFile(Dos& dos, std::string_view name, bool withRecords) {
  ConferenceFileContents file;
  DosFile handle;
  file.found = handle.Open(dos, name, OpenMode::kRead);
  if (!file.found) {
    // One that exists but cannot be read is said so, with its error.
    const std::string problem = ReadProblem(dos, name);
    file.problems.push_back(problem.empty() ? "cannot be read" : problem);
    return file;
  }
  // A negative size becomes 0, as the unsigned conversion below would turn it into a huge length.
  file.size = std::max<std::int64_t>(0, handle.Size());
  if (handle.ReadAt(0, file.header) != file.header.size()) file.header.fill(0);

  const auto length = static_cast<std::uint64_t>(file.size);
  if (length < kConferenceHeaderLength) {
    file.problems.push_back("is shorter than its 2-byte header");
  } else {
    if (file.HeaderRecordLength() != static_cast<int>(kConferenceRecordLength)) {
      file.problems.push_back("header gives the record length " + std::to_string(file.HeaderRecordLength()) +
                              ", not 500");
    }
    const std::uint64_t body = length - kConferenceHeaderLength;
    // A body of 1 or 2 bytes is let pass. A file of 1503 bytes has a body of 1501, so 1 byte is
    // reported as left over.
    if (length > 4 && body % kConferenceRecordLength != 0) {
      file.problems.push_back("ends in a partial conference record of " +
                              Plural(static_cast<std::int64_t>(body % kConferenceRecordLength), "byte"));
    }
    if (body / kConferenceRecordLength > static_cast<std::uint64_t>(kMaxConferences)) {
      file.problems.push_back("holds " + std::to_string(body / kConferenceRecordLength) +
                              " conferences, more than 1024");
    }
  }

  if (withRecords) {
    // Count and offset use the fixed 500, not the header's figure, so a wrong header is reported
    // but does not shift the records.
    const std::int64_t count = ConferenceCount(file.size, static_cast<int>(kConferenceRecordLength));
    // All records in one read; a short read (a partly written last record)
    // leaves the rest zero.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * kConferenceRecordLength, 0);
    handle.ReadAt(ConferenceRecordOffset(static_cast<int>(kConferenceRecordLength), 0), bytes);
    file.records.resize(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < file.records.size(); ++k) {
      std::memcpy(file.records[k].data(), bytes.data() + k * kConferenceRecordLength, kConferenceRecordLength);
    }
  }
  dos.ClearError();
  return file;
}

}  // namespace lumora
