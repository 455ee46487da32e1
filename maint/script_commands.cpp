#include "maint/script_commands.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "common/board_date.h"
#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/job_lock.h"
#include "common/services.h"
#include "common/settings.h"
#include "common/user_records.h"
#include "common/board_backup.h"
#include "maint/board_check.h"
#include "maint/job_leftovers.h"
#include "maint/user_file_purge.h"
#include "maint/user_jobs.h"
#include "platform/cp437.h"
#include "platform/drives.h"

namespace lumora {
namespace {

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool EnterBoard(Dos& dos, std::string_view homeTail, ScriptStreams& streams, BoardSettings& board) {
  board = ReadBoardSettings(dos, HomeDirFromTail(dos, homeTail));
  if (!board.HasConfiguration) {
    streams.err << "lmrasm: cannot read " << board.HomeDir << "\\srconfig\n";
    return false;
  }
  if (board.MainDir.size() >= 2 && board.MainDir[1] == ':') dos.ChangeDrive(board.MainDir.substr(0, 1));
  if (!board.MainDir.empty()) dos.ChangeDir(board.MainDir);
  dos.ClearError();
  return true;
}

// Takes the lock of the user files, then, under it, finishes or undoes a
// job a crash interrupted and removes the temporaries a killed job left
// (as the screens' start does, and saying so):
// a job must not build its files over those of an unfinished one. False
// (with the reason on err) when the lock is held or the recovery fails.
bool TakeLock(Dos& dos, const BoardSettings& board, UserFilesLock& lock, ScriptStreams& streams) {
  if (!streams.lockHeld && !lock.Acquire(dos, board.MainDir, "lmrasm")) {
    streams.err << "lmrasm: " << lock.Message() << "\n";
    return false;
  }
  const RecoveryReport recovery =
      RecoverUnderLock(dos, board.MainDir, JobTemporaries(dos, board.MainDir, board.CoSysopFile, board.UserIndexDir));
  dos.ClearError();
  if (recovery.outcome == RecoveryOutcome::kFailed) {
    streams.err << "lmrasm: " << recovery.message << " Nothing was done.\n";
    lock.Release();
    return false;
  }
  if (!recovery.message.empty()) streams.out << recovery.message << "\n";
  return true;
}

namespace {

// The index rebuild with the bar; false (and a line on err) on failure.
// With `gathered`, the index table a pack or purge collected as it wrote.
bool IndexWithProgress(Dos& dos, const BoardSettings& board, ScriptStreams& streams, IndexJobResult* out,
                       UserIndexTable* gathered = nullptr) {
  ProgressBar bar(streams.err, streams.progressBar);
  std::int32_t total = 0;
  IndexJobHooks hooks;
  hooks.counted = [&](std::int32_t count) { total = count; };
  hooks.read = [&](std::int32_t r) { bar.Update("Reading users", r, total); };
  hooks.writing = [&](char letter) { bar.Update("Writing index files", letter - 'A' + 1, 26); };
  const IndexJobResult result = RunIndexJob(dos, board.Paths().users, board.UserIndexDir, hooks, gathered);
  bar.Finish();
  if (out) *out = result;
  if (!result.ok) {
    streams.err << "lmrasm: " << result.failure << "\n";
    return false;
  }
  return true;
}

RewriteJobHooks ScriptRewriteHooks(ProgressBar& bar, std::int64_t& total) {
  RewriteJobHooks hooks;
  hooks.openFailed = [](int attempt) {
    // As the pack's screen does: five attempts about a second apart.
    if (attempt >= 5) return false;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return true;
  };
  hooks.opened = [&total](std::int64_t users) { total = users; };
  hooks.block = [&bar, &total](const CopiedBlock& block) { bar.Update("Copying users", block.read, total); };
  return hooks;
}

bool IsDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

}  // namespace

void ProgressBar::Update(std::string_view phase, std::int64_t done, std::int64_t total) {
  if (!enabled_) return;
  const std::int64_t now = NowMillis();
  // Drawn at most ten times a second, and for every new phase.
  if (phase == lastPhase_ && now - lastMillis_ < 100 && done != total) return;
  lastMillis_ = now;
  lastPhase_ = std::string(phase);
  constexpr int kWidth = 30;
  const int filled = total > 0 ? static_cast<int>(std::min<std::int64_t>(kWidth, done * kWidth / total)) : 0;
  err_ << "\r" << phase << " [" << std::string(static_cast<std::size_t>(filled), '#')
       << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done;
  if (total > 0) err_ << "/" << total;
  err_ << "\x1b[K" << std::flush;
  drawn_ = true;
}

void ProgressBar::Finish() {
  if (!drawn_) return;
  err_ << "\r\x1b[K" << std::flush;
  drawn_ = false;
  lastPhase_.clear();
}

int RunIndexCommand(Dos& dos, std::string_view homeTail, ScriptStreams& streams) {
  // The job's directories are looked up once.
  const RememberedDirectories remembered(dos.GetDrives());
  BoardSettings board;
  if (!EnterBoard(dos, homeTail, streams, board)) return kExitFailure;
  UserFilesLock lock;
  if (!TakeLock(dos, board, lock, streams)) return kExitFailure;
  IndexJobResult result;
  if (!IndexWithProgress(dos, board, streams, &result)) return kExitFailure;
  streams.out << "Index files rebuilt for " << Plural(result.users, "user") << ".\n";
  return kExitSuccess;
}

namespace {

void WriteLeaving(const UsersLeaving& leaving, std::string_view job, ScriptStreams& streams) {
  if (streams.json) {
    nlohmann::ordered_json result;
    result["version"] = 1;
    result["job"] = job;
    result["dry_run"] = true;
    result["users"] = leaving.users;
    result["kept"] = leaving.users - static_cast<std::int64_t>(leaving.gone.size());
    result["removed"] = nlohmann::ordered_json::array();
    for (const auto& [record, name] : leaving.gone) {
      result["removed"].push_back({{"record", record}, {"name", Cp437ToUtf8(name)}});
    }
    streams.out << result.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return;
  }
  for (const auto& [record, name] : leaving.gone) {
    streams.out << "would remove record " << record << ": " << Cp437ToUtf8(name) << "\n";
  }
  streams.out << "Dry run of the " << job << ": " << (leaving.users - static_cast<std::int64_t>(leaving.gone.size()))
              << " of " << Plural(leaving.users, "user") << " would be kept, " << leaving.gone.size()
              << " removed; nothing was written.\n";
}

// The pack or the purge (`job`, given the board's files and the hooks with
// the bar), its line of what it did, then the index rebuild, all under the
// lock. `keeps` says which users stay: a dry run lists the others, and
// when none would go no file is replaced.
int RewriteCommand(Dos& dos, std::string_view homeTail, ScriptStreams& streams, bool retryOpening,
                   std::string_view name, const std::function<bool(const UserRecord&)>& keeps,
                   const std::function<RewriteJobResult(const RewriteJobBoard&, const RewriteJobHooks&)>& job,
                   const std::function<std::string(const RewriteJobResult&)>& done) {
  // The job's directories are looked up once.
  const RememberedDirectories remembered(dos.GetDrives());
  BoardSettings board;
  if (!EnterBoard(dos, homeTail, streams, board)) return kExitFailure;
  if (streams.dryRun) {
    const UsersLeaving leaving = UsersThatGo(dos, board.Paths(), keeps);
    if (!leaving.ok) {
      streams.err << "lmrasm: unable to read the user file " << Cp437ToUtf8(board.Paths().users) << "\n";
      return kExitFailure;
    }
    WriteLeaving(leaving, name, streams);
    return kExitSuccess;
  }
  UserFilesLock lock;
  if (!TakeLock(dos, board, lock, streams)) return kExitFailure;
  const RewriteStart start = StartRewrite(dos, board.Paths(), name, keeps, streams.backupsKept);
  if (start.nobodyLeaves) {
    // The index is rebuilt as after every pack (a job the recovery just
    // finished may have left it behind).
    streams.out << NobodyToRemove(start.leaving.users) << "; " << kNothingReplaced << ".\n";
    IndexJobResult index;
    if (!IndexWithProgress(dos, board, streams, &index)) return kExitFailure;
    streams.out << "Index files rebuilt for " << Plural(index.users, "user") << ".\n";
    return kExitSuccess;
  }
  if (start.backup) {
    if (!start.backup->ok) {
      streams.err << "lmrasm: " << start.backup->error << "; nothing was done\n";
      return kExitFailure;
    }
    streams.out << "Backup " << start.backup->made.id << " made of the board's files.\n";
  }
  RewriteJobResult result;
  {
    ProgressBar bar(streams.err, streams.progressBar);
    std::int64_t total = 0;
    RewriteJobHooks hooks = ScriptRewriteHooks(bar, total);
    if (!retryOpening) hooks.openFailed = nullptr;
    // The index files are rebuilt inside the job, in the transaction of
    // the user files.
    hooks.index.writing = [&](char letter) { bar.Update("Writing index files", letter - 'A' + 1, 26); };
    result = job(RewriteJobBoard::Of(board.Paths(), static_cast<int>(board.Conferences.size())), hooks);
  }
  if (!result.ok) {
    streams.err << "lmrasm: " << result.failure.what << ". " << result.failure.files << "\n";
    return kExitFailure;
  }
  streams.out << done(result) << "\n";
  streams.out << "Index files rebuilt for " << Plural(result.indexResult.users, "user") << ".\n";
  return kExitSuccess;
}

}  // namespace

int RunPackCommand(Dos& dos, std::string_view homeTail, ScriptStreams& streams) {
  // The pack tries its files five times, as its screen does.
  return RewriteCommand(
      dos, homeTail, streams, /*retryOpening=*/true, "pack", PackKeeps,
      [&](const RewriteJobBoard& board, const RewriteJobHooks& hooks) { return RunPackJob(dos, board, hooks); },
      [](const RewriteJobResult& r) {
        return "Packed USERS: " + std::to_string(r.after) + " of " + Plural(r.before, "user") + " kept, " +
               Plural(r.before - r.after, "deleted user") + " removed (old files kept as USERS.BAK and Cosys.bak).";
      });
}

int RunPurgeCommand(Dos& dos, std::string_view homeTail, std::string_view before, std::string_view below,
                    ScriptStreams& streams, std::string_view inactiveDays) {
  // The screen asks until it has a real day; a script gets told when the
  // date or level cannot be what was meant, before anything is touched.
  std::string date(before);
  if (!inactiveDays.empty()) {
    if (!before.empty()) {
      streams.err << "lmrasm purge: --before and --inactive-days say the same thing; give one of them\n";
      return kExitUsage;
    }
    if (!IsDigits(inactiveDays) || inactiveDays.size() > 5) {
      streams.err << "lmrasm purge: --inactive-days wants a number of days, 0 to 99999 (got \"" << inactiveDays
                  << "\")\n";
      return kExitUsage;
    }
    date = IsoDateText(DaysBefore(Today(), ParseInteger(inactiveDays)));
  } else if (before.empty()) {
    streams.err << "lmrasm purge: --before DATE or --inactive-days N is needed\n";
    return kExitUsage;
  }
  if (!ParseTypedDate(date)) {
    streams.err << "lmrasm purge: --before wants a real day as MMDDYY or YYYY-MM-DD, such as 122125 or 2025-12-21"
                   " (got \""
                << before << "\")\n";
    return kExitUsage;
  }
  if (!IsDigits(below) || below.size() > 3 || ParseInteger(below) > 255) {
    streams.err << "lmrasm purge: --below wants a security level 0-255 (got \"" << below << "\")\n";
    return kExitUsage;
  }
  const PurgeRule rule = *PurgeRule::FromAnswers(date, below);
  // The purge's screen tries its files once.
  return RewriteCommand(
      dos, homeTail, streams, /*retryOpening=*/false, "purge",
      [&rule](const UserRecord& record) { return rule.Keeps(record); },
      [&](const RewriteJobBoard& board, const RewriteJobHooks& hooks) { return RunPurgeJob(dos, board, rule, hooks); },
      [&rule](const RewriteJobResult& r) {
        // The cut-off with its century, as it was compared.
        return "Purged USERS: " + std::to_string(r.after) + " of " + Plural(r.before, "user") + " kept, " +
               std::to_string(r.before - r.after) + " removed (last call before " + IsoDateText(rule.cutoff) +
               " and level below " + std::to_string(rule.levelToKeep) + "; old USERS kept as users.old).";
      });
}

int RunCheckCommand(Dos& dos, std::string_view homeTail, bool repair, bool json, ScriptStreams& streams) {
  // The job's directories are looked up once.
  const RememberedDirectories remembered(dos.GetDrives());
  // Without a configuration there is no board to check: a failure.
  BoardSettings board;
  if (!EnterBoard(dos, homeTail, streams, board)) return kExitFailure;
  // A repair holds the lock from the check on, so that what it mends is
  // what it found. A check alone only looks whether another job holds it
  // (without waiting, and letting it go at once): that job's record and
  // temporaries are then its own, not leftovers. A repair that cannot
  // have the lock still checks, says "job in progress" and mends nothing.
  // A check alone on a board without a lock file makes none: no job
  // holds a lock there.
  UserFilesLock lock;
  const bool lockFile = repair || dos.FileExists(UserFilesLockName(board.MainDir)) != 0;
  dos.ClearError();
  const bool locked = streams.lockHeld ||
                      (lockFile && lock.Acquire(dos, board.MainDir, "lmrasm", repair ? kUserFilesLockWaitMillis : 0));
  const std::string busyWith = locked || !lock.Busy() ? std::string() : lock.Holder();
  if (!repair) lock.Release();
  BoardCheck check = CheckBoard(dos, board, busyWith);
  std::vector<std::string> repaired;
  const bool mendable = std::ranges::any_of(
      check.problems, [](const BoardProblem& p) { return p.mend != BoardProblem::Mend::kNone; });
  if (repair && !locked) {
    streams.err << "lmrasm: " << lock.Message() << " Nothing was repaired.\n";
  } else if (repair && mendable) {
    repaired = RepairBoard(dos, board, check);
    check = CheckBoard(dos, board);
  }
  // What the repair could not mend goes to standard error, with why; the
  // problem itself stays in what the check prints.
  std::vector<std::string> mended;
  for (const std::string& line : repaired) {
    if (line.starts_with(kRepairFailed)) {
      streams.err << "lmrasm check: " << Cp437ToUtf8(line) << "\n";
    } else {
      mended.push_back(line);
    }
  }
  if (json) {
    streams.out << CheckJson(board, check, mended);
  } else {
    for (const std::string& line : mended) streams.out << "repaired: " << Cp437ToUtf8(line) << "\n";
    for (const BoardProblem& p : check.problems) streams.out << Cp437ToUtf8(p.file) << ": " << Cp437ToUtf8(p.problem) << "\n";
    if (check.problems.empty()) streams.out << "No problems found in the board of " << Cp437ToUtf8(board.HomeDir) << ".\n";
  }
  if (repair && !locked) return kExitFailure;
  return check.problems.empty() ? kExitSuccess : kExitProblems;
}

}  // namespace lumora
