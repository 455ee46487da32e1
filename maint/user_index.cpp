#include "maint/user_index.h"

#include <algorithm>

#include "common/dos_file.h"
#include "common/settings.h"
#include "common/user_records.h"
#include "maint/maint_host.h"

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
  state.IndexNeeded = false;
  if (!state.Monochrome) state.console.Write(dos, kAnsiIndexColour);
  state.users.Close();

  app.ShowFrame("Make User Index Files");
  dos.ShowCursor(true);
  DosFile users;
  users.Open(dos, state.users.UsersName(), OpenMode::kRead);
  const std::int32_t count =
      users.IsOpen() ? static_cast<std::int32_t>(users.Size() / static_cast<std::int64_t>(kUserRecordLength)) : 0;
  dos.Locate(10, 30);
  dos.Print("Reading" + FormatPrintNumber(count) + "Users >>>");
  const int counterCol = dos.CursorCol();
  dos.ShowCursor(false);

  std::vector<IndexEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  std::array<std::uint8_t, kUserRecordLength> record{};
  for (std::int32_t r = 1; r <= count; ++r) {
    record.fill(0);
    users.ReadAt(std::int64_t{r - 1} * static_cast<std::int64_t>(kUserRecordLength), record);
    IndexEntry entry;
    entry.Record = r;
    std::copy_n(record.begin(), kIndexNameLength, entry.Name.begin());
    entries.push_back(entry);
    dos.Locate(10, counterCol);
    dos.Print(FormatPrintNumber(r));
  }
  users.Close();

  app.ShowFrame("Make User Index Files");
  dos.Locate(10, 30);
  dos.Print("Sorting Users ...");
  app.ShowFrame("Sorting User Index Files", /*keepContents=*/true);
  const std::array<std::vector<std::uint8_t>, 26> files = BuildIndexFiles(std::move(entries));

  dos.Locate(8, 10);
  dos.Print("Writing Index files ...");
  app.ShowFrame("Writing User Index Files", /*keepContents=*/true);
  dos.Locate(10, 10);
  dos.Print("Indexing: ");
  for (int letter = 0; letter < 26; ++letter) {
    const char name = static_cast<char>('A' + letter);
    dos.Print(std::string(1, name) + " ");
    const std::string fileName = app.IndexFileName(name);
    dos.KillFile(fileName);
    DosFile index;
    if (index.Open(dos, fileName, OpenMode::kCreate)) {
      index.WriteAt(0, files[static_cast<std::size_t>(letter)]);
      index.Close();
    }
    dos.ClearError();
  }

  dos.ShowCursor(true);
  dos.Locate(12, 31);
  dos.Print("Indexing Completed!");
  state.console.Open();
  app.WaitKey();
  state.AddedInitials.clear();
  app.OpenUserFilesOrFail();
}

}  // namespace lumora
