#include "maint/purge_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/board_date.h"
#include "common/progress_pace.h"
#include "common/services.h"
#include "maint/maint_host.h"
#include "maint/rewrite_start_screen.h"
#include "maint/user_file_job.h"
#include "maint/user_file_purge.h"
#include "maint/user_file_sets.h"
#include "maint/index_screen.h"
#include "maint/user_index.h"
#include "maint/user_file_rewrite.h"
#include "maint/user_jobs.h"
#include "ui/answer_line.h"

namespace lumora {
namespace {

constexpr int kAnswerLength = 20;
constexpr int kHighestLevel = 255;
constexpr std::string_view kLevelRefusal = "Security levels run from 0 to 255; enter the level again.";
constexpr std::string_view kDateRefusal = "That is no date: enter it as mmddyy (122125) or yyyy-mm-dd (2025-12-21).";

std::string PrintedNumber(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}

// An answer refused: a tone, the question's line cleared with the reason
// below it, and the cursor back at the start of the line to ask again.
void Refuse(Dos& dos, int row, std::string_view reason) {
  dos.PlayTone(2);
  dos.ClearBox(row, 1, row + 1, 80, dos.TextAttribute());
  dos.PrintAt(reason, row + 1, 1, dos.TextAttribute());
  dos.Locate(row, 1);
}

// An answer taken: the reason of an earlier refusal goes.
void Accept(Dos& dos, int row) {
  dos.ClearBox(row + 1, 1, row + 1, 80, dos.TextAttribute());
  dos.Locate(row + 1, 1);
}

// A typed answer at the cursor in the current colour; Enter ends the line
// and moves to the next one. Ctrl-C or Ctrl-Break gives an empty answer,
// which leaves the purge.
std::string ReadAnswer(Dos& dos) {
  AnswerLineOptions options;
  options.width = kAnswerLength;
  const Answer answer = ReadAnswerLine(dos, options);
  if (answer.Interrupted()) return {};
  dos.NewLine();
  return answer.text;
}

}  // namespace

std::string_view MonthAbbreviation(int month) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kMonths[static_cast<std::size_t>(month - 1)] : std::string_view();
}

namespace {

// The screen that says what the purge does, and the date and the level it
// purges by; false when either is left empty.
bool AskPurgeRule(MaintHost& app, PurgeRule& rule) {
  Dos& dos = app.GetDos();
  app.SetColour(11, 1);
  dos.ClearBox(2, 1, 25, 80, dos.TextAttribute());
  dos.PrintAt("Purge Users", 3, 34, app.ColourAttr(15, 4));
  app.SetColour(14, 0);
  dos.Locate(5, 22);
  dos.PrintLine("This will delete all users who have called prior to a date you specify");
  dos.PrintLine("It will exclude users with a security level equal to or greater than a");
  dos.PrintLine("security level you specify.");
  dos.NewLine();
  dos.PrintLine("Oldest 'last date called' to retain in the 'USERS' file?");
  // A date that names no real day (31 February, 01/15/93) would purge by a
  // day nobody meant: it is refused and asked for again on the same line.
  const int dateRow = dos.CursorRow();
  std::string date;
  for (;;) {
    dos.Print("Enter it as (mmddyy)? ");
    dos.ShowCursor(true);
    date = ReadAnswer(dos);
    if (date.size() < 6) return false;
    if (ParseTypedDate(date)) break;
    Refuse(dos, dateRow, kDateRefusal);
  }
  Accept(dos, dateRow);
  // A level outside 0-255 would purge by a level no user can have (300
  // removes every old caller, -5 none): it is refused and asked for again
  // on the same line.
  const int levelRow = dos.CursorRow();
  for (;;) {
    dos.Print("Enter lowest security level to keep? ");
    const std::string level = ReadAnswer(dos);
    if (level.empty()) return false;
    rule = *PurgeRule::FromAnswers(date, level);
    if (rule.levelToKeep >= 0 && rule.levelToKeep <= kHighestLevel) break;
    Refuse(dos, levelRow, kLevelRefusal);
  }
  Accept(dos, levelRow);
  return true;
}

// The rule said back in words, and the "y" that starts the purge.
bool ConfirmPurge(MaintHost& app, const PurgeRule& rule) {
  Dos& dos = app.GetDos();
  dos.NewLine();
  dos.Print("Purge all users who last called prior to ");
  app.SetColour(15, 4);
  // The day with its century, so that 12/21/25 reads as 2025.
  const std::string day = std::to_string(rule.cutoff.Day);
  dos.Print((day.size() < 2 ? "0" + day : day) + " " + std::string(MonthAbbreviation(rule.cutoff.Month)) + " " +
            std::to_string(rule.cutoff.Year));
  app.SetColour(14, 0);
  dos.PrintLine(" and whose security");
  dos.Print("level is less than" + PrintedNumber(rule.levelToKeep) + "? ");
  const int answer = dos.WaitKey();
  if (answer != 'y' && answer != 'Y') return false;
  app.SetColour(10, 0);
  dos.PrintLine("Yes!");
  return true;
}

// The purge itself under the job lock, with the removed names shown as it
// goes and the index files rebuilt in the same transaction.
bool RunPurgeOnScreen(MaintHost& app, const PurgeRule& rule) {
  Dos& dos = app.GetDos();
  const JobLockGuard lock(app);
  if (!lock.Held()) return false;
  app.State().users.Close();
  if (!StartRewriteOnScreen(app, "purge", [&rule](const UserRecord& record) { return rule.Keeps(record); })) {
    return false;
  }
  const int nameAttr = app.ColourAttr(12, 0);
  RewriteJobHooks hooks;
  // The index files are rebuilt from the new USERS inside the job, in the
  // same transaction as the user files, with the rebuild's screens.
  IndexScreen indexScreen(app);
  hooks.index = indexScreen.Hooks();
  hooks.opened = [&](std::int64_t) {
    dos.PrintAt("Purging:", 17, 25, dos.TextAttribute());
    dos.ShowCursor(false);
  };
  // The name of the user last removed, redrawn by the clock rather than
  // for every removed user.
  std::array<std::uint8_t, 25> removed{};
  bool removedShown = true;
  ProgressPace pace(dos.GetClock());
  const auto showRemoved = [&] {
    // All 25 characters, so a shorter name covers the one before it.
    dos.PrintAt(std::string(removed.begin(), removed.end()), 17, 33, nameAttr);
    dos.GetConsole().Present();
    removedShown = true;
  };
  hooks.block = [&](const CopiedBlock& block) {
    if (!block.lastLeftOut.empty()) {
      std::copy_n(block.lastLeftOut.begin() + static_cast<std::ptrdiff_t>(user_field::kName.offset), removed.size(),
                  removed.begin());
      removedShown = false;
    }
    if (!removedShown && pace.Due()) showRemoved();
  };
  RewriteJobResult result = RunPurgeJob(dos, RewriteJobBoard::Of(app.State().Paths(), app.ConfCount()), rule, hooks);
  if (!removedShown) showRemoved();
  if (!result.ok) {
    ShowRewriteFailure(app, result.failure);
    return false;
  }
  app.State().IndexNeeded = false;
  indexScreen.Finish(result.indexResult);
  return true;
}

}  // namespace

bool PurgeUsers(MaintHost& app) {
  PurgeRule rule;
  return AskPurgeRule(app, rule) && ConfirmPurge(app, rule) && RunPurgeOnScreen(app, rule);
}

}  // namespace lumora
