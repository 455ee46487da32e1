#pragma once
// The job file of "lmrasm run": the night's jobs as TOML, one [[step]]
// table per job, run in order under one lock.
//
//   log_file = "/var/log/lumora/nightly.log"   # optional, as --log
//   syslog = true                              # optional, as --syslog
//   [[step]]
//   job = "check"
//   repair = true
//   [[step]]
//   job = "purge"
//   inactive_days = 365       # or before = "2026-01-01"
//   below = 20
//   [[step]]
//   job = "pack"
//   [[step]]
//   job = "backup"
//   keep = 5
//   [[step]]
//   job = "export"
//   file = "/var/backups/lumora/node1.toml"
//
// Paths that are not absolute are taken from the job file's directory.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

struct JobStep {
  enum class Kind { kCheck, kIndex, kPack, kPurge, kBackup, kExport };
  Kind kind = Kind::kCheck;
  int line = 0;  // where the [[step]] table starts
  bool repair = false;               // check
  std::string before;                // purge: "YYYY-MM-DD"
  std::optional<int> inactiveDays;   // purge: or so many days before today
  int below = 0;                     // purge: the lowest security level kept
  std::optional<int> keep;           // backup
  std::string file;                  // export: an absolute host path
};

struct JobFile {
  std::string logFile;          // absolute; empty: none
  std::optional<bool> syslog;
  std::vector<JobStep> steps;
};

// The job's name as the file spells it: "check", "purge" ...
std::string_view JobName(JobStep::Kind kind);

// Parses a job file's text; `file` names it in the messages and its
// directory anchors relative paths. False, with "FILE:LINE: ..." in *why,
// at the first error.
bool ParseJobFile(std::string_view text, std::string_view file, JobFile& job, std::string* why);

}  // namespace lumora
