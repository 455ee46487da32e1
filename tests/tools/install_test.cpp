// What `cmake --install` and `cpack -G DEB` deliver: the two programs, their
// help files and their manual pages, all carrying the build's one version
// number.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/version.h"
#include "tests/support/board_fixture.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// The standard output of a shell command; *status receives its exit status.
std::string Output(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // When no pipe opens, the text is empty and *status keeps what the caller put there; both tests
  // start theirs at -1, which no check takes for success.
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  *status = ::pclose(pipe);
  return out;
}

// The build directory is the parent of LUMORA_BIN_DIR, so that path must not end in a slash:
// parent_path() of "b/bin/" is "b/bin", not "b".
const std::string kBuildDir = fs::path(LUMORA_BIN_DIR).parent_path().string();
// Paths are relative to the prefix, so the package test can put ./usr/ before the same names. The
// size is written out: a ninth name does not compile until it grows, and a size beyond the list
// would leave null pointers for the loops.
constexpr std::array<const char*, 8> kInstalled = {
    "bin/lmcfg",           "bin/lmrasm",           "share/lumora/lmcfg.hlp",
    "share/lumora/lmcfg.ndx", "share/lumora/lmrasm.hlp", "share/lumora/lmrasm.ndx",
    "share/man/man1/lmcfg.1.gz", "share/man/man1/lmrasm.1.gz"};

TEST(InstallTest, InstallsProgramsHelpFilesAndManualPagesOfOneVersion) {
  testing::TempDir prefix;
  int status = -1;
  Output("cmake --install '" + kBuildDir + "' --prefix '" + prefix.Path().string() + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  for (const char* file : kInstalled) EXPECT_TRUE(prefix.Exists(file)) << file;

  for (const char* program : {"lmcfg", "lmrasm"}) {
    SCOPED_TRACE(program);
    const std::string version =
        Output("'" + (prefix.Path() / "bin" / program).string() + "' --version", &status);
    EXPECT_EQ(status, 0);
    // The blank before and the newline after make the match whole: 1.2 is not found in 11.2 or in
    // 1.2.3.
    EXPECT_NE(version.find(std::string(" ") + std::string(kVersion) + "\n"), std::string::npos) << version;
    const std::string page = Output("gzip -dc '" + (prefix.Path() / "share/man/man1" / program).string() +
                                        ".1.gz'", &status);
    EXPECT_NE(page.find("\"Lumora " + std::string(kVersion) + "\""), std::string::npos) << page.substr(0, 200);
    for (const char* section : {".SH FILES", ".SH ENVIRONMENT", ".SH EXIT STATUS", ".SH KEYS"}) {
      EXPECT_NE(page.find(section), std::string::npos) << section;
    }
  }
}

TEST(InstallTest, TheDebianPackageHoldsWhatIsInstalled) {
  if (std::system("command -v dpkg-deb > /dev/null && command -v cpack > /dev/null") != 0) {
    GTEST_SKIP() << "dpkg-deb or cpack is not installed";
  }
  testing::TempDir out;
  int status = -1;
  // cpack looks for its configuration in the current directory, hence the cd; -B sends the package
  // to the fresh directory searched below.
  const std::string log = Output("cd '" + kBuildDir + "' && cpack -G DEB -B '" + out.Path().string() +
                                     "' 2>&1",
                                 &status);
  ASSERT_EQ(status, 0) << log;
  fs::path found;
  for (const auto& entry : fs::directory_iterator(out.Path())) {
    if (entry.path().extension() == ".deb") found = entry.path();
  }
  ASSERT_FALSE(found.empty()) << log;
  EXPECT_NE(found.filename().string().find("lumora_" + std::string(kVersion) + "_"), std::string::npos);
  const std::string contents = Output("dpkg-deb -c '" + found.string() + "'", &status);
  ASSERT_EQ(status, 0);
  for (const char* file : kInstalled) {
    // A file's line in the listing ends in its path, so the newline keeps bin/lmcfg from matching
    // a longer name that begins the same way.
    EXPECT_NE(contents.find(std::string("./usr/") + file + "\n"), std::string::npos) << file;
  }
  const std::string control = Output("dpkg-deb -f '" + found.string() + "' Package Version", &status);
  // Asked for two fields, dpkg-deb prints their names as well; asked for one, it would print the
  // bare value.
  EXPECT_EQ(control, "Package: lumora\nVersion: " + std::string(kVersion) + "\n");
}

}  // namespace
}  // namespace lumora
