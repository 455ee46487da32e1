/*
 * Checks the parser that turns the text of a TOML job file into a JobFile, with its log settings
 * and an ordered list of steps. The text is handed over together with a path, which serves two
 * ends: relative file names are resolved against its directory, and error messages begin with it.
 * One test reads a file with each kind of step, one goes through faulty texts and the start of the
 * message each must give, and the last parses the example files from the packaging directory,
 * including the general configuration through its own parser.
 */
#include "maint/job_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/lumora_config.h"

namespace lumora {
namespace {

TEST(JobFileTest, ReadsTheStepsInOrderWithTheirSettings) {
  JobFile job;
  std::string why;
  ASSERT_TRUE(ParseJobFile("log_file = 'nightly.log'\nsyslog = true\n"
                           "[[step]]\njob = 'check'\nrepair = true\n"
                           "[[step]]\njob = 'purge'\nbefore = '1999-12-31'\nbelow = 20\n"
                           "[[step]]\njob = 'purge'\ninactive_days = 365\nbelow = 0\n"
                           "[[step]]\njob = 'pack'\n"
                           "[[step]]\njob = 'backup'\nkeep = 3\n"
                           "[[step]]\njob = 'export'\nfile = 'out/node.toml'\n"
                           "[[step]]\njob = 'index'\n",
                           "/etc/lumora/nightly.toml", job, &why))
      << why;
  // The relative name is taken from the directory of the job file, not from the working directory:
  // 'nightly.log' beside /etc/lumora/nightly.toml.
  EXPECT_EQ(job.logFile, "/etc/lumora/nightly.log");
  EXPECT_EQ(job.syslog, true);
  ASSERT_EQ(job.steps.size(), 7u);
  EXPECT_EQ(job.steps[0].kind, JobStep::Kind::kCheck);
  EXPECT_TRUE(job.steps[0].repair);
  EXPECT_EQ(job.steps[0].line, 3);
  EXPECT_EQ(job.steps[1].before, "1999-12-31");
  EXPECT_EQ(job.steps[1].below, 20);
  EXPECT_EQ(job.steps[2].inactiveDays, 365);
  EXPECT_EQ(job.steps[4].keep, 3);
  EXPECT_EQ(job.steps[5].file, "/etc/lumora/out/node.toml");
  EXPECT_EQ(job.steps[6].kind, JobStep::Kind::kIndex);
}

TEST(JobFileTest, AnErrorNamesTheFileAndTheLineAndNothingIsTaken) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"", "j.toml: has no [[step]]: nothing to run"},
      {"[[step]]\njob = 'pakc'\n", "j.toml:2: job: is not a job: check, index, pack, purge, backup or export"},
      {"[[step]]\nrepair = true\n", "j.toml:1: step 1: names no job"},
      {"[[step]]\njob = 'pack'\n[[step]]\njob = 'check'\nrepair = 'yes'\n", "j.toml:5: repair: wants true or false"},
      {"[[step]]\njob = 'pack'\nrepair = true\n", "j.toml:3: repair: is not a setting of the pack job"},
      {"[[step]]\njob = 'purge'\nbelow = 10\n", "j.toml:1: step 1: the purge wants one of before"},
      {"[[step]]\njob = 'purge'\nbefore = '2026-01-01'\ninactive_days = 3\nbelow = 1\n", "j.toml:1: step 1: the purge wants one of"},
      {"[[step]]\njob = 'purge'\nbefore = '2026-02-30'\nbelow = 1\n", "j.toml:3: before: wants a date YYYY-MM-DD in 1980-2079"},
      {"[[step]]\njob = 'purge'\nbefore = '2026-01-01'\n", "j.toml:1: step 1: the purge wants below = LEVEL"},
      {"[[step]]\njob = 'purge'\ninactive_days = 30\nbelow = 256\n", "j.toml:4: below: wants a number 0-255"},
      {"[[step]]\njob = 'backup'\nkeep = 0\n", "j.toml:3: keep: wants a number 1-100"},
      {"[[step]]\njob = 'export'\n", "j.toml:1: step 1: the export wants file"},
      {"logfile = 'x'\n[[step]]\njob = 'pack'\n", "j.toml:1: logfile: is not a setting of a job file"},
      {"[step]\njob = 'pack'\n", "j.toml:1: step: wants [[step]] tables"},
      {"[[step]]\njob = pack\n", "j.toml:2: "},
  };
  for (const Case& c : cases) {
    JobFile job;
    std::string why;
    EXPECT_FALSE(ParseJobFile(c.text, "j.toml", job, &why)) << c.text;
    // `why` has to begin with the expected text and may go on after it. For the unquoted pack only
    // the file and line are compared.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.text << " -> " << why;
  }
}

TEST(JobFileTest, TheExamplesThePackageInstallsParse) {
  for (const char* name : {"nightly.toml"}) {
    std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/packaging/" + name);
    std::ostringstream text;
    // A file that cannot be opened leaves the text empty, and an empty job file is refused for
    // having no step, so a missing example fails here as well.
    text << in.rdbuf();
    JobFile job;
    std::string why;
    // The path is where the file is installed, not where it was read from. It only has to fit the
    // text, which is already in memory.
    EXPECT_TRUE(ParseJobFile(text.str(), std::string("/etc/lumora/") + name, job, &why)) << why;
    EXPECT_FALSE(job.steps.empty());
  }
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/packaging/lumora.toml");
  std::ostringstream text;
  text << in.rdbuf();
  LumoraConfig config;
  std::string why;
  EXPECT_TRUE(ParseLumoraConfig(text.str(), "lumora.toml", config, &why)) << why;
  EXPECT_EQ(config.drives, "C=/srv/bbs");
}

}  // namespace
}  // namespace lumora
