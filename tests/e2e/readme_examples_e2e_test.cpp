// The README's examples for the night, run as written: its lumora.toml and
// job file, every crontab line checked as a cron entry and its command run
// as cron runs it (sh in $HOME, a bare environment) on a generated board,
// and the version-control line in a scratch git repository.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/process_run.h"
#include "tools/board_generator.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// The indented block after the first README line that holds `lead`.
std::vector<std::string> ReadmeBlock(const std::string& lead) {
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/README.md");
  std::string line;
  bool found = false, started = false;
  std::vector<std::string> block;
  while (std::getline(in, line)) {
    if (!found) {
      found = line.find(lead) != std::string::npos;
      continue;
    }
    if (line.rfind("    ", 0) == 0) {
      started = true;
      block.push_back(line.substr(4));
    } else if (started) {
      break;  // the text between the lead and the block is skipped
    }
  }
  return block;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One field of a cron time: *, N, N-M, */S, N-M/S, lists of them.
bool CronField(const std::string& field, int low, int high) {
  std::stringstream parts(field);
  std::string part;
  while (std::getline(parts, part, ',')) {
    std::smatch m;
    if (!std::regex_match(part, m, std::regex(R"((\*|(\d+)(-(\d+))?)(/(\d+))?)"))) return false;
    if (m[2].matched) {
      const int a = std::stoi(m[2]), b = m[4].matched ? std::stoi(m[4]) : a;
      if (a < low || b > high || a > b) return false;
    }
    if (m[6].matched && std::stoi(m[6]) == 0) return false;
  }
  return !field.empty();
}

// A crontab entry: five time fields and a command with no bare % (cron
// makes % a newline).
bool CronEntry(const std::string& line, std::string* command, std::string* why) {
  std::istringstream words(line);
  std::string field[5];
  const int limits[5][2] = {{0, 59}, {0, 23}, {1, 31}, {1, 12}, {0, 7}};
  for (int i = 0; i < 5; ++i) {
    if (!(words >> field[i]) || !CronField(field[i], limits[i][0], limits[i][1])) {
      *why = "time field " + std::to_string(i + 1) + " '" + field[i] + "'";
      return false;
    }
  }
  std::getline(words >> std::ws, *command);
  for (std::size_t at = command->find('%'); at != std::string::npos; at = command->find('%', at + 1)) {
    if (at == 0 || (*command)[at - 1] != '\\') {
      *why = "a bare % in the command";
      return false;
    }
  }
  if (command->empty()) *why = "no command";
  return !command->empty();
}

struct Ran {
  int code = -1;
  std::string out;  // standard output, then standard error
};

// sh -c COMMAND in `dir` with only `env`.
Ran Shell(const std::string& command, const fs::path& dir, std::vector<std::string> env) {
  const testing::ProcessOutcome run =
      testing::RunProcess({"/bin/sh", "-c", command}, std::move(env), dir, dir / ".stderr.txt");
  return {run.code, run.out + run.err};
}

class ReadmeExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(LUMORA_BIN_DIR) + "/lmrasm") || !fs::exists(std::string(LUMORA_BIN_DIR) + "/lmcfg")) {
      GTEST_SKIP() << "the programs are not built";
    }
    BoardShape shape;
    shape.users = 300;
    shape.deletedPercent = 10;
    ASSERT_TRUE(MakeBoard(root.Path(), shape).ok);
    home = root.Path() / "home";
    fs::create_directories(home / ".config/lumora");
    // The README's board lives in /srv/bbs; here in the temporary drive.
    const std::vector<std::string> config = ReadmeBlock("For example `~/.config/lumora/lumora.toml`:");
    ASSERT_FALSE(config.empty()) << "the README shows a lumora.toml";
    root.WriteFile("home/.config/lumora/lumora.toml", Replaced(Joined(config), "/srv/bbs", root.Path().string()));
  }
  // What cron gives a command.
  std::vector<std::string> CronEnvironment() const {
    return {"HOME=" + home.string(), "LOGNAME=sysop", "SHELL=/bin/sh",
            "PATH=" + std::string(LUMORA_BIN_DIR) + ":/usr/bin:/bin"};
  }
  testing::TempDir root;
  fs::path home;
};

TEST_F(ReadmeExamplesTest, EveryCrontabLineIsOneCronEntryWhoseCommandRuns) {
  const std::vector<std::string> job = ReadmeBlock("For example `~/nightly.toml`:");
  ASSERT_FALSE(job.empty()) << "the README shows a job file";
  root.WriteFile("home/nightly.toml", Joined(job));
  const std::vector<std::string> crontab = ReadmeBlock("from the sysop's crontab (`crontab -e`)");
  int entries = 0;
  for (const std::string& line : crontab) {
    if (line.empty() || line[0] == '#') continue;
    ++entries;
    std::string command, why;
    ASSERT_TRUE(CronEntry(line, &command, &why)) << line << ": " << why;
    const Ran ran = Shell(command, home, CronEnvironment());
    EXPECT_EQ(ran.code, 0) << line << "\n" << ran.out;
    EXPECT_EQ(ran.out.find("problems left"), std::string::npos) << line << "\n" << ran.out;
  }
  EXPECT_GE(entries, 2);
  // The job file's log: a timestamped line per step and one for the run.
  const std::string log = root.ReadFile("home/lmrasm.log");
  EXPECT_NE(log.find("lmrasm["), std::string::npos) << log;
  EXPECT_NE(log.find("step 4/4 backup C:\\BBS: ok"), std::string::npos) << log;
  EXPECT_NE(log.find(": check C:\\BBS: ok"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(root.Path() / "BBS/BACKUP"));
}

TEST_F(ReadmeExamplesTest, TheVersionControlLineCommitsTheConfigurationInAScratchRepository) {
  const std::vector<std::string> block = ReadmeBlock("The configuration under version control");
  ASSERT_EQ(block.size(), 1u);
  const fs::path node = root.Path() / "BBS";
  std::vector<std::string> env = CronEnvironment();
  for (const char* who : {"GIT_AUTHOR_NAME=Sysop", "GIT_AUTHOR_EMAIL=sysop@example.org", "GIT_COMMITTER_NAME=Sysop",
                          "GIT_COMMITTER_EMAIL=sysop@example.org"}) {
    env.push_back(who);
  }
  ASSERT_EQ(Shell("git init -q .", node, env).code, 0);
  const Ran ran = Shell(Replaced(block[0], "/srv/bbs", root.Path().string()), node, env);
  EXPECT_EQ(ran.code, 0) << ran.out;
  const Ran log = Shell("git log --oneline -- node1.toml", node, env);
  EXPECT_NE(log.out.find("node 1"), std::string::npos) << log.out;
  EXPECT_NE(root.ReadFile("BBS/node1.toml").find("[[conference]]"), std::string::npos);
}

}  // namespace
}  // namespace lumora
