/*
 * Draws the progress of an index rebuild from callbacks that the job calls as it goes.
 * RebuildUserIndex takes the job lock, closes the user files and runs the job with the callbacks
 * from Hooks(); Finish then shows the outcome and opens the files again. The callbacks point to
 * the screen object and share its counter column, total and last number shown, so the object must
 * outlive the job.
 */
#include "maint/index_screen.h"

#include <string>

#include "common/services.h"
#include "common/settings.h"
#include "maint/maint_host.h"
#include "maint/user_file_job.h"

namespace lumora {

IndexScreen::IndexScreen(MaintHost& app) : app_(app), pace_(app.GetDos().GetClock()) {}

void IndexScreen::ShowCounter(std::int32_t r) {
  Dos& dos = app_.GetDos();
  dos.Locate(10, counterCol_);
  dos.Print(FormatPrintNumber(r));
  dos.GetConsole().Present();
  shown_ = r;
}

IndexJobHooks IndexScreen::Hooks() {
  Dos& dos = app_.GetDos();
  IndexJobHooks hooks;
  hooks.counted = [this, &dos](std::int32_t count) {
    total_ = count;
    LmrasmState& state = app_.State();
    if (!state.Monochrome) state.console.Write(dos, kAnsiIndexColour);
    app_.ShowFrame("Make User Index Files");
    dos.ShowCursor(true);
    dos.Locate(10, 30);
    dos.Print("Reading" + FormatPrintNumber(count) + "Users >>>");
    // The column where ShowCounter writes is wherever this text ended, so the counter lands after
    // the arrows whatever the width of the count.
    counterCol_ = dos.CursorCol();
    dos.ShowCursor(false);
    dos.GetConsole().Present();
  };
  // The counter shows the last record read, redrawn by the clock rather
  // than for every block.
  hooks.read = [this](std::int32_t r) {
    if (pace_.Due() || r == total_) ShowCounter(r);
  };
  hooks.sorting = [this, &dos] {
    // Brings the counter up to the total when the last number drawn was another one; shown_ starts
    // at -1, so this also covers a run that drew none.
    if (total_ > 0 && shown_ != total_) ShowCounter(total_);
    app_.ShowFrame("Make User Index Files");
    dos.Locate(10, 30);
    dos.Print("Sorting Users ...");
    app_.ShowFrame("Sorting User Index Files", /*keepContents=*/true);
    dos.GetConsole().Present();
  };
  hooks.writing = [this, &dos](char letter) {
    // The heading belongs to the first letter; later letters carry on from the cursor, so nothing
    // may move it between two calls.
    if (letter == 'A') {
      dos.Locate(8, 10);
      dos.Print("Writing Index files ...");
      app_.ShowFrame("Writing User Index Files", /*keepContents=*/true);
      dos.Locate(10, 10);
      dos.Print("Indexing: ");
    }
    dos.Print(std::string(1, letter) + " ");
    dos.GetConsole().Present();
  };
  return hooks;
}

void IndexScreen::Finish(const IndexJobResult& result) {
  Dos& dos = app_.GetDos();
  LmrasmState& state = app_.State();
  if (!result.ok) {
    ShowRewriteFailure(app_, {"Unable to write " + result.failedFile,
                              result.replaced ? "The index files are replaced; the rest is completed at the next start."
                                              : "The index files are unchanged."});
  } else {
    dos.ShowCursor(true);
    dos.Locate(12, 31);
    dos.Print("Indexing Completed!");
    state.console.Open();
    app_.WaitKey();
  }
  state.AddedInitials.clear();
  app_.OpenUserFilesOrFail();
}

void RebuildUserIndex(MaintHost& app, UserIndexTable* gathered) {
  Dos& dos = app.GetDos();
  LmrasmState& state = app.State();
  const JobLockGuard lock(app);
  // Without the lock nothing has changed yet: IndexNeeded stays set and the user files stay open.
  if (!lock.Held()) return;
  state.IndexNeeded = false;
  state.users.Close();
  IndexScreen screen(app);
  const IndexJobResult result =
      RunIndexJob(dos, state.users.UsersName(), state.UserIndexDir, screen.Hooks(), gathered);
  screen.Finish(result);
}

}  // namespace lumora
