#pragma once
// A fresh board for the maintenance utility: drive C: in a temporary
// directory with the home directory C:\BBS (srconfig, lmconf.@@@) and the
// main directory C:\DATA (users, the co-sysop bitmap), plus builders for
// conference and user records.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/conference_record.h"
#include "common/user_files.h"
#include "common/user_records.h"
#include "maint/lmrasm_app.h"
#include "maint/pack_screen.h"
#include "maint/purge_screen.h"
#include "tests/support/board_fixture.h"

namespace lumora::testing {

struct TestConference {
  std::string name;
  int readLevel = 0;
  bool isPublic = false;
};

inline std::string ConferenceFileBytes(const std::vector<TestConference>& conferences) {
  std::string bytes("\xF4\x01", 2);
  for (const TestConference& c : conferences) {
    std::array<std::uint8_t, kConferenceRecordLength> record{};
    Put(record, conference_field::kConfName, c.name);
    Put(record, conference_field::kReadLevel, static_cast<std::uint8_t>(c.readLevel));
    Put(record, conference_field::kPublic, static_cast<std::uint8_t>(c.isPublic ? 1 : 0));
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

inline std::vector<ConferenceInfo> Infos(const std::vector<TestConference>& conferences) {
  std::vector<ConferenceInfo> out;
  for (const TestConference& c : conferences) {
    out.push_back({c.name, static_cast<std::uint8_t>(c.readLevel), c.isPublic});
  }
  return out;
}

// A user record with every text field set and a security level.
inline UserRecord MakeUser(const std::string& name, int level, bool deleted = false) {
  UserRecord r;
  r.Set(user_field::kName, name);
  r.Set(user_field::kCityState, "SPRINGFIELD, IL");
  r.Set(user_field::kPassword, "SECRET");
  r.Set(user_field::kDataPhone, "555-0100");
  r.Set(user_field::kVoicePhone, "555-0101");
  r.Set(user_field::kLastCalled, "930115");
  r.Set(user_field::kKept98, "X");
  r.Set(user_field::kProtocol, "Z");
  r.Set(user_field::kKept101, "ABCDEF");
  r.Set(user_field::kExpireDate, "991231");
  r.Set(user_field::kSecurityLevel, static_cast<std::uint8_t>(level));
  r.Set(user_field::kScreenLines, 23);
  r.SetFileFlags(false, false);
  r.SetDeleted(deleted);
  for (auto& b : r.MutableArea(user_field::kRegistrationFlags)) b = 0;
  return r;
}

inline std::string UserFileBytes(const std::vector<UserRecord>& users) {
  std::string bytes;
  for (const UserRecord& u : users) {
    bytes.append(reinterpret_cast<const char*>(u.bytes().data()), u.bytes().size());
  }
  return bytes;
}

// A user with bytes of its own derived from the name, and the last-called
// date, level and deleted mark given.
inline std::string NamedUserRecord(const std::string& name, char deleted = 'N',
                                   const std::string& lastCalled = "930615", int level = 20) {
  std::string record(400, '\0');
  for (int j = 0; j < 400; ++j) record[j] = static_cast<char>((name.size() * 31 + j * 7 + name[0]) & 0xFF);
  record.replace(0, 25, (name + std::string(25, ' ')).substr(0, 25));
  record.replace(87, 6, lastCalled);
  record[107] = static_cast<char>(level);
  record[224] = deleted;
  return record;
}

// srconfig with the three lines the maintenance utility reads (3, 135, 138).
inline std::string MaintConfiguration(const std::string& mainDir, const std::string& indexDir,
                                      const std::string& coSysop, const std::string& otherLines = "0") {
  std::string text;
  for (int line = 1; line <= 143; ++line) {
    std::string value = otherLines;
    if (line == 3) value = mainDir;
    if (line == 135) value = indexDir;
    if (line == 138) value = coSysop;
    text += value + "\r\n";
  }
  return text;
}

// lmrasm's options for a run on the headless console from the home
// directory given: the pack and the purge wired in, items 6 and 7 replaced
// by nothing.
inline LmrasmOptions HeadlessLmrasmOptions(const std::string& home) {
  LmrasmOptions options;
  options.commandTail = home;
  options.replaceProgram = [](const std::vector<std::string>&) { return 2; };
  options.functions.packUsers = [](LmrasmApp& app) { PackUserFile(app); };
  options.functions.purgeUsers = [](LmrasmApp& app) { PurgeUsers(app); };
  return options;
}

class MaintBoardTest : public BoardTest {
 protected:
  MaintBoardTest() {
    WriteConfiguration("C:\\DATA", "C:\\DATA\\", "C:\\DATA\\COSYSOP");
    root.WriteFile("BBS/lmconf.@@@", ConferenceFileBytes({{"MAIN BOARD", 0, true}}));
    root.WriteFile("DATA/users", "");
    root.WriteFile("DATA/COSYSOP", "");
  }
  // srconfig with the three lines the maintenance utility reads.
  void WriteConfiguration(const std::string& mainDir, const std::string& indexDir,
                          const std::string& coSysop) {
    root.WriteFile("BBS/srconfig", MaintConfiguration(mainDir, indexDir, coSysop));
  }
  void WriteConferences(const std::vector<TestConference>& conferences) {
    root.WriteFile("BBS/lmconf.@@@", ConferenceFileBytes(conferences));
  }
  void WriteUsers(const std::vector<UserRecord>& users) {
    root.WriteFile("DATA/users", UserFileBytes(users));
  }
  std::vector<std::uint8_t> ReadBytes(const std::string& relative) const {
    const std::string s = root.ReadFile(relative);
    return std::vector<std::uint8_t>(s.begin(), s.end());
  }
};

}  // namespace lumora::testing
