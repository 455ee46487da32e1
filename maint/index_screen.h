#pragma once
// The screens of the index rebuild (menu item [2]): the counter of users
// read, the sorting, the letters written, then "Indexing Completed!". The
// index format and its table are in user_index.h; the job that writes the
// files is in user_jobs.h.
#include <cstdint>

#include "common/progress_pace.h"
#include "maint/user_jobs.h"

namespace lumora {

class MaintHost;

// Menu item 2, and what the menu entry runs when IndexNeeded is set: reads
// every USERS record (deleted users included), writes the 26 files afresh
// with progress on screen, waits for a key and re-opens the user files.
// Clears IndexNeeded and AddedInitials. When the user files cannot be
// re-opened the failure screen is shown and app.End() says so.
//
// The pack and the purge gather the table while they write the new USERS
// (every user they keep, numbered as in the new file) and hand it over, so
// the user file is not read a second time; the screens are the same.
void RebuildUserIndex(MaintHost& app, UserIndexTable* gathered = nullptr);

// The screens of the index rebuild, drawn from the hooks of the job that
// writes the index: the rebuild itself, or the pack and the purge, which
// write the index files in their own transaction.
class IndexScreen {
 public:
  explicit IndexScreen(MaintHost& app);
  IndexJobHooks Hooks();
  // "Indexing Completed!" and a key (or what failed), then the user files
  // re-opened.
  void Finish(const IndexJobResult& result);

 private:
  void ShowCounter(std::int32_t r);

  MaintHost& app_;
  ProgressPace pace_;
  int counterCol_ = 0;
  std::int32_t total_ = 0;
  std::int32_t shown_ = -1;
};

}  // namespace lumora
