#pragma once
// lmrasm's commands for the night: "run JOBFILE" (the steps of a job file
// under one lock), "backup" and "restore". Like the other commands for
// scripts they write results to standard output and problems to standard
// error, and return an exit code.
#include <string>
#include <string_view>

#include "maint/job_file.h"
#include "maint/script_commands.h"

namespace lumora {

class Dos;
class JobLog;

// "ok", "problems" or "failed" for an exit code.
std::string_view ResultWord(int exitCode);

// Runs the steps in order under one lock and stops at the first that does
// not end with 0; one summary line per step on out and in the log.
// Returns the worst exit code. With streams.dryRun, each step says what it
// would do and nothing is written.
int RunJobFile(Dos& dos, std::string_view homeTail, const JobFile& job, std::string_view jobFileName,
               ScriptStreams& streams, JobLog& log);

int RunBackupCommand(Dos& dos, std::string_view homeTail, int keep, ScriptStreams& streams);
// One line per backup set, oldest first: id, time, job, users.
int RunRestoreListCommand(Dos& dos, std::string_view homeTail, ScriptStreams& streams);
int RunRestoreCommand(Dos& dos, std::string_view homeTail, std::string_view id, int keep, ScriptStreams& streams);

}  // namespace lumora
