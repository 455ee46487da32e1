#pragma once
// lmrasm's commands for scripts and cron: "index", "pack", "purge" and
// "check" run the jobs of the menu items [2], [3] and [4] (and the board
// check) without the screens, on a board given by its home directory.
// Results go to standard output, problems to standard error; a progress bar
// is drawn on standard error when the caller says it is a terminal.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "maint/board_settings.h"
#include "platform/exit_codes.h"

namespace lumora {

class Dos;

// Where a command writes, and how it runs. The progress bar goes to err,
// and only when progressBar is set (standard error is a terminal).
struct ScriptStreams {
  std::ostream& out;
  std::ostream& err;
  bool progressBar = false;
  // The caller holds the lock of the user files (the steps of a job file).
  bool lockHeld = false;
  // Pack and purge: say which users would go, change nothing; with json,
  // as JSON.
  bool dryRun = false;
  bool json = false;
  // Pack and purge make a backup set first, keeping so many (0: none).
  int backupsKept = 0;
};

// Reads the board and makes MainDir current, as the start-up of the
// screens does. False (with the reason on err) when there is no board.
bool EnterBoard(Dos& dos, std::string_view homeTail, ScriptStreams& streams, BoardSettings& board);

// Takes the lock of the user files (unless streams.lockHeld), then, under
// it, finishes or undoes a job a crash interrupted, saying so. False (with
// the reason on err) when the lock is held or the recovery fails.
class UserFilesLock;
bool TakeLock(Dos& dos, const BoardSettings& board, UserFilesLock& lock, ScriptStreams& streams);

int RunIndexCommand(Dos& dos, std::string_view homeTail, ScriptStreams& streams);
int RunPackCommand(Dos& dos, std::string_view homeTail, ScriptStreams& streams);
// before: "MMDDYY"; below: the lowest security level to keep (0-255).
int RunPurgeCommand(Dos& dos, std::string_view homeTail, std::string_view before, std::string_view below,
                    ScriptStreams& streams);
int RunCheckCommand(Dos& dos, std::string_view homeTail, bool repair, bool json, ScriptStreams& streams);

// A progress bar on one terminal line, redrawn at most ten times a second.
class ProgressBar {
 public:
  ProgressBar(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~ProgressBar() { Finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  void Update(std::string_view phase, std::int64_t done, std::int64_t total);
  // Clears the line.
  void Finish();

 private:
  std::ostream& err_;
  bool enabled_;
  bool drawn_ = false;
  std::int64_t lastMillis_ = -1000;
  std::string lastPhase_;
};

}  // namespace lumora
