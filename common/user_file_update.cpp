#include "common/user_file_update.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/dos_file.h"
#include "common/file_transaction.h"
#include "common/progress_pace.h"
#include "common/services.h"
#include "common/user_files.h"
#include "common/user_records.h"
#include "platform/drives.h"

namespace lumora {
namespace {

// Buffers of about this size, so that a pass makes few large transfers.
constexpr std::size_t kBlockBytes = 2 << 20;
constexpr std::int32_t kMostConferences = 1024;

std::int64_t RecordsPerBlock(std::size_t recordLength) {
  return static_cast<std::int64_t>(std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(1, recordLength)));
}

std::int64_t UserRecordCount(Dos& dos, const std::string& usersName) {
  const std::int32_t size = dos.FileSize(usersName);
  return size > 0 ? size / static_cast<std::int32_t>(kUserRecordLength) : 0;
}

// The line below a heading: "Updating" at column 30, then " <n> of <total>"
// at column 38.
class ProgressLine {
 public:
  ProgressLine(Dos& dos, std::string_view heading) : dos_(dos), pace_(dos.GetClock()) {
    dos_.NewLine();
    dos_.PrintLine(heading);
    row_ = dos_.CursorRow();
    dos_.PrintAt("Updating", row_, 30, Dos::MakeColour(10, 1));
  }
  // Redrawn when the clock says so; `last` draws in any case.
  void Show(std::int64_t record, std::int64_t total, bool last = false) {
    if (!pace_.Due() && !last) return;
    dos_.PrintAt(" " + std::to_string(record) + " of " + std::to_string(total), row_, 38,
                 Dos::MakeColour(14, 1));
    dos_.GetConsole().Present();
  }

 private:
  Dos& dos_;
  ProgressPace pace_;
  int row_ = 1;
};

// The bits of flags first..last (inclusive) of a flag set of `width` bytes,
// byte by byte (flag i is bit i mod 8 of byte i div 8), so that a pass
// clears them with one AND per byte.
std::vector<std::uint8_t> FlagRangeMask(std::size_t width, int first, int last) {
  std::vector<std::uint8_t> mask(width, 0);
  for (int i = std::max(first, 0); i <= last; ++i) {
    const auto byte = static_cast<std::size_t>(i / 8);
    if (byte < width) mask[byte] = static_cast<std::uint8_t>(mask[byte] | (1u << (i % 8)));
  }
  return mask;
}

// Clears the masked flags; true when a bit changed.
bool ClearMasked(std::span<std::uint8_t> bits, const std::vector<std::uint8_t>& mask) {
  std::uint8_t found = 0;
  for (std::size_t b = 0; b < mask.size(); ++b) {
    found = static_cast<std::uint8_t>(found | (bits[b] & mask[b]));
    bits[b] = static_cast<std::uint8_t>(bits[b] & ~mask[b]);
  }
  return found != 0;
}

// Builds a record of the new layout from one of the old: the old value
// block followed by zero bytes, each old flag set followed by blanks.
void WidenInto(std::span<const std::uint8_t> oldRecord, const ExtUserLayout& oldLayout,
               std::span<std::uint8_t> newRecord, const ExtUserLayout& newLayout) {
  std::fill(newRecord.begin(), newRecord.end(), std::uint8_t{0});
  std::copy_n(oldRecord.begin(), oldLayout.ValueBlockLength, newRecord.begin());
  for (int set = 1; set <= 3; ++set) {
    const auto to = newLayout.MutableFlagSet(newRecord, set);
    std::fill(to.begin(), to.end(), std::uint8_t{' '});
    if (oldLayout.Present()) {
      const auto from = oldLayout.FlagSet(oldRecord, set);
      std::copy(from.begin(), from.end(), to.begin());
    }
  }
}

// How many bytes a read at the offset must return from a file of that size.
std::size_t BytesAvailable(std::int64_t fileSize, std::int64_t offset, std::size_t wanted) {
  if (fileSize <= offset) return 0;
  return static_cast<std::size_t>(std::min<std::int64_t>(fileSize - offset, static_cast<std::int64_t>(wanted)));
}

}  // namespace

namespace {

// The USERS pass into UsersTemporaryName; the caller replaces USERS.
bool BuildClearedUsers(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount, std::int32_t confCount) {
  ProgressLine progress(dos, "Updating User Pointers.  Please wait....");
  const std::string usersName = std::string(mainDir) + "\\USERS";
  const std::string tempName = UsersTemporaryName(mainDir);
  const std::int64_t n = UserRecordCount(dos, usersName);
  if (n == 0) return true;

  DosFile users;
  if (!users.Open(dos, usersName, OpenMode::kRead)) return false;
  const std::int64_t size = users.Size();
  if (size < 0) return false;
  DosFile temp;
  if (!temp.Open(dos, tempName, OpenMode::kCreate)) return false;
  // No wider than the file it will replace while it is written.
  (void)MatchOwnership(dos, tempName, usersName, usersName);
  const std::vector<std::uint8_t> mask = FlagRangeMask(
      kUserFlagSetWidth, std::min(loadedConfCount, confCount), kUserRecordConferences - 1);
  const std::int64_t perBlock = RecordsPerBlock(kUserRecordLength);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(perBlock) * kUserRecordLength);

  for (std::int64_t start = 0; start < n; start += perBlock) {
    progress.Show(start + 1, n);
    const std::int64_t count = std::min(perBlock, n - start);
    const std::span<std::uint8_t> area(block.data(), static_cast<std::size_t>(count) * kUserRecordLength);
    const std::int64_t offset = start * static_cast<std::int64_t>(kUserRecordLength);
    if (users.ReadAt(offset, area) != area.size()) return false;
    for (std::int64_t r = 0; r < count; ++r) {
      const auto record = area.subspan(static_cast<std::size_t>(r) * kUserRecordLength, kUserRecordLength);
      for (const std::size_t setOffset : kUserFlagSetOffsets) {
        ClearMasked(record.subspan(setOffset, kUserFlagSetWidth), mask);
      }
    }
    if (!temp.WriteAt(offset, area)) return false;
    // The disk starts on each block at once, so the flush before the
    // renames finds little left to write.
    temp.StartWriteBack(offset, static_cast<std::int64_t>(area.size()));
  }
  // A partial record at the end is carried over as it is.
  const std::int64_t whole = n * static_cast<std::int64_t>(kUserRecordLength);
  if (size > whole) {
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - whole));
    if (users.ReadAt(whole, tail) != tail.size() || !temp.WriteAt(whole, tail)) return false;
  }
  progress.Show(n, n, /*last=*/true);
  temp.Close();
  return !dos.DosError();
}

// The extended pass into ExtendedTemporaryName; the caller replaces
// lmextusr.
bool BuildWidenedExtended(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                          std::int32_t confCount) {
  const std::string usersName = std::string(mainDir) + "\\USERS";
  const std::string extName = std::string(mainDir) + "\\lmextusr";
  const std::string tempName = ExtendedTemporaryName(mainDir);
  const std::int64_t n = UserRecordCount(dos, usersName);

  dos.Cls();
  dos.NewLine();
  dos.Print("LmExtUsr File is Being Updated.  Please wait...");
  // The added conferences' flags are cleared while the new file is built,
  // so the one pass over the records runs under the second heading.
  ProgressLine progress(dos, "Updating LmExtUsr Pointers.  Please wait....");
  if (n == 0) return true;

  const ExtUserLayout oldLayout = ExtUserLayoutFor(loadedConfCount);
  const ExtUserLayout newLayout = ExtUserLayoutFor(confCount);
  // Flag j of the extended sets is conference 40 + j.
  const std::vector<std::uint8_t> mask =
      FlagRangeMask(newLayout.B, std::max(loadedConfCount, kUserRecordConferences) - kUserRecordConferences,
                    confCount - 1 - kUserRecordConferences);

  DosFile oldFile;
  std::int64_t oldSize = 0;
  if (oldLayout.Present() && dos.FileExists(extName) != 0) {
    if (!oldFile.Open(dos, extName, OpenMode::kRead)) return false;
    oldSize = oldFile.Size();
    if (oldSize < 0) return false;
  }
  DosFile temp;
  if (!temp.Open(dos, tempName, OpenMode::kCreate)) return false;
  (void)MatchOwnership(dos, tempName, extName, usersName);

  const std::int64_t perBlock = RecordsPerBlock(std::max(oldLayout.L, newLayout.L));
  std::vector<std::uint8_t> oldBlock(static_cast<std::size_t>(perBlock) * oldLayout.L);
  std::vector<std::uint8_t> newBlock(static_cast<std::size_t>(perBlock) * newLayout.L);

  for (std::int64_t start = 0; start < n; start += perBlock) {
    progress.Show(start + 1, n);
    const auto count = static_cast<std::size_t>(std::min(perBlock, n - start));
    // Users beyond the end of the old file have no old record: zero bytes.
    const std::span<std::uint8_t> oldArea(oldBlock.data(), count * oldLayout.L);
    std::ranges::fill(oldArea, std::uint8_t{0});
    if (oldFile.IsOpen()) {
      const std::int64_t offset = start * static_cast<std::int64_t>(oldLayout.L);
      const std::size_t expected = BytesAvailable(oldSize, offset, oldArea.size());
      if (expected > 0 && oldFile.ReadAt(offset, oldArea) < expected) return false;
    }
    for (std::size_t r = 0; r < count; ++r) {
      const auto oldRecord = std::span<const std::uint8_t>(oldArea).subspan(r * oldLayout.L, oldLayout.L);
      const std::span<std::uint8_t> newRecord(newBlock.data() + r * newLayout.L, newLayout.L);
      WidenInto(oldRecord, oldLayout, newRecord, newLayout);
      for (int set = 1; set <= 3; ++set) ClearMasked(newLayout.MutableFlagSet(newRecord, set), mask);
    }
    const std::span<const std::uint8_t> newArea(newBlock.data(), count * newLayout.L);
    if (!temp.WriteAt(start * static_cast<std::int64_t>(newLayout.L), newArea)) return false;
    temp.StartWriteBack(start * static_cast<std::int64_t>(newLayout.L), static_cast<std::int64_t>(newArea.size()));
  }
  progress.Show(n, n, /*last=*/true);
  oldFile.Close();
  temp.Close();
  return !dos.DosError();
}

}  // namespace

std::string UsersTemporaryName(std::string_view mainDir) { return std::string(mainDir) + "\\users.$$$"; }

std::string ExtendedTemporaryName(std::string_view mainDir) { return std::string(mainDir) + "\\lmextusr.$$$"; }

std::int32_t ExtendedWidthConfCount(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount) {
  const std::int32_t size = dos.FileSize(std::string(mainDir) + "\\lmextusr");
  dos.ClearError();
  if (size <= 0) return std::min(loadedConfCount, kUserRecordConferences);
  const std::optional<std::size_t> width = ExtendedWidthOnDisk(dos, mainDir);
  if (!width || ExtUserLayoutFor(loadedConfCount).L == *width) return loadedConfCount;
  for (std::int32_t count = kUserRecordConferences + 1; count <= kMostConferences; ++count) {
    if (ExtUserLayoutFor(count).L == *width) return count;
  }
  return loadedConfCount;
}

namespace {

// One pass with its own transaction of one file.
bool RunOnePass(Dos& dos, std::string_view mainDir, const std::string& temp, const std::string& live,
                const std::function<bool()>& build) {
  FileTransaction transaction(dos, std::string(mainDir), "user file update");
  const bool haveUsers = UserRecordCount(dos, std::string(mainDir) + "\\USERS") > 0;
  dos.ClearError();
  if (!build()) {
    const int error = dos.ErrorNumber();
    if (dos.FileExists(temp) != 0) dos.KillFile(temp);
    dos.SetError(error);
    return false;
  }
  if (!haveUsers) return true;
  // A first lmextusr takes the owner and mode of USERS.
  transaction.Add({temp, live, {}, {}, std::string(mainDir) + "\\USERS"});
  return transaction.Commit();
}

struct UpdatePasses {
  bool users = false;
  bool extended = false;
  std::int32_t extendedFrom = 0;  // the conference count lmextusr's width is made for
};

UpdatePasses PassesFor(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount, std::int32_t confCount) {
  // The extended file is widened from the width it has: a run that added
  // conferences and ended without its save left it narrower than the
  // conference count it loaded.
  UpdatePasses passes;
  passes.extendedFrom = ExtendedWidthConfCount(dos, mainDir, loadedConfCount);
  passes.users = confCount != loadedConfCount && loadedConfCount < kUserRecordConferences;
  passes.extended = passes.extendedFrom < confCount && confCount > kUserRecordConferences;
  return passes;
}

}  // namespace

bool UserFileUpdateNeeded(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                          std::int32_t confCount) {
  const UpdatePasses passes = PassesFor(dos, mainDir, loadedConfCount, confCount);
  return passes.users || passes.extended;
}

bool ClearNewConferenceFlags(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                             std::int32_t confCount) {
  return RunOnePass(dos, mainDir, UsersTemporaryName(mainDir), std::string(mainDir) + "\\USERS",
                    [&] { return BuildClearedUsers(dos, mainDir, loadedConfCount, confCount); });
}

bool WidenExtendedUserFile(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                           std::int32_t confCount) {
  return RunOnePass(dos, mainDir, ExtendedTemporaryName(mainDir), std::string(mainDir) + "\\lmextusr",
                    [&] { return BuildWidenedExtended(dos, mainDir, loadedConfCount, confCount); });
}

std::vector<FileReplacement> UserFileReplacements(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                                                  std::int32_t confCount) {
  const UpdatePasses passes = PassesFor(dos, mainDir, loadedConfCount, confCount);
  std::vector<FileReplacement> replacements;
  const bool haveUsers = UserRecordCount(dos, std::string(mainDir) + "\\USERS") > 0;
  dos.ClearError();
  if (haveUsers && passes.users) {
    replacements.push_back({UsersTemporaryName(mainDir), std::string(mainDir) + "\\USERS", {}, {}});
  }
  if (haveUsers && passes.extended) {
    // A first lmextusr takes the owner and mode of USERS.
    replacements.push_back({ExtendedTemporaryName(mainDir), std::string(mainDir) + "\\lmextusr", {}, {},
                            std::string(mainDir) + "\\USERS"});
  }
  return replacements;
}

bool BuildUserFileTemporaries(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                              std::int32_t confCount) {
  const UpdatePasses passes = PassesFor(dos, mainDir, loadedConfCount, confCount);
  dos.ClearError();
  bool ok = true;
  if (ok && passes.users) ok = BuildClearedUsers(dos, mainDir, loadedConfCount, confCount);
  if (ok && passes.extended) ok = BuildWidenedExtended(dos, mainDir, passes.extendedFrom, confCount);
  return ok;
}

bool UpdateUserFiles(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                     std::int32_t confCount) {
  // The job's directories are looked up once.
  const RememberedDirectories remembered(dos.GetDrives());
  if (!UserFileUpdateNeeded(dos, mainDir, loadedConfCount, confCount)) return true;
  // Both files are replaced in one transaction: after a crash both are old
  // or both new.
  FileTransaction transaction(dos, std::string(mainDir), "user file update");
  for (FileReplacement& r : UserFileReplacements(dos, mainDir, loadedConfCount, confCount)) {
    transaction.Add(std::move(r));
  }
  bool ok = transaction.Size() == 0 || transaction.Begin();
  if (ok) ok = BuildUserFileTemporaries(dos, mainDir, loadedConfCount, confCount);
  if (!ok) {
    const int error = dos.ErrorNumber();
    transaction.Abandon();
    dos.SetError(error);
    return false;
  }
  return transaction.Size() == 0 || transaction.Commit();
}

}  // namespace lumora
