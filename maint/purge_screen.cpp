#include "maint/purge_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/progress_pace.h"
#include "common/services.h"
#include "maint/maint_host.h"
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

std::string PrintedNumber(int value) {
  return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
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

std::string Middle(std::string_view text, std::size_t start, std::size_t length) {
  return start < text.size() ? std::string(text.substr(start, length)) : std::string();
}

}  // namespace

std::string_view MonthAbbreviation(int month) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kMonths[static_cast<std::size_t>(month - 1)] : std::string_view();
}

bool PurgeUsers(MaintHost& app) {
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
  dos.Print("Enter it as (mmddyy)? ");
  dos.ShowCursor(true);
  const std::string date = ReadAnswer(dos);
  if (date.size() < 6) return false;
  // A level outside 0-255 would purge by a level no user can have (300
  // removes every old caller, -5 none): it is refused and asked for again
  // on the same line.
  const int levelRow = dos.CursorRow();
  PurgeRule rule;
  for (;;) {
    dos.Print("Enter lowest security level to keep? ");
    const std::string level = ReadAnswer(dos);
    if (level.empty()) return false;
    rule = PurgeRule::FromAnswers(date, level);
    if (rule.levelToKeep >= 0 && rule.levelToKeep <= kHighestLevel) break;
    dos.PlayTone(2);
    dos.ClearBox(levelRow, 1, levelRow + 1, 80, dos.TextAttribute());
    dos.PrintAt(kLevelRefusal, levelRow + 1, 1, dos.TextAttribute());
    dos.Locate(levelRow, 1);
  }
  dos.ClearBox(levelRow + 1, 1, levelRow + 1, 80, dos.TextAttribute());
  dos.Locate(levelRow + 1, 1);

  dos.NewLine();
  dos.Print("Purge all users who last called prior to ");
  app.SetColour(15, 4);
  dos.Print(Middle(date, 2, 2) + " " + std::string(MonthAbbreviation(ParseInteger(date.substr(0, 2)))) + " " +
            date.substr(date.size() - 2));
  app.SetColour(14, 0);
  dos.PrintLine(" and whose security");
  dos.Print("level is less than" + PrintedNumber(rule.levelToKeep) + "? ");
  const int answer = dos.WaitKey();
  if (answer != 'y' && answer != 'Y') return false;
  app.SetColour(10, 0);
  dos.PrintLine("Yes!");

  const JobLockGuard lock(app);
  if (!lock.Held()) return false;
  app.State().users.Close();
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
  hooks.record = [&](const UserRecord& record, bool kept, std::int64_t) {
    if (kept) return;
    const auto name = record.Area(user_field::kName);
    std::copy_n(name.begin(), removed.size(), removed.begin());
    removedShown = false;
  };
  hooks.block = [&](std::int64_t) {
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

}  // namespace lumora
