#include "maint/user_index.h"

#include <algorithm>

#include "common/dos_file.h"
#include "common/settings.h"
#include "common/user_records.h"
#include "maint/maint_host.h"
#include "maint/user_file_job.h"
#include "maint/user_jobs.h"

namespace lumora {

std::array<std::vector<std::uint8_t>, 26> BuildIndexFiles(std::vector<IndexEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IndexEntry& a, const IndexEntry& b) { return a.Name < b.Name; });
  std::array<std::vector<std::uint8_t>, 26> files;
  for (const IndexEntry& entry : entries) {
    const std::uint8_t first = entry.Name[0];
    if (first < 'A' || first > 'Z') continue;
    std::vector<std::uint8_t>& file = files[static_cast<std::size_t>(first - 'A')];
    const auto number = static_cast<std::uint16_t>(entry.Record & 0xFFFF);
    file.push_back(static_cast<std::uint8_t>(number & 0xFF));
    file.push_back(static_cast<std::uint8_t>(number >> 8));
    file.insert(file.end(), entry.Name.begin(), entry.Name.end());
  }
  return files;
}

void RebuildUserIndex(MaintHost& app) {
  Dos& dos = app.GetDos();
  LmrasmState& state = app.State();
  const JobLockGuard lock(app);
  if (!lock.Held()) return;
  state.IndexNeeded = false;
  if (!state.Monochrome) state.console.Write(dos, kAnsiIndexColour);
  state.users.Close();

  app.ShowFrame("Make User Index Files");
  dos.ShowCursor(true);
  int counterCol = 0;
  IndexJobHooks hooks;
  hooks.counted = [&](std::int32_t count) {
    dos.Locate(10, 30);
    dos.Print("Reading" + FormatPrintNumber(count) + "Users >>>");
    counterCol = dos.CursorCol();
    dos.ShowCursor(false);
  };
  hooks.read = [&](std::int32_t r) {
    dos.Locate(10, counterCol);
    dos.Print(FormatPrintNumber(r));
  };
  hooks.sorting = [&] {
    app.ShowFrame("Make User Index Files");
    dos.Locate(10, 30);
    dos.Print("Sorting Users ...");
    app.ShowFrame("Sorting User Index Files", /*keepContents=*/true);
    dos.Locate(8, 10);
    dos.Print("Writing Index files ...");
    app.ShowFrame("Writing User Index Files", /*keepContents=*/true);
    dos.Locate(10, 10);
    dos.Print("Indexing: ");
  };
  hooks.writing = [&](char letter) { dos.Print(std::string(1, letter) + " "); };
  RunIndexJob(dos, state.users.UsersName(), state.UserIndexDir, hooks);

  dos.ShowCursor(true);
  dos.Locate(12, 31);
  dos.Print("Indexing Completed!");
  state.console.Open();
  app.WaitKey();
  state.AddedInitials.clear();
  app.OpenUserFilesOrFail();
}

}  // namespace lumora
