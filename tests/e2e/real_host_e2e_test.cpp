// The board on a real host, with the built programs in processes of their
// own: a board owned by its own account while the jobs run as root, the
// sysop in the user editor while cron starts a pack, a user file the
// board's account cannot read, and a board on a FAT disk through FUSE.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/process_run.h"
#include "tests/support/tmux_session.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using ProgramOutcome = testing::ProcessOutcome;

// The account a program runs as (through setpriv), for the tests that run
// the jobs of another account than the test's.
struct ProgramAccount {
  uid_t uid = 0;
  gid_t gid = 0;
};

// The account "nobody" and its group, when the system has them.
std::optional<ProgramAccount> NobodyAccount() {
  const passwd* user = ::getpwnam("nobody");
  if (!user) return std::nullopt;
  return ProgramAccount{user->pw_uid, user->pw_gid};
}

constexpr const char* kSetpriv = "/usr/bin/setpriv";

struct Ownership {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  friend bool operator==(const Ownership&, const Ownership&) = default;
};

std::ostream& operator<<(std::ostream& os, const Ownership& o) {
  return os << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Ownership OwnershipOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// Every regular file of a directory (not below it) with its ownership.
std::map<std::string, Ownership> FilesOf(const fs::path& dir) {
  std::map<std::string, Ownership> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = OwnershipOf(entry.path());
  }
  return files;
}

std::string Read(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string text;
  if (!f) return text;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return text;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

class RealHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(LUMORA_BIN_DIR) + "/lmrasm")) GTEST_SKIP() << "lmrasm is not built";
  }
  // A generated board in `dir` (drive C:), 45 conferences so that the
  // extended file is there too.
  bool MakeBoardIn(const fs::path& dir, int users = 300) {
    BoardShape shape;
    shape.users = users;
    shape.conferences = 45;
    made_ = lumora::MakeBoard(dir, shape);
    return made_.ok;
  }
  // The board belongs to `account`: the user files 0600, the rest 0640,
  // the directories 0750.
  void GiveBoardTo(const ProgramAccount& account) {
    const auto give = [&](const fs::path& p) {
      ASSERT_EQ(::lchown(p.c_str(), account.uid, account.gid), 0) << p;
      const std::string name = p.filename().string();
      const bool userFile = name == "users" || name == "lmextusr" || name == "COSYSOP.BIT";
      fs::permissions(p, fs::is_directory(p) ? fs::perms(0750) : fs::perms(userFile ? 0600 : 0640));
    };
    give(made_.root);
    for (const auto& entry : fs::recursive_directory_iterator(made_.root)) give(entry.path());
  }
  ProgramOutcome Lmrasm(const std::vector<std::string>& args, std::optional<ProgramAccount> as = std::nullopt) {
    std::vector<std::string> argv;
    if (as) {
      argv = {kSetpriv, "--reuid=" + std::to_string(as->uid), "--regid=" + std::to_string(as->gid),
              "--clear-groups"};
    }
    argv.push_back(std::string(LUMORA_BIN_DIR) + "/lmrasm");
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"LUMORA_DRIVES=" + made_.drives, "PATH=/usr/bin:/bin", "LUMORA_QUIET=1"};
    env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
    return testing::RunProcess(argv, env, made_.homeDir, streams_.Path() / "stderr.txt");
  }
  MadeBoard made_;
  std::vector<std::string> extraEnv_;  // more environment for Lmrasm()
  testing::TempDir streams_;  // standard error of the programs, apart from the board
};

// As root on a board of another account: every file pack, purge, index
// and the repair replace keeps its owner, group, mode and the spelling of
// its name; backups keep those of the file they were; a file made for
// the first time (an index file, the lock file) takes those of USERS.
TEST_F(RealHostTest, EveryJobRunAsRootKeepsOwnerGroupModeAndNameOfTheBoardsFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the jobs run as root on a board of another account";
  const std::optional<ProgramAccount> board = NobodyAccount();
  if (!board) GTEST_SKIP() << "no account nobody to own the board";
  testing::TempDir dir;
  ASSERT_TRUE(MakeBoardIn(dir.Path())) << made_.error;
  fs::remove(made_.homeDir / "pcbndx.Q");  // made for the first time by the index
  GiveBoardTo(*board);
  const std::map<std::string, Ownership> before = FilesOf(made_.homeDir);
  const Ownership users = before.at("users");
  ASSERT_EQ(users.mode, 0600u);

  for (const std::vector<std::string>& job :
       {std::vector<std::string>{"index", "C:\\BBS"}, {"pack", "C:\\BBS"},
        {"purge", "--before", "010195", "--below", "20", "C:\\BBS"}}) {
    const ProgramOutcome run = Lmrasm(job);
    ASSERT_EQ(run.code, 0) << job[0] << ": " << run.err;
  }
  // A damaged index file for the repair to replace.
  std::ofstream(made_.homeDir / "pcbndx.B", std::ios::app) << "xx";
  const ProgramOutcome repair = Lmrasm({"check", "--repair", "C:\\BBS"});
  ASSERT_EQ(repair.code, 0) << repair.out << repair.err;
  ASSERT_NE(repair.out.find("repaired: rebuilt the index files"), std::string::npos) << repair.out;

  const std::map<std::string, Ownership> after = FilesOf(made_.homeDir);
  for (const auto& [name, own] : before) {
    ASSERT_TRUE(after.count(name)) << name << " is gone or respelled";
    EXPECT_EQ(after.at(name), own) << name;
  }
  // The files made by the jobs: the backups are the old files themselves,
  // the rest take what USERS has.
  for (const char* made : {"USERS.BAK", "Cosys.bak", "users.old", "pcbndx.Q", "lumora.lck"}) {
    ASSERT_TRUE(after.count(made)) << made;
    EXPECT_EQ(after.at(made), users) << made;
  }
  EXPECT_EQ(after.size(), before.size() + 5) << "nothing else is left";
}

// As root on a board of another account, lmcfg's import (adding
// conferences, so that the user files are replaced too) and its screen
// save keep the owner, group, mode and spelling of every file they
// replace; the backups made for the first time take those of SRCONFIG.
TEST_F(RealHostTest, TheImportAndTheScreenSaveRunAsRootKeepOwnerGroupModeAndName) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: lmcfg runs as root on a board of another account";
  const std::optional<ProgramAccount> board = NobodyAccount();
  if (!board) GTEST_SKIP() << "no account nobody to own the board";
  for (const std::string tool : {"lmcfg", "crash_job"}) {
    if (!fs::exists(std::string(LUMORA_BIN_DIR) + "/" + tool)) GTEST_SKIP() << tool << " is not built";
  }
  testing::TempDir dir;
  ASSERT_TRUE(MakeBoardIn(dir.Path(), 50)) << made_.error;
  GiveBoardTo(*board);
  const std::map<std::string, Ownership> before = FilesOf(made_.homeDir);
  const Ownership srconfig = before.at("SRCONFIG");
  ASSERT_EQ(srconfig.mode, 0640u);
  const auto run = [&](const std::vector<std::string>& args) {
    return testing::RunProcess(args, {"LUMORA_DRIVES=" + made_.drives, "PATH=/usr/bin:/bin", "LUMORA_QUIET=1"},
                               made_.homeDir, streams_.Path() / "stderr.txt");
  };
  const std::string text = (streams_.Path() / "node.toml").string();
  ASSERT_EQ(run({std::string(LUMORA_BIN_DIR) + "/lmcfg", "export", text}).code, 0);
  std::ofstream(text, std::ios::app) << "\n[[conference]]\nname = 'BY ROOT'\nmessage_base = 'C:\\BBS\\MSGS\\ROOT\\ROOT'\n";
  const ProgramOutcome imported = run({std::string(LUMORA_BIN_DIR) + "/lmcfg", "import", text});
  ASSERT_EQ(imported.code, 0) << imported.out << imported.err;
  // The screen save of lmcfg itself, headless, after its chooser added
  // conferences again.
  const ProgramOutcome saved = run({std::string(LUMORA_BIN_DIR) + "/crash_job", made_.root.string(), "save"});
  ASSERT_EQ(saved.code, 0) << saved.out << saved.err;

  const std::map<std::string, Ownership> after = FilesOf(made_.homeDir);
  for (const auto& [name, own] : before) {
    ASSERT_TRUE(after.count(name)) << name << " is gone or respelled";
    EXPECT_EQ(after.at(name), own) << name;
  }
  EXPECT_FALSE(after.count("srconfig")) << "SRCONFIG keeps its spelling";
  EXPECT_EQ(Read(made_.homeDir / "LMCONF.@@@").size(), 2u + 53 * 500) << "45 conferences, one imported, 7 saved";
  for (const char* made : {"SRCONFIG.OLD", "srconfig.bak"}) {
    ASSERT_TRUE(after.count(made)) << made;
    EXPECT_EQ(after.at(made), srconfig) << made;
  }
}

// As root on a board of another account, the user commands keep every
// file's owner, group, mode and the spelling of its name, backup sets
// included; a file they make for the first time (an index file, the
// co-sysop or the extended file) takes those of USERS, whose group and
// mode here are those of no other file.
TEST_F(RealHostTest, TheUserCommandsRunAsRootKeepOwnerGroupModeAndNameOfTheBoardsFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the commands run as root on a board of another account";
  const std::optional<ProgramAccount> board = NobodyAccount();
  if (!board) GTEST_SKIP() << "no account nobody to own the board";
  testing::TempDir dir;
  ASSERT_TRUE(MakeBoardIn(dir.Path())) << made_.error;
  // Spelled otherwise than the programs spell them.
  for (const auto& [from, to] : {std::pair{"users", "Users"}, std::pair{"lmextusr", "LMEXTUSR"},
                                 std::pair{"pcbndx.J", "PCBNDX.J"}}) {
    fs::rename(made_.homeDir / from, made_.homeDir / to);
  }
  fs::remove(made_.homeDir / "pcbndx.Q");  // made for the first time by a change of name
  GiveBoardTo(*board);
  const fs::path usersFile = made_.homeDir / "Users";
  ASSERT_EQ(::chown(usersFile.c_str(), board->uid, board->gid == 1 ? 2 : 1), 0);
  fs::permissions(usersFile, fs::perms(0660));
  const Ownership users = OwnershipOf(usersFile);
  // Backup sets before the changes of many users, as the nightly job has them.
  const fs::path config = streams_.Path() / "config";
  fs::create_directories(config / "lumora");
  std::ofstream(config / "lumora" / "lumora.toml") << "backups_kept = 2\n";
  extraEnv_ = {"XDG_CONFIG_HOME=" + config.string()};
  const std::map<std::string, Ownership> before = FilesOf(made_.homeDir);

  const std::string exported = (streams_.Path() / "users.json").string();
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"user", "set", "#3", "level=50", "city=DULUTH, MN"},
        {"user", "set", "#4", "name=QUINN NEWNAME", "co_sysop=3", "registered=42"},
        {"users", "set", "--where", "level<20", "level=7"},
        {"users", "export", exported},
        {"users", "import", exported}}) {
    const ProgramOutcome run = Lmrasm(command);
    ASSERT_EQ(run.code, 0) << command[0] << " " << command[1] << ": " << run.out << run.err;
  }
  std::map<std::string, Ownership> after = FilesOf(made_.homeDir);
  for (const auto& [name, own] : before) {
    ASSERT_TRUE(after.count(name)) << name << " is gone or respelled";
    EXPECT_EQ(after.at(name), own) << name;
  }
  for (const char* made : {"pcbndx.Q", "lumora.lck"}) {
    ASSERT_TRUE(after.count(made)) << made;
    EXPECT_EQ(after.at(made), users) << made;
  }
  EXPECT_EQ(after.size(), before.size() + 2) << "nothing else is left";
  // The sets of users set and users import belong to the board's account.
  const fs::path sets = made_.homeDir / "BACKUP";
  ASSERT_TRUE(fs::is_directory(sets));
  EXPECT_EQ(OwnershipOf(sets).uid, board->uid);
  int count = 0;
  for (const auto& set : fs::directory_iterator(sets)) {
    ++count;
    EXPECT_EQ(OwnershipOf(set.path()).uid, board->uid) << set.path();
    for (const auto& [name, own] : FilesOf(set.path())) EXPECT_EQ(own.uid, board->uid) << set.path() << "/" << name;
  }
  EXPECT_EQ(count, 2);

  // A first co-sysop and extended file, made by the next user added.
  fs::remove(made_.homeDir / "COSYSOP.BIT");
  fs::remove(made_.homeDir / "LMEXTUSR");
  const ProgramOutcome added = Lmrasm({"user", "add", "ZED NEWUSER"});
  ASSERT_EQ(added.code, 0) << added.out << added.err;
  after = FilesOf(made_.homeDir);
  for (const char* made : {"COSYSOP.BIT", "lmextusr"}) {
    ASSERT_TRUE(after.count(made)) << made;
    EXPECT_EQ(after.at(made), users) << made;
  }
  EXPECT_EQ(after.at("Users"), users);
  EXPECT_EQ(fs::file_size(usersFile), 301u * 400u);
}

// Two programs at once on one board: the sysop has a user open in the
// editor when cron starts a pack. The pack waits a moment, then stops with
// exit code 1 naming the editor; the edit lands in the live USERS and
// stays there through the pack that runs once the editor is left.
TEST_F(RealHostTest, APackStartedWhileTheEditorHasAUserOpenStopsNamingItAndTheEditIsKept) {
  if (!testing::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  ASSERT_TRUE(MakeBoardIn(dir.Path())) << made_.error;
  const fs::path usersFile = made_.homeDir / "users";
  const std::size_t record = 99;  // user 100
  std::string name = "PAUL WILSON100";
  name.resize(25, ' ');
  std::string users = Read(usersFile);
  users.replace(record * 400, 25, name);
  users[record * 400 + 224] = 'N';
  Write(usersFile, users);
  ASSERT_EQ(Lmrasm({"index", "C:\\BBS"}).code, 0);

  testing::TmuxSession session("'" + std::string(LUMORA_BIN_DIR) + "/lmrasm' 'C:\\BBS'", made_.homeDir.string(),
                               {"LUMORA_DRIVES=" + made_.drives, "LUMORA_QUIET=1"});
  ASSERT_TRUE(session.WaitForText("[8] Exit Sysop Utility Program")) << session.CaptureText();
  session.SendText("1");
  ASSERT_TRUE(session.WaitForText("Name        : SYSOP")) << session.CaptureText();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Enter Name or Partial Name")) << session.CaptureText();
  session.SendText("PAUL WILSON100");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Name        : PAUL WILSON100")) << session.CaptureText();
  session.SendKeys({"Down", "M-c"});
  session.SendText("NEWTOWN, ZZ");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("NEWTOWN, ZZ")) << session.CaptureText();

  const ProgramOutcome refused = Lmrasm({"pack", "C:\\BBS"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("in use by lmrasm user editor (pid "), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(made_.homeDir / "USERS.BAK"));

  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText("Enter Name or Partial Name")) << session.CaptureText();
  session.SendText("Q");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("[8] Exit Sysop Utility Program")) << session.CaptureText();
  EXPECT_EQ(Read(usersFile).substr(record * 400 + 25, 11), "NEWTOWN, ZZ");

  const ProgramOutcome packed = Lmrasm({"pack", "C:\\BBS"});
  EXPECT_EQ(packed.code, 0) << packed.err;
  EXPECT_NE(Read(usersFile).find(name + "NEWTOWN, ZZ"), std::string::npos) << "the edit is in the live USERS";
  session.SendText("8");
  EXPECT_TRUE(session.WaitForExit());
}

// A USERS the board's account may not read (mode 000): every job fails
// with the file and "Permission denied", nothing is written, and the
// check says it cannot be read rather than that it is missing.
TEST_F(RealHostTest, AUserFileTheAccountCannotReadIsAFailureOfEveryJobAndChangesNothing) {
  std::optional<ProgramAccount> as;
  if (::geteuid() == 0) {
    as = NobodyAccount();
    if (!as || ::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "as root, mode 000 needs another account (nobody, setpriv)";
  }
  testing::TempDir dir;
  ASSERT_TRUE(MakeBoardIn(dir.Path())) << made_.error;
  if (as) GiveBoardTo(*as);
  fs::permissions(made_.homeDir / "users", fs::perms::none);
  const std::map<std::string, Ownership> before = FilesOf(made_.homeDir);
  const std::string index = Read(made_.homeDir / "pcbndx.A");
  for (const std::vector<std::string>& job :
       {std::vector<std::string>{"index", "C:\\BBS"}, {"pack", "C:\\BBS"},
        {"purge", "--before", "010195", "--below", "20", "C:\\BBS"}}) {
    const ProgramOutcome run = Lmrasm(job, as);
    EXPECT_EQ(run.code, 1) << job[0] << ": " << run.out << run.err;
    EXPECT_NE(run.err.find("C:\\BBS\\users cannot be read: Permission denied"), std::string::npos)
        << job[0] << ": " << run.err;
  }
  const ProgramOutcome check = Lmrasm({"check", "C:\\BBS"}, as);
  EXPECT_EQ(check.code, 3);
  EXPECT_NE(check.out.find("C:\\BBS\\users: cannot be read: Permission denied"), std::string::npos) << check.out;
  std::map<std::string, Ownership> after = FilesOf(made_.homeDir);
  after.erase("lumora.lck");
  EXPECT_TRUE(after == before);
  EXPECT_EQ(Read(made_.homeDir / "pcbndx.A"), index);
}

// A DOS disk image mounted through FUSE: no hard links, names without
// case. Every job works, keeps the names as spelled and leaves the board
// in step.
class FatDiskTest : public RealHostTest {
 protected:
  void SetUp() override {
    RealHostTest::SetUp();
    if (IsSkipped()) return;
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "/dev/fuse is missing or not usable";
    for (const char* tool : {"/usr/sbin/mkfs.vfat", "/usr/bin/fusefat", "/usr/bin/fusermount"}) {
      if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is missing (dosfstools, fusefat)";
    }
    image_ = dir_.Path() / "board.img";
    mount_ = dir_.Path() / "fat";
    fs::create_directory(mount_);
    ASSERT_EQ(std::system(("truncate -s 48M '" + image_.string() + "'").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/sbin/mkfs.vfat '" + image_.string() + "' >/dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("/usr/bin/fusefat -o rw+ '" + image_.string() + "' '" + mount_.string() + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) (void)std::system(("/usr/bin/fusermount -u '" + mount_.string() + "'").c_str());
  }
  testing::TempDir dir_;
  fs::path image_, mount_;
  bool mounted_ = false;
};

TEST_F(FatDiskTest, EveryJobAndTheSaveWorkAndKeepTheNamesAsSpelled) {
  ASSERT_TRUE(MakeBoardIn(mount_, 200)) << made_.error;
  // Spelled as a DOS board spells them, not as the programs do: on a disk
  // that ignores case any spelling opens them, and a rename to the
  // program's spelling would respell them.
  for (const auto& [from, to] : {std::pair{"users", "USERS"}, std::pair{"lmextusr", "LMEXTUSR"},
                                 std::pair{"pcbndx.A", "PCBNDX.A"}, std::pair{"lmconf.sec", "LMCONF.SEC"}}) {
    fs::rename(made_.homeDir / from, made_.homeDir / (std::string(from) + ".x"));
    fs::rename(made_.homeDir / (std::string(from) + ".x"), made_.homeDir / to);
  }
  const std::map<std::string, Ownership> before = FilesOf(made_.homeDir);
  ASSERT_TRUE(before.count("USERS") && before.count("COSYSOP.BIT") && before.count("LMEXTUSR"));
  for (const std::vector<std::string>& job :
       {std::vector<std::string>{"index", "C:\\BBS"}, {"pack", "C:\\BBS"},
        {"purge", "--before", "2000-01-01", "--below", "20", "C:\\BBS"}, {"check", "--repair", "C:\\BBS"}}) {
    const ProgramOutcome run = Lmrasm(job);
    EXPECT_EQ(run.code, 0) << job[0] << ": " << run.out << run.err;
  }
  // lmcfg's save, through an import of its own export with one change.
  const std::string exported = (streams_.Path() / "board.toml").string();
  const auto lmcfg = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(LUMORA_BIN_DIR) + "/lmcfg"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing::RunProcess(argv, {"LUMORA_DRIVES=" + made_.drives, "PATH=/usr/bin:/bin", "LUMORA_QUIET=1"},
                               made_.homeDir, streams_.Path() / "stderr.txt");
  };
  if (fs::exists(std::string(LUMORA_BIN_DIR) + "/lmcfg")) {
    ASSERT_EQ(lmcfg({"export", exported}).code, 0);
    std::string text = Read(exported);
    const std::size_t name = text.find("\nbbs_name = ");
    ASSERT_NE(name, std::string::npos);
    text.replace(name, text.find('\n', name + 1) - name, "\nbbs_name = 'ON A FAT DISK'");
    std::ofstream(exported, std::ios::trunc) << text;
    const ProgramOutcome imported = lmcfg({"import", exported});
    EXPECT_EQ(imported.code, 0) << imported.out << imported.err;
    EXPECT_NE(Read(made_.homeDir / "SRCONFIG").find("ON A FAT DISK"), std::string::npos);
  }
  const std::map<std::string, Ownership> after = FilesOf(made_.homeDir);
  for (const auto& [name, own] : before) EXPECT_TRUE(after.count(name)) << name << " is gone or respelled";
  for (const char* made : {"USERS.BAK", "Cosys.bak", "users.old"}) EXPECT_TRUE(after.count(made)) << made;
  const ProgramOutcome check = Lmrasm({"check", "C:\\BBS"});
  EXPECT_EQ(check.code, 0) << check.out;
}

}  // namespace
}  // namespace lumora
