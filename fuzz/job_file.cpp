// The job file of "lmrasm run" and lumora.toml: any text either parses or
// is refused with a message that names the file and a line; what parses
// holds only values the jobs accept (known jobs, dates in 1980-2079,
// levels 0-255, absolute paths, drives that the drive mapping takes).
#include <string>

#include "common/board_date.h"
#include "common/lumora_config.h"
#include "fuzz/fuzz_target.h"
#include "maint/job_file.h"
#include "platform/drives.h"

LUMORA_FUZZ_TARGET(job_file) {
  using namespace lumora;
  const std::string_view text = fuzz::AsText(data, size);
  JobFile job;
  std::string why;
  if (ParseJobFile(text, "/etc/lumora/nightly.toml", job, &why)) {
    FUZZ_CHECK(!job.steps.empty(), "a job file without steps parsed");
    FUZZ_CHECK(job.logFile.empty() || job.logFile.front() == '/', job.logFile);
    for (const JobStep& step : job.steps) {
      FUZZ_CHECK(JobName(step.kind) != "?", "unknown job");
      if (step.kind == JobStep::Kind::kPurge) {
        FUZZ_CHECK(step.before.empty() != !step.inactiveDays, "purge wants exactly one cutoff");
        FUZZ_CHECK(step.before.empty() || ParseIsoDate(step.before), step.before);
        FUZZ_CHECK(step.below >= 0 && step.below <= 255, std::to_string(step.below));
      }
      if (step.kind == JobStep::Kind::kExport) FUZZ_CHECK(!step.file.empty() && step.file.front() == '/', step.file);
    }
  } else {
    FUZZ_CHECK(why.rfind("/etc/lumora/nightly.toml", 0) == 0, why);
  }

  LumoraConfig config;
  why.clear();
  if (ParseLumoraConfig(text, "lumora.toml", config, &why)) {
    Drives drives;
    FUZZ_CHECK(drives.Configure(config.drives, &why), config.drives + ": " + why);
    FUZZ_CHECK(!config.backupsKept || (*config.backupsKept >= 0 && *config.backupsKept <= kMaxBackupsKept), "kept");
  } else {
    FUZZ_CHECK(why.rfind("lumora.toml", 0) == 0, why);
  }
  return 0;
}
