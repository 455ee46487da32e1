/*
 * Runs the maintenance commands that work without a menu: a job file's steps in order, a backup, a
 * restore and the list of backup sets. Each command enters the board first and turns its outcome
 * into an exit code, with results on streams.out and problems on streams.err. RunJobFile takes one
 * lock for the whole run, hands the steps to RunStep and catches what a step writes, so that the
 * same text reaches both the output and the log. The first step that does not succeed ends the
 * run.
 */
#include "maint/job_commands.h"

#include <sstream>

#include "common/board_date.h"
#include "common/job_lock.h"
#include "common/services.h"
#include "common/board_backup.h"
#include "common/job_log.h"
#include "platform/cp437.h"
#include "platform/drives.h"
#include "platform/exit_codes.h"
#include "platform/process.h"

namespace lumora {

std::string_view ResultWord(int exitCode) {
  if (exitCode == kExitSuccess) return "ok";
  if (exitCode == kExitProblems) return "problems";
  return "failed";
}

namespace {

// The lines a step wrote, joined for the summary and the log.
std::string Joined(const std::string& text) {
  // The log gets one entry per step, so the lines are put side by side: "a", an empty line and "b"
  // become "a | b". Lines with a carriage return are left out, as the character would land in the
  // middle of the entry.
  std::string joined;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line.find('\r') != std::string::npos) continue;
    joined += (joined.empty() ? "" : " | ") + line;
  }
  return joined;
}

// The export step: lmcfg (beside this program, else on PATH) writes the
// configuration in the node's home directory.
int ExportStep(Dos& dos, const BoardSettings& board, const JobStep& step, ScriptStreams& streams) {
  // The dry run answers before the home directory and lmcfg are looked up, so it succeeds even
  // where the real export would find neither.
  if (streams.dryRun) {
    streams.out << "Dry run of the export: would write " << step.file << ".\n";
    return kExitSuccess;
  }
  const std::optional<std::string> home = dos.GetDrives().ToHost(dos.GetDrives().FullDosPath(board.HomeDir));
  const std::optional<std::string> lmcfg = FindProgram("lmcfg", ExecutableHostDir());
  // With both missing, the home directory is the one reported.
  if (!home || !lmcfg) {
    streams.err << "lmrasm: " << (home ? "lmcfg is not found beside lmrasm or on PATH" : "the home directory is on no drive")
                << "\n";
    return kExitFailure;
  }
  // The job file parser has made step.file absolute, so running lmcfg in the home directory does
  // not change where the export is written.
  const ProgramRun run = RunProgram(dos.GetConsole(), {*lmcfg, "export", step.file}, *home);
  if (!run.started || run.exitCode != 0) {
    streams.err << "lmrasm: lmcfg export " << step.file << " failed\n";
    return kExitFailure;
  }
  streams.out << "Exported the configuration to " << step.file << ".\n";
  return kExitSuccess;
}

// Moves the year from the front to the end: 31 January 2026 is stored as "260131", whose month and
// day "0131" followed by "26" give "013126", the order RunPurgeCommand is handed.
std::string MmddyyOf(const CalendarDate& date) {
  const std::string stored = StoredDateText(date);  // YYMMDD
  return stored.substr(2, 4) + stored.substr(0, 2);
}

int RunStep(Dos& dos, std::string_view homeTail, const BoardSettings& board, const JobStep& step,
            ScriptStreams& streams) {
  switch (step.kind) {
    case JobStep::Kind::kCheck: {
      // The check works on its own copy of the struct, so a member it sets there does not carry
      // over to the caller's.
      ScriptStreams check = streams;
      // A dry run turns a repairing check into one that reports.
      return RunCheckCommand(dos, homeTail, step.repair && !streams.dryRun, false, check);
    }
    case JobStep::Kind::kIndex:
      if (streams.dryRun) {
        streams.out << "Dry run of the index: would rebuild the index files.\n";
        return kExitSuccess;
      }
      return RunIndexCommand(dos, homeTail, streams);
    // Pack and purge have no dry-run branch here as index and backup do; they get the flag inside
    // streams.
    case JobStep::Kind::kPack:
      return RunPackCommand(dos, homeTail, streams);
    case JobStep::Kind::kPurge: {
      // The parser lets a purge through with exactly one of the two settings, and stores `before`
      // from a date it has already parsed, which is why the result is dereferenced without a test.
      // With inactive_days = 365 and today 2026-03-01, the limit is 2025-03-01.
      const CalendarDate before = step.inactiveDays ? DaysBefore(Today(), *step.inactiveDays) : *ParseIsoDate(step.before);
      return RunPurgeCommand(dos, homeTail, MmddyyOf(before), std::to_string(step.below), streams);
    }
    case JobStep::Kind::kBackup:
      if (streams.dryRun) {
        streams.out << "Dry run of the backup: would make a backup set.\n";
        return kExitSuccess;
      }
      return RunBackupCommand(dos, homeTail, step.keep.value_or(kDefaultBackupsKept), streams);
    case JobStep::Kind::kExport:
      return ExportStep(dos, board, step, streams);
  }
  // Each kind returns from its own case; this line answers for a value outside the enum.
  return kExitFailure;
}

}  // namespace

int RunJobFile(Dos& dos, std::string_view homeTail, const JobFile& job, std::string_view jobFileName,
               ScriptStreams& streams, JobLog& log) {
  BoardSettings board;
  if (!EnterBoard(dos, homeTail, streams, board)) {
    log.Line("run " + std::string(jobFileName) + ": failed: cannot read " + Cp437ToUtf8(board.HomeDir) + "\\srconfig",
             true);
    return kExitFailure;
  }
  const std::string home = Cp437ToUtf8(board.HomeDir);
  // One lock for every step: no other job comes between them.
  UserFilesLock lock;
  // A dry run takes no lock, so it can run beside another job. For a real run the lock object
  // lives to the end of the function and thus spans the steps and the closing log line.
  if (!streams.dryRun) {
    if (!lock.Acquire(dos, board.MainDir, "lmrasm")) {
      streams.err << "lmrasm: " << lock.Message() << "\n";
      log.Line("run " + std::string(jobFileName) + " " + home + ": failed: " + lock.Message(), true);
      return kExitFailure;
    }
  }
  int worst = kExitSuccess;
  const std::size_t count = job.steps.size();
  std::size_t ran = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // A fresh buffer per step keeps its text apart for the log entry. Problems bypass it: captured
    // shares streams.err, so they appear at once and are not in the log entry.
    std::ostringstream out;
    // The steps hold the run's lock; a dry run holds none, and its check
    // looks at the lock as a check alone does.
    ScriptStreams captured{out, streams.err, streams.progressBar, !streams.dryRun, streams.dryRun, false,
                           streams.backupsKept};
    const int code = RunStep(dos, homeTail, board, job.steps[i], captured);
    ++ran;
    // The step's own text goes out before its summary line, and also when the step failed.
    streams.out << out.str();
    const std::string step = "step " + std::to_string(i + 1) + "/" + std::to_string(count) + " " +
                             std::string(JobName(job.steps[i].kind));
    streams.out << step << ": " << ResultWord(code) << "\n";
    log.Line(step + " " + home + ": " + std::string(ResultWord(code)) +
                 (out.str().empty() ? "" : ": " + Joined(out.str())),
             code != kExitSuccess);
    // The loop ends at the first code other than success, so the worst code is that step's code.
    worst = std::max(worst, code);
    if (code != kExitSuccess) break;
  }
  // The failing step counts as run: when the second of four steps fails, the line says "2 of 4
  // steps run".
  const std::string end = "run " + std::string(jobFileName) + " " + home + ": " + std::string(ResultWord(worst)) +
                          ", " + std::to_string(ran) + " of " + std::to_string(count) + " steps run" +
                          (streams.dryRun ? " (dry run, nothing written)" : "");
  streams.out << end << "\n";
  log.Line(end, worst != kExitSuccess);
  return worst;
}

int RunBackupCommand(Dos& dos, std::string_view homeTail, int keep, ScriptStreams& streams) {
  BoardSettings board;
  if (!EnterBoard(dos, homeTail, streams, board)) return kExitFailure;
  UserFilesLock lock;
  // The lock comes before the copy, so no other job that takes it rewrites the files while the set
  // is being made.
  if (!TakeLock(dos, board, lock, streams)) return kExitFailure;
  const BackupResult result = MakeBackup(dos, board.Paths(), "backup", keep);
  if (!result.ok) {
    streams.err << "lmrasm: " << result.error << "\n";
    return kExitFailure;
  }
  // The sets are listed again after the backup, so the number kept is what is there now, the new
  // set included.
  streams.out << "Backup " << result.made.id << " made: " << Plural(result.made.users, "user") << "; "
              << Plural(static_cast<std::int64_t>(ListBackups(dos, board.Paths()).size()), "backup") << " kept";
  if (!result.removed.empty()) streams.out << ", " << result.removed.size() << " removed";
  streams.out << ".\n";
  return kExitSuccess;
}

int RunRestoreListCommand(Dos& dos, std::string_view homeTail, ScriptStreams& streams) {
  BoardSettings board;
  if (!EnterBoard(dos, homeTail, streams, board)) return kExitFailure;
  for (const BackupInfo& set : ListBackups(dos, board.Paths())) {
    streams.out << set.id << "  " << set.time << "  " << set.job << "  " << Plural(set.users, "user") << "\n";
  }
  return kExitSuccess;
}

// The files being replaced are themselves put in a backup set, whose id is printed at the end, so
// a restore can be taken back by restoring that id. `keep` is passed on here too.
int RunRestoreCommand(Dos& dos, std::string_view homeTail, std::string_view id, int keep, ScriptStreams& streams) {
  BoardSettings board;
  if (!EnterBoard(dos, homeTail, streams, board)) return kExitFailure;
  UserFilesLock lock;
  if (!TakeLock(dos, board, lock, streams)) return kExitFailure;
  const RestoreResult result = RestoreBackup(dos, board.Paths(), id, keep);
  if (!result.ok) {
    streams.err << "lmrasm: " << result.error << "\n";
    return kExitFailure;
  }
  streams.out << "Restored backup " << id << " (" << result.files << " files); the files as they were are backup "
              << result.before.id << ".\n";
  return kExitSuccess;
}

}  // namespace lumora
