#include "maint/user_index.h"

#include <algorithm>

#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/settings.h"
#include "common/user_records.h"
#include "maint/lmrasm_app.h"
#include "maint/user_file_job.h"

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

std::string IndexTemporaryName(const LmrasmApp& app, char letter) { return app.IndexFileName(letter) + "$"; }

void AddIndexFiles(const LmrasmApp& app, FileTransaction& transaction) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    transaction.Add({IndexTemporaryName(app, letter), app.IndexFileName(letter), {}, {}});
  }
}

bool WriteIndexTemporaries(LmrasmApp& app, const std::string& usersName) {
  Dos& dos = app.GetDos();
  LmrasmState& state = app.State();

  app.ShowFrame("Make User Index Files");
  dos.ShowCursor(true);
  DosFile users;
  users.Open(dos, usersName, OpenMode::kRead);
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
  (void)state;
  for (int letter = 0; letter < 26; ++letter) {
    const char name = static_cast<char>('A' + letter);
    dos.Print(std::string(1, name) + " ");
    if (!WriteWholeFile(dos, IndexTemporaryName(app, name), files[static_cast<std::size_t>(letter)])) return false;
  }
  return true;
}

void FinishIndexRebuild(LmrasmApp& app) {
  Dos& dos = app.GetDos();
  LmrasmState& state = app.State();
  dos.ShowCursor(true);
  dos.Locate(12, 31);
  dos.Print("Indexing Completed!");
  state.console.Open();
  app.WaitKey();
  state.AddedInitials.clear();
  app.OpenUserFilesOrFail();
}

void RebuildUserIndex(LmrasmApp& app) {
  Dos& dos = app.GetDos();
  LmrasmState& state = app.State();
  state.IndexNeeded = false;
  if (!state.Monochrome) state.console.Write(dos, kAnsiIndexColour);
  state.users.Close();

  FileTransaction transaction(dos, state.MainDir, "index rebuild");
  AddIndexFiles(app, transaction);
  bool ok = transaction.Begin() && WriteIndexTemporaries(app, state.users.UsersName());
  if (!ok) {
    const int error = dos.ErrorNumber();
    transaction.Abandon();
    dos.SetError(error);
  } else {
    ok = transaction.Commit();
  }
  if (!ok) {
    const bool replaced = transaction.FailedStage() == TransactionStage::kFinish;
    ShowRewriteFailure(app, {"Unable to write " + (transaction.FailedFile().empty() ? std::string("the index files")
                                                                                    : transaction.FailedFile()),
                             replaced ? "The index files are replaced; the rest is completed at the next start."
                                      : "The index files are unchanged."});
    state.AddedInitials.clear();
    app.OpenUserFilesOrFail();
    return;
  }
  FinishIndexRebuild(app);
}

}  // namespace lumora
