/*
 * Has StartRewrite apply the keep rule and make the backup, then turns the outcome into screen
 * messages and a yes or no: the pack and the purge start copying only on true.
 */
#include "maint/rewrite_start_screen.h"

#include <string>

#include "common/services.h"
#include "maint/index_screen.h"
#include "maint/maint_host.h"
#include "maint/user_file_job.h"
#include "maint/user_jobs.h"

namespace lumora {

bool StartRewriteOnScreen(MaintHost& app, std::string_view job, const RecordFilter& keeps) {
  Dos& dos = app.GetDos();
  LmrasmState& state = app.State();
  const RewriteStart start = StartRewrite(dos, state.Paths(), job, keeps, state.BackupsKept);
  // With nobody to remove the job ends here, yet the index files are still rebuilt.
  if (start.nobodyLeaves) {
    dos.PrintAt(NobodyToRemove(start.leaving.users) + ":", 20, 3, dos.TextAttribute());
    dos.PrintAt(std::string(kNothingReplaced) + ".", 21, 3, dos.TextAttribute());
    dos.Locate(22, 1);
    dos.ShowCursor(true);
    app.WaitKey();
    RebuildUserIndex(app);
    return false;
  }
  // An empty start.backup means none was made, which does not stop the job.
  if (start.backup && !start.backup->ok) {
    ShowRewriteFailure(app, {start.backup->error, "The user files are unchanged."});
    return false;
  }
  if (start.backup) {
    dos.PrintAt("Backup " + start.backup->made.id + " made of the board's files.", 19, 3, dos.TextAttribute());
  }
  return true;
}

}  // namespace lumora
