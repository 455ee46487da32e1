// The Debian package as the build makes it: lintian finds nothing to
// report, and it holds the nightly timer and service (not enabled), the
// example job file and the commented cron.d as conffiles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/board_fixture.h"
#include "tests/support/process_run.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Packs the finished build into a temporary directory, then examines the resulting .deb from
// outside with lintian and dpkg-deb; nothing is installed. Missing tools or a missing CPack
// configuration skip the test, while a failed packing run stops it.
TEST(PackageTest, LintianFindsNothingAndTheNightlyJobIsInstalledNotEnabled) {
  const fs::path build = fs::path(LUMORA_BIN_DIR).parent_path();
  for (const char* tool : {"/usr/bin/cpack", "/usr/bin/lintian", "/usr/bin/dpkg-deb"}) {
    if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed";
  }
  if (!fs::exists(build / "CPackConfig.cmake")) GTEST_SKIP() << "no CPack configuration in " << build;
  testing::TempDir out;
  // HOME points into the temporary directory, so personal settings of whoever runs the test cannot
  // change what the tools do or report.
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + out.Path().string()};
  const testing::ProcessOutcome made =
      testing::RunProcess({"/usr/bin/cpack", "-G", "DEB", "--config", (build / "CPackConfig.cmake").string(), "-B",
                           out.Path().string()},
                          env, out.Path(), out.Path() / "cpack.err");
  ASSERT_EQ(made.code, 0) << made.out << made.err;
  fs::path deb;
  // The package is found by its extension, which keeps its version and architecture out of the
  // test. The directory also receives the tools' error files.
  for (const auto& entry : fs::directory_iterator(out.Path())) {
    if (entry.path().extension() == ".deb") deb = entry.path();
  }
  ASSERT_FALSE(deb.empty()) << made.out;

  const testing::ProcessOutcome lint =
      testing::RunProcess({"/usr/bin/lintian", deb.string()}, env, out.Path(), out.Path() / "lintian.err");
  EXPECT_EQ(lint.code, 0) << lint.out << lint.err;
  // The exit code is not enough, since lintian can print warnings and still return 0. Empty output
  // is the stricter condition.
  EXPECT_EQ(lint.out, "") << "lintian reports:\n" << lint.out;

  const testing::ProcessOutcome listed =
      testing::RunProcess({"/usr/bin/dpkg-deb", "-c", deb.string()}, env, out.Path(), out.Path() / "list.err");
  // dpkg-deb lists paths relative to the root, hence the leading "./".
  for (const char* file : {"./usr/lib/systemd/system/lumora-nightly.timer", "./usr/lib/systemd/system/lumora-nightly.service",
                           "./etc/lumora/nightly.toml", "./etc/cron.d/lumora", "./usr/share/doc/lumora/copyright",
                           "./usr/share/doc/lumora/changelog.gz", "./usr/share/doc/lumora/README.md",
                           "./usr/share/man/man1/lmrasm.1.gz"}) {
    EXPECT_NE(listed.out.find(file), std::string::npos) << file << "\n" << listed.out;
  }
  // Enabling the timer within the package would mean shipping a link in this directory, so its
  // absence from the listing is what is checked.
  EXPECT_EQ(listed.out.find("timers.target.wants"), std::string::npos) << "the timer is not enabled";
  const testing::ProcessOutcome control = testing::RunProcess({"/usr/bin/dpkg-deb", "-I", deb.string(), "conffiles"},
                                                              env, out.Path(), out.Path() / "control.err");
  // An exact comparison: an extra, missing or reordered entry fails. dpkg keeps an administrator's
  // changes to conffiles on upgrade, so both files must be listed.
  EXPECT_EQ(control.out, "/etc/cron.d/lumora\n/etc/lumora/nightly.toml\n");
}

}  // namespace
}  // namespace lumora
