#include "common/user_file_update.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/dos_file.h"
#include "common/replace_file.h"
#include "common/progress_pace.h"
#include "common/services.h"
#include "common/user_records.h"

namespace lumora {
namespace {

// Buffers of about this size, so that a pass makes few large transfers.
constexpr std::size_t kBlockBytes = 2 << 20;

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

bool ClearNewConferenceFlags(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                             std::int32_t confCount) {
  ProgressLine progress(dos, "Updating User Pointers.  Please wait....");
  const std::string usersName = std::string(mainDir) + "\\USERS";
  const std::int64_t n = UserRecordCount(dos, usersName);
  if (n == 0) return true;

  DosFile users;
  if (!users.Open(dos, usersName, OpenMode::kReadWrite)) return false;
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
    bool changed = false;
    for (std::int64_t r = 0; r < count; ++r) {
      const auto record = area.subspan(static_cast<std::size_t>(r) * kUserRecordLength, kUserRecordLength);
      for (const std::size_t setOffset : kUserFlagSetOffsets) {
        changed |= ClearMasked(record.subspan(setOffset, kUserFlagSetWidth), mask);
      }
    }
    // A block whose flags were all clear already is not written again.
    if (changed && !users.WriteAt(offset, area)) return false;
  }
  progress.Show(n, n, /*last=*/true);
  return true;
}

bool WidenExtendedUserFile(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                           std::int32_t confCount) {
  const std::string usersName = std::string(mainDir) + "\\USERS";
  const std::string extName = std::string(mainDir) + "\\lmextusr";
  const std::string tempName = std::string(mainDir) + "\\lmextusr.$$$";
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
  }
  progress.Show(n, n, /*last=*/true);
  oldFile.Close();
  temp.Close();
  return ReplaceFile(dos, tempName, extName);
}

bool UpdateUserFiles(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                     std::int32_t confCount) {
  bool ok = true;
  if (confCount != loadedConfCount && loadedConfCount < kUserRecordConferences) {
    ok = ClearNewConferenceFlags(dos, mainDir, loadedConfCount, confCount) && ok;
  }
  if (loadedConfCount < confCount && confCount > kUserRecordConferences) {
    ok = WidenExtendedUserFile(dos, mainDir, loadedConfCount, confCount) && ok;
  }
  return ok;
}

}  // namespace lumora
