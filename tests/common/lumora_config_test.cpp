/*
 * Covers three steps between lumora.toml and a filled LumoraConfig: parsing a text, choosing which
 * file to read, and building the default list of directories. ParseLumoraConfig gets its text
 * directly, with a file name that ends up in the messages and in the file field; LoadLumoraConfig
 * searches real files below a temporary directory. The last test changes HOME and XDG_CONFIG_HOME
 * for the whole process and restores both before it ends.
 */
#include "common/lumora_config.h"

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

TEST(LumoraConfigTest, ReadsEveryKey) {
  LumoraConfig config;
  std::string why;
  ASSERT_TRUE(ParseLumoraConfig("home_dir = 'C:\\BBS'\nlog_file = \"/var/log/lumora.log\"\nsyslog = true\n"
                                "backups_kept = 7\n[drives]\nC = \"/srv/bbs\"\nd = \"/mnt/cd\"\n",
                                "lumora.toml", config, &why))
      << why;
  EXPECT_EQ(config.homeDir, "C:\\BBS");
  EXPECT_EQ(config.logFile, "/var/log/lumora.log");
  EXPECT_TRUE(config.syslog);
  EXPECT_EQ(config.backupsKept, 7);
  // The drives table is joined into one text of LETTER=DIRECTORY entries with semicolons between
  // them, and the letters keep the case they were written in.
  EXPECT_EQ(config.drives, "C=/srv/bbs;d=/mnt/cd");
  EXPECT_EQ(config.file, "lumora.toml");
}

TEST(LumoraConfigTest, AnErrorNamesTheFileTheLineAndTheKey) {
  struct Case {
    const char* text;
    const char* why;
  };
  // A semicolon separates the joined drive entries, so "/a;D=/b" would turn one key into two
  // mappings; that is why it has to fail as a directory.
  const Case cases[] = {
      {"home_dir = 3\n", "f.toml:1: home_dir: wants a path as a text"},
      {"\nsyslog = 'yes'\n", "f.toml:2: syslog: wants true or false"},
      {"backups_kept = 101\n", "f.toml:1: backups_kept: wants a number 0-100"},
      {"backups_kept = -1\n", "f.toml:1: backups_kept: wants a number 0-100"},
      {"homedir = 'C:\\BBS'\n", "f.toml:1: homedir: is not a setting of lumora.toml"},
      {"[drives]\nC = \"srv\"\n", "f.toml:2: drives.C: entry \"C=srv\" needs an absolute host directory"},
      {"[drives]\nCC = \"/srv\"\n", "f.toml:2: drives.CC: entry \"CC=/srv\" is not of the form LETTER=DIRECTORY"},
      {"[drives]\nC = \"/a\"\nc = \"/b\"\n", "f.toml:3: drives.c: drive C: is mapped twice"},
      {"[drives]\nC = \"/a;D=/b\"\n", "f.toml:2: drives.C: wants an absolute host directory"},
      {"drives = 'C=/srv'\n", "f.toml:1: drives: wants a table"},
      {"home_dir = \n", "f.toml:1: "},
  };
  for (const Case& c : cases) {
    LumoraConfig config;
    std::string why;
    EXPECT_FALSE(ParseLumoraConfig(c.text, "f.toml", config, &why)) << c.text;
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The last case uses it to leave the wording of the syntax error open.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.text << " -> " << why;
  }
}

TEST(LumoraConfigTest, TheFirstDirectoryHoldingTheFileIsTheOneRead) {
  testing::TempDir root;
  root.WriteFile("etc/lumora.toml", "home_dir = 'C:\\ETC'\n");
  // This directory comes first in the list but is still empty, so the search has to go by the file
  // and not by the directory.
  std::filesystem::create_directories(root.Path() / "user");
  const std::vector<std::string> dirs = {(root.Path() / "user").string(), (root.Path() / "etc").string()};
  LumoraConfig config;
  std::string why;
  ASSERT_TRUE(LoadLumoraConfig(dirs, config, &why)) << why;
  EXPECT_EQ(config.homeDir, "C:\\ETC");
  root.WriteFile("user/lumora.toml", "log_file = '/tmp/x.log'\n");
  config = LumoraConfig{};
  ASSERT_TRUE(LoadLumoraConfig(dirs, config, &why)) << why;
  EXPECT_EQ(config.homeDir, "") << "the files are not merged";
  EXPECT_EQ(config.file, (root.Path() / "user/lumora.toml").string());
  // No file anywhere is no error.
  config = LumoraConfig{};
  EXPECT_TRUE(LoadLumoraConfig({(root.Path() / "none").string()}, config, &why));
  EXPECT_EQ(config.file, "");
}

TEST(LumoraConfigTest, TheUsersDirectoryComesBeforeTheSystemOne) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because a later setenv may invalidate the text that getenv points to.
  const std::string saved = xdg ? xdg : "";
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  setenv("XDG_CONFIG_HOME", "/home/sysop/.cfg", 1);
  EXPECT_EQ(DefaultConfigDirs(), (std::vector<std::string>{"/home/sysop/.cfg/lumora", "/etc/lumora"}));
  // A relative XDG_CONFIG_HOME is ignored, and the directory then comes from HOME with .config
  // added.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  setenv("HOME", "/home/sysop", 1);
  EXPECT_EQ(DefaultConfigDirs().front(), "/home/sysop/.config/lumora");
  if (home) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  if (xdg) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace lumora
