#include "maint/pack_screen.h"

#include <string>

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

namespace lumora {
bool PackUserFile(MaintHost& app) {
  Dos& dos = app.GetDos();
  const LmrasmState& state = app.State();
  dos.PrintAt("Packing 'PERMANENTLY' removes deleted users from the USERS file.", 17, 9,
              app.ColourAttr(14, 1));
  const std::string question = "Pack the 'USERS' file!  Are you sure (N, y)? ";
  dos.PrintAt(question, 19, 22, app.ColourAttr(14, 1));
  dos.Locate(19, 22 + static_cast<int>(question.size()));
  dos.ShowCursor(true);
  const int answer = dos.WaitKey();
  if (answer != 'y' && answer != 'Y') return false;

  const JobLockGuard lock(app);
  if (!lock.Held()) return false;
  app.State().users.Close();
  app.ShowFrame("Packing User File ... Please sit tight!");
  if (!StartRewriteOnScreen(app, "pack", PackKeeps)) return false;
  dos.ShowCursor(false);
  app.SetColour(11, 1);
  dos.PrintAt("Writing Record #            ", 10, 25, dos.TextAttribute());

  // The opening phase: the sources, the conference count and the
  // temporaries, tried again while another program may still hold a file.
  bool aborted = false;
  const int attr = dos.TextAttribute();
  RewriteJobHooks hooks;
  // The index files are rebuilt from the new USERS inside the job, in the
  // same transaction as the user files, with the rebuild's screens.
  IndexScreen indexScreen(app);
  hooks.index = indexScreen.Hooks();
  hooks.openFailed = [&](int attempt) {
    if (attempt < kPackOpenAttempts) {
      dos.WaitTicks(kPackRetryTicks);
      return true;
    }
    aborted = true;
    return false;
  };
  hooks.opened = [&](std::int64_t) {
    dos.PrintAt("Working.. Ensure no other programs access the USERS File!", 12, 12, app.ColourAttr(30, 1));
    app.SetColour(11, 1);
    dos.PrintAt(std::string(6, ' '), 10, 42, attr);
    dos.Locate(10, 42);
  };
  // The count written, redrawn by the clock, not for every record.
  std::int64_t written = 0;
  ProgressPace pace(dos.GetClock());
  const auto showWritten = [&] {
    dos.PrintAt(std::to_string(written), 10, 42, attr);
    dos.GetConsole().Present();
  };
  hooks.block = [&](const CopiedBlock& block) {
    written = block.written;
    if (pace.Due()) showWritten();
  };
  RewriteJobResult result =
      RunPackJob(dos, RewriteJobBoard::Of(state.Paths(), app.ConfCount()), hooks);
  if (written > 0) showWritten();
  if (!result.ok) {
    if (aborted) {
      dos.NewLine();
      dos.NewLine();
      app.WarningTune();
      dos.PrintAt("Unable to Access 'USERS' file!! Packing Aborted", 20, 20, app.ColourAttr(15, 4));
      app.SetColour(11, 1);
      dos.Locate(22, 1);
      app.WaitKey();
      return false;
    }
    ShowRewriteFailure(app, result.failure);
    return false;
  }
  app.State().IndexNeeded = false;
  indexScreen.Finish(result.indexResult);
  return true;
}

}  // namespace lumora
