// lmcfg export and import on the headless console over boards in a
// temporary drive: the text gives back SRCONFIG and LMCONF.@@@ byte for
// byte, a value the screens would refuse is an error with its line and key
// and nothing is written, and an import that adds conferences saves them as
// the screens' save does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/conference_record.h"
#include "common/job_lock.h"
#include "common/setting_names.h"
#include "common/settings.h"
#include "common/user_records.h"
#include "config/config_commands.h"
#include "tests/support/board_fixture.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

using testing::BoardTest;

class ConfigTextTest : public BoardTest {
 protected:
  ConfigTextTest() {
    std::filesystem::create_directories(root.Path() / "BBS");
    dos.ChangeDir("C:\\BBS");
  }
  std::string TextFile() const { return (root.Path() / "node.toml").string(); }
  int Export() {
    out.str("");
    err.str("");
    return RunExportCommand(dos, TextFile(), out, err);
  }
  int Import() {
    out.str("");
    err.str("");
    return RunImportCommand(dos, TextFile(), out, err);
  }
  std::string Text() const { return root.ReadFile("node.toml"); }
  void SetText(const std::string& text) const { root.WriteFile("node.toml", text); }
  // Replaces the value of `key = ...` on its first line in the text.
  void Change(const std::string& key, const std::string& value) const {
    std::string text = Text();
    const std::size_t at = text.find("\n" + key + " = ");
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, key + " = " + value);
    SetText(text);
  }
  int LineOf(const std::string& key) const {
    const std::string text = Text();
    const std::size_t at = text.find("\n" + key + " = ");
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at) + 1, '\n')) + 1;
  }
  // A board of that many users and conferences, its SRCONFIG as made.
  std::string SmallBoard(int users = 3, int conferences = BoardShape{}.conferences) {
    BoardShape shape;
    shape.users = users;
    shape.conferences = conferences;
    EXPECT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
    return root.ReadFile("BBS/SRCONFIG");
  }
  // A refused import: it says so and SRCONFIG and its backups are as they were.
  void ExpectNothingWritten(const std::string& srconfig) const {
    EXPECT_NE(err.str().find("othing was written"), std::string::npos) << err.str();
    EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
    EXPECT_FALSE(root.Exists("BBS/SRCONFIG.OLD"));
  }
  std::ostringstream out, err;
};

TEST_F(ConfigTextTest, ExportThenImportGivesBackTheDemoBoardByteForByte) {
  BoardShape shape;
  shape.users = 50;
  shape.conferences = 45;
  ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  const std::string srconfig = root.ReadFile("BBS/SRCONFIG");
  const std::string conferences = root.ReadFile("BBS/LMCONF.@@@");
  ASSERT_EQ(Export(), 0) << err.str();
  EXPECT_NE(Text().find("[general_1]  # [B] General Information #1\n# Name of Your BBS\nbbs_name = '"),
            std::string::npos);
  EXPECT_NE(Text().find("\nmain_dir = 'C:\\BBS'\n"), std::string::npos);

  ASSERT_EQ(Import(), 0) << err.str();
  // The file keeps the board's spelling of its name.
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
  EXPECT_FALSE(root.Exists("BBS/srconfig"));
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@"), conferences);
  // Through the screens' save: the backups of the old file.
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG.OLD"), srconfig);
  EXPECT_EQ(root.ReadFile("BBS/srconfig.bak"), srconfig);
  // The export of the saved board is the same text again.
  const std::string first = Text();
  ASSERT_EQ(Export(), 0);
  EXPECT_EQ(Text(), first);
}

// Every setting at a value no default and no screen would choose: texts of
// their own (high CP437 codes, a control code, quotes), numbers at the ends
// of their types, yes/no settings holding other numbers than yes and no,
// a single with a long fraction; conferences with every byte field odd and
// the unused tail bytes set.
TEST_F(ConfigTextTest, ExportThenImportGivesBackEveryOddValueByteForByte) {
  Settings s;
  int n = 0;
  for (const SettingsLine& line : SettingsLayout()) {
    ++n;
    std::visit([&](auto target) {
      using T = decltype(target);
      if constexpr (std::is_same_v<T, std::string Settings::*>) {
        std::string text = "T" + std::to_string(n) + (line.readAs == ReadAs::Line ? ", \"q\" 'x' \x82\xB3\x01 ," : "\x82'\xDB, x");
        s.*target = text;
      } else if constexpr (std::is_same_v<T, int16_t Settings::*>) {
        s.*target = static_cast<int16_t>(n % 3 == 0 ? -32768 : (n % 3 == 1 ? 32767 : -1 - n));
      } else if constexpr (std::is_same_v<T, float Settings::*>) {
        s.*target = 0.1f + 1e-7f;
      } else if constexpr (std::is_same_v<T, int32_t Settings::*>) {
        s.*target = -2147483647 - 1;
      }
    }, line.target);
  }
  s.MainDir = "C:\\BBS";
  s.NodeHomeDir = "C:\\BBS";
  s.Reserved49.clear();
  s.CommPort = 3;
  s.WorkDir = "C:\\BBS\\W\\";
  s.TextFile = "C:\\BBS\\TXT";
  s.AnswerRing = 7;
  s.NodeCount = 3;
  s.PrivateTransfers = 1;
  s.PrivateDir = "C:\\BBS\\PRIV\\";
  s.PageStartTime = "01:02";
  s.PageStopTime = "03:04";
  s.SwapOnShell = "";
  s.PreloadText = 1;  // yes is -1; 1 reads as yes too
  Settings written = s;
  const std::string srconfig = WriteSettingsText(written);
  root.WriteFile("BBS/srconfig", srconfig);

  std::string conferences("\xF4\x01", 2);
  for (int k = 0; k < 3; ++k) {
    ConferenceRecord c;
    c.ConfName = "CONF \x8E" + std::to_string(k);
    c.MsgBase = "C:\\BBS\\MSG" + std::to_string(k);
    c.DirListFile = "C:\\BBS\\D'" + std::to_string(k);
    c.Echo = static_cast<std::uint8_t>(k == 2 ? 7 : k);
    c.Public = 2;
    c.ReadLevel = 255;
    c.MsgBlocks = 9;
    c.PrivMailOnly = 1;
    for (std::size_t i = 0; i < c.Tail.size(); ++i) c.Tail[i] = static_cast<std::uint8_t>(i * 37 + k);
    const auto bytes = EncodeConference(c);
    conferences.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  root.WriteFile("BBS/LMCONF.@@@", conferences);

  ASSERT_EQ(Export(), 0) << err.str();
  EXPECT_NE(Text().find("\npreload_text = 1\n"), std::string::npos) << Text();
  EXPECT_NE(Text().find("\necho = 7"), std::string::npos);
  ASSERT_EQ(Import(), 0) << err.str();
  EXPECT_EQ(root.ReadFile("BBS/srconfig"), srconfig);
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@"), conferences);
}

TEST_F(ConfigTextTest, ChangedValuesMeetTheScreensRulesAndOneErrorWritesNothing) {
  BoardShape shape;
  shape.users = 5;
  ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  ASSERT_EQ(Export(), 0) << err.str();
  const std::string good = Text();
  const std::string srconfig = root.ReadFile("BBS/SRCONFIG");
  struct Case {
    std::string key, value, message;
  };
  const std::vector<Case> cases = {
      {"node_number", "0", "modem_node.node_number: 0 is refused by the screen"},
      {"node_count", "100", "modem_node.node_count: has more than the 2 digits the screen takes"},
      {"comm_port", "5", "modem_node.comm_port: 5 is refused by the screen"},
      {"answer_ring", "11", "modem_node.answer_ring: would be replaced by 1 when LMCFG loads it"},
      {"node_home_dir", "'c:\\bbs'", "file_locations_1.node_home_dir: would be replaced by 'C:\\BBS' when LMCFG loads it"},
      {"event_warn_minutes", "61", "general_1.event_warn_minutes: 61 is refused by the screen"},
      {"sysop_name", "'john'", "general_1.sysop_name: must be in capitals, as the screen stores it"},
      {"bbs_name", "'" + std::string(41, 'B') + "'", "general_1.bbs_name: is longer than the 40 characters the screen takes"},
      {"transfer_hook_file", "'A,B'", "file_locations_1.transfer_hook_file: cannot hold a comma"},
      {"comm_port_irq", "'&H4,'", "modem_node.comm_port_irq: cannot hold a comma"},
      {"main_dir", "'C:\\BBS\\'", "file_locations_1.main_dir: would be changed by the screen to 'C:\\BBS'"},
      {"work_dir", "'C:\\BBS'", "file_locations_1.work_dir: 'C:\\BBS' is refused by the screen, which offers 'C:\\BBS\\WORK\\' instead"},
      {"help_dir", "'HELP'", "file_locations_1.help_dir: 'HELP' is refused by the screen"},
      {"download", "256", "security_levels.download: 256 is refused by the screen"},
      {"new_user_level", "0", "security_levels.new_user_level: would be replaced by 10 when LMCFG loads it"},
      {"list_users", "-1", "security_levels.list_users: -1 is refused by the screen"},
      {"local_graphics", "2", "general_1.local_graphics: wants true or false"},
      {"upload_time_credit", "'fast'", "general_1.upload_time_credit: wants a number"},
      {"recycle_minutes", "40000", "general_1.recycle_minutes: wants a number from -32768 to 32767"},
      {"read_level", "256", "conference[0].read_level: wants a number from 0 to 255"},
      {"message_blocks", "9", "conference[0].message_blocks: 9 is refused by the screen, which offers 4 instead"},
      {"message_base", "'C:\\MAIN'", "conference[0].message_base: lies in a root directory"},
      {"public", "3", "conference[0].public: wants true or false"},
      // What no screen can type: control codes, times that never come.
      {"bbs_name", "\"BELL\\u0007BBS\"", "general_1.bbs_name: holds the control code 7, which no screen can type"},
      {"help_dir", "\"C:\\\\BBS\\tHELP\\\\\"", "file_locations_1.help_dir: holds the control code 9"},
      {"comm_port_address", "\"&H\\u001B\"", "modem_node.comm_port_address: holds the control code 27"},
      {"transfer_hook_file", "\"C:\\\\BBS\\u007FX\"", "file_locations_1.transfer_hook_file: holds the control code 127"},
      {"name", "\"MAIN\\u0000\"", "conference[0].name: holds the control code 0"},
      {"event_time", "'25:99'", "general_1.event_time: '25:99' is no time of day from 00:00 to 23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetText(good);
    Change(c.key, c.value);
    const int line = LineOf(c.key);
    EXPECT_EQ(Import(), 1);
    EXPECT_NE(err.str().find(TextFile() + ":" + std::to_string(line) + ": " + c.message), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("1 error; nothing was written"), std::string::npos) << err.str();
    EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
    EXPECT_FALSE(root.Exists("BBS/srconfig.bak"));
  }
  // All at once: every one is reported.
  SetText(good);
  for (const Case& c : cases) Change(c.key, c.value);
  SetText(Text() + "\n[general_1]\n");
  EXPECT_EQ(Import(), 1);
  EXPECT_NE(err.str().find("error"), std::string::npos);
  SetText(good);
  Change("bbs_name", "'NEW NAME'\nno_such_setting = 1");
  EXPECT_EQ(Import(), 1);
  EXPECT_NE(err.str().find("general_1.no_such_setting: is no setting of this section"), std::string::npos) << err.str();
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
}

TEST_F(ConfigTextTest, ImportThatAddsConferencesSavesThemAsTheScreensDo) {
  BoardShape shape;
  shape.users = 20;
  shape.conferences = 40;
  ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  ASSERT_FALSE(root.Exists("BBS/lmextusr"));
  ASSERT_EQ(Export(), 0) << err.str();
  SetText(Text() + "\n[[conference]]\nname = 'NEW ONE'\nmessage_base = 'C:\\BBS\\MSGS\\NEWONE\\NEWONE'\n"
                   "message_blocks = 2\n");
  ASSERT_EQ(Import(), 0) << err.str();
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@").size(), 2 + 41 * 500u);
  // The message base and its index, made as the conference screen makes them.
  EXPECT_EQ(root.ReadFile("BBS/MSGS/NEWONE/NEWONE").size(), 128u);
  EXPECT_EQ(root.ReadFile("BBS/MSGS/NEWONE/NEWONE.NDX").size(), 8192u);
  // The user-file update: lmextusr for 41 conferences, one record a user.
  EXPECT_EQ(root.ReadFile("BBS/lmextusr").size(), 20 * ExtUserLayoutFor(41).L);
  EXPECT_EQ(root.ReadFile("BBS/lmconf.sec").size(), 41 * 4u);

  // A new conference needs a name, and conferences are not removed.
  ASSERT_EQ(Export(), 0);
  SetText(Text() + "\n[[conference]]\nmessage_base = 'C:\\BBS\\MSGS\\X\\X'\n");
  EXPECT_EQ(Import(), 1);
  EXPECT_NE(err.str().find("conference[41].name: a new conference needs a name"), std::string::npos) << err.str();
  SetText("[[conference]]\nname = 'ONLY'\n");
  EXPECT_EQ(Import(), 1);
  EXPECT_NE(err.str().find("lists 1 conferences, but LMCONF.@@@ has 41 and conferences cannot be removed"),
            std::string::npos) << err.str();
}

TEST_F(ConfigTextTest, ImportAddingConferencesWhileAJobHoldsTheUserFilesSaysSo) {
  BoardShape shape;
  shape.users = 5;
  shape.conferences = 41;
  ASSERT_TRUE(lumora::MakeBoard(root.Path(), shape).ok);
  const std::string extended = root.ReadFile("BBS/lmextusr");
  ASSERT_EQ(Export(), 0) << err.str();
  SetText(Text() + "\n[[conference]]\nname = 'NEW ONE'\nmessage_base = 'C:\\BBS\\MSGS\\NEWONE\\NEWONE'\n");
  const std::string srconfig = root.ReadFile("BBS/SRCONFIG");
  UserFilesLock other;
  ASSERT_TRUE(other.Acquire(dos, "C:\\BBS", "lmrasm"));
  // The import waits for the lock as lmrasm's jobs do, then names the
  // holder; nothing is written, SRCONFIG included.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Import(), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kUserFilesLockWaitMillis / 2));
  EXPECT_NE(err.str().find("The user files are in use by lmrasm (pid " + std::to_string(::getpid()) + ")"),
            std::string::npos) << err.str();
  EXPECT_NE(err.str().find("Nothing was written."), std::string::npos) << err.str();
  EXPECT_EQ(root.ReadFile("BBS/lmextusr"), extended);
  ExpectNothingWritten(srconfig);
}

// Only a regular file of a sensible size is read: a directory, a device, a
// pipe, a file of the system that holds other than its size says, or one of
// more than a few megabytes is refused by name before anything is touched.
TEST_F(ConfigTextTest, ImportReadsOnlyARegularFileOfSensibleSize) {
  const std::string srconfig = SmallBoard();
  std::filesystem::create_directories(root.Path() / "adir");
  const std::string fifo = (root.Path() / "apipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  root.WriteFile("huge.toml", std::string((5u << 20), '#'));
  struct Case {
    std::string file, message;
  };
  std::vector<Case> cases = {
      {(root.Path() / "adir").string(), "is not a regular file (a directory)"},
      {"/dev/zero", "is not a regular file (a device, pipe or socket)"},
      {fifo, "is not a regular file (a device, pipe or socket)"},
      {(root.Path() / "huge.toml").string(), "holds 5242880 bytes, more than a configuration text can"},
      {(root.Path() / "missing.toml").string(), "cannot read"},
  };
  if (std::filesystem::exists("/proc/self/status")) {
    cases.push_back({"/proc/self/status", "does not hold the 0 bytes its size gives"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    out.str("");
    err.str("");
    EXPECT_EQ(RunImportCommand(dos, c.file, out, err), 1);
    EXPECT_NE(err.str().find(c.file), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    ExpectNothingWritten(srconfig);
  }
}

// An unedited export imports as a no-op on a board whose SRCONFIG lmcfg
// never wrote: numbers padded with more blanks, values the loading would
// replace (an answer ring of 0, no minimum upload space, an empty node
// home): every byte stays, and the values the loading replaces are named.
TEST_F(ConfigTextTest, AnUnchangedExportImportsAsANoOpByteForByte) {
  std::string srconfig = SmallBoard();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < srconfig.size();) {
    const std::size_t end = srconfig.find("\r\n", at);
    lines.push_back(srconfig.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 143u);
  lines[3] = "   1   ";   // line 4, the node number, padded
  lines[20] = " 0 ";      // line 21, MinUploadSpaceKb: the loading makes 500
  lines[139] = " 0 ";     // line 140, AnswerRing: the loading makes 1
  lines[2] = "";          // line 3, NodeHomeDir: the loading takes MainDir
  srconfig.clear();
  for (const std::string& line : lines) srconfig += line + "\r\n";
  root.WriteFile("BBS/SRCONFIG", srconfig);
  const std::string conferences = root.ReadFile("BBS/LMCONF.@@@");

  ASSERT_EQ(Export(), 0) << err.str();
  ASSERT_EQ(Import(), 0) << err.str();
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@"), conferences);
  EXPECT_NE(out.str().find("modem_node.answer_ring: the node's own value is kept as it is; it would be replaced by 1"),
            std::string::npos) << out.str();

  // A changed value rewrites its own line only.
  Change("bbs_name", "'A NEW NAME'");
  ASSERT_EQ(Import(), 0) << err.str();
  lines[0] = "A NEW NAME";
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), expected);
}

// A directory where a backup goes is a failure that names it, not a save
// without its backup.
TEST_F(ConfigTextTest, ADirectoryNamedSrconfigOldFailsTheImportNamingIt) {
  const std::string srconfig = SmallBoard();
  std::filesystem::create_directories(root.Path() / "BBS/SRCONFIG.OLD");
  ASSERT_EQ(Export(), 0) << err.str();
  Change("bbs_name", "'A NEW NAME'");
  EXPECT_EQ(Import(), 1);
  EXPECT_NE(err.str().find("unable to keep the old configuration as SRCONFIG.OLD in C:\\BBS: a directory has that name"),
            std::string::npos) << err.str();
  EXPECT_EQ(root.ReadFile("BBS/SRCONFIG"), srconfig);
  EXPECT_FALSE(root.Exists("BBS/srconfig.bak"));
  EXPECT_NE(err.str().find("nothing was written"), std::string::npos) << err.str();
}

// The user files are part of the import's one transaction: when the new
// extended file cannot be made (its temporary's name taken by a
// directory), SRCONFIG, LMCONF.@@@ and lmconf.sec stay old as well.
TEST_F(ConfigTextTest, AnImportWhoseUserFilesCannotBeBuiltLeavesEveryFileOld) {
  const std::string srconfig = SmallBoard(5, 41);
  const std::string conferences = root.ReadFile("BBS/LMCONF.@@@");
  const std::string security = root.ReadFile("BBS/lmconf.sec");
  const std::string extended = root.ReadFile("BBS/lmextusr");
  std::filesystem::create_directories(root.Path() / "BBS/lmextusr.$$$");
  ASSERT_EQ(Export(), 0) << err.str();
  Change("bbs_name", "'A NEW NAME'");
  SetText(Text() + "\n[[conference]]\nname = 'NEW ONE'\nmessage_base = 'C:\\BBS\\MSGS\\NEWONE\\NEWONE'\n");
  EXPECT_EQ(Import(), 1);
  EXPECT_NE(err.str().find("unable to build the new user files in C:\\BBS: access denied; nothing was written"),
            std::string::npos) << err.str();
  ExpectNothingWritten(srconfig);
  EXPECT_EQ(root.ReadFile("BBS/LMCONF.@@@"), conferences);
  EXPECT_EQ(root.ReadFile("BBS/lmconf.sec"), security);
  EXPECT_EQ(root.ReadFile("BBS/lmextusr"), extended);
  EXPECT_FALSE(root.Exists("BBS/LMINTENT.$$$"));
  // The message base made for the conference that was not added is gone.
  EXPECT_FALSE(root.Exists("BBS/MSGS/NEWONE/NEWONE"));
}

}  // namespace
}  // namespace lumora
