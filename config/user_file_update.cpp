/*
 * Brings the user files into line with a changed number of conferences. UpdateUserFiles compares
 * the old and new counts and runs up to two passes: one clears flags inside the USERS records in
 * place, the other rebuilds lmextusr with longer records in a temporary file and then swaps it in.
 * Both work block by block, take the number of users from the size of USERS, and report progress
 * on the screen. A false result means that a file could not be opened, read, written or replaced.
 */
#include "config/user_file_update.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/dos_file.h"
#include "common/replace_file.h"
#include "common/services.h"
#include "common/user_records.h"

namespace lumora {
namespace {

// Buffers of about this size, so that a pass makes few large transfers.
constexpr std::size_t kBlockBytes = 1 << 20;

// At least one record, even if it is longer than a block, and at most kProgressInterval, so the
// progress line is redrawn at least that often. A 4000-byte record fits 262 times into 1048576
// bytes, and the smaller of 262 and the interval is used.
std::int64_t RecordsPerBlock(std::size_t recordLength) {
  const std::size_t fit = std::max<std::size_t>(1, kBlockBytes / std::max<std::size_t>(1, recordLength));
  return std::min<std::int64_t>(kProgressInterval, static_cast<std::int64_t>(fit));
}

std::int64_t UserRecordCount(Dos& dos, const std::string& usersName) {
  // A size of zero or below counts as no users, and the division drops an incomplete record at the
  // end of the file.
  const std::int32_t size = dos.FileSize(usersName);
  return size > 0 ? size / static_cast<std::int32_t>(kUserRecordLength) : 0;
}

// The line below a heading: "Updating" at column 30, then " <n> of <total>"
// at column 38.
class ProgressLine {
 public:
  ProgressLine(Dos& dos, std::string_view heading) : dos_(dos) {
    dos_.NewLine();
    dos_.PrintLine(heading);
    // Taken after the heading is printed, so every later Show writes to the line just below it.
    row_ = dos_.CursorRow();
    dos_.PrintAt("Updating", row_, 30, Dos::MakeColour(10, 1));
  }
  void Show(std::int64_t record, std::int64_t total) {
    dos_.PrintAt(" " + std::to_string(record) + " of " + std::to_string(total), row_, 38,
                 Dos::MakeColour(14, 1));
    // The passes wait for no input, so each new count is presented here at once.
    dos_.GetConsole().Present();
  }

 private:
  Dos& dos_;
  int row_ = 1;
};

// Clears flags first..last (inclusive) of a flag set; true when a bit changed.
bool ClearFlags(std::span<std::uint8_t> bits, int first, int last) {
  // When first is above last the loop does not run and nothing changes.
  bool changed = false;
  for (int i = first; i <= last; ++i) {
    if (GetFlag(bits, i)) {
      SetFlag(bits, i, false);
      changed = true;
    }
  }
  return changed;
}

// How many bytes a read at the offset must return from a file of that size.
std::size_t BytesAvailable(std::int64_t fileSize, std::int64_t offset, std::size_t wanted) {
  // Tested first, because a negative difference would turn into a huge unsigned size. With a file
  // of 1000 bytes and 300 wanted, offset 900 gives 100 and offset 1000 gives 0.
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
  // The smaller count covers growth and shrinkage alike: going from 10 to 15 or from 15 to 10
  // conferences clears flags 10 to 39. The range runs to the end of the record's set, so no old
  // flag waits for a conference added later.
  const int first = std::min(loadedConfCount, confCount);
  const int last = kUserRecordConferences - 1;
  const std::int64_t perBlock = RecordsPerBlock(kUserRecordLength);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(perBlock) * kUserRecordLength);

  for (std::int64_t start = 0; start < n; start += perBlock) {
    progress.Show(start + 1, n);
    const std::int64_t count = std::min(perBlock, n - start);
    const std::span<std::uint8_t> area(block.data(), static_cast<std::size_t>(count) * kUserRecordLength);
    const std::int64_t offset = start * static_cast<std::int64_t>(kUserRecordLength);
    // The user count came from the file size, so a short read is a failure. Blocks written before
    // it stay updated; running the pass again is harmless, because clearing a cleared flag changes
    // nothing.
    if (users.ReadAt(offset, area) != area.size()) return false;
    bool changed = false;
    for (std::int64_t r = 0; r < count; ++r) {
      const auto record = area.subspan(static_cast<std::size_t>(r) * kUserRecordLength, kUserRecordLength);
      for (const std::size_t setOffset : kUserFlagSetOffsets) {
        // The |= calls ClearFlags for every set, even once changed is true; a short-circuiting ||
        // could skip the remaining sets.
        changed |= ClearFlags(record.subspan(setOffset, kUserFlagSetWidth), first, last);
      }
    }
    // A block whose flags were all clear already is not written again.
    if (changed && !users.WriteAt(offset, area)) return false;
  }
  // The loop reports just the first record of each block, so the final count is shown here.
  progress.Show(n, n);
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
  // Without users there is nothing to rebuild, and an existing lmextusr is left as it is.
  if (n == 0) return true;

  const ExtUserLayout oldLayout = ExtUserLayoutFor(loadedConfCount);
  const ExtUserLayout newLayout = ExtUserLayoutFor(confCount);
  // Flag j of the extended sets is conference 40 + j.
  const int firstCleared = std::max(loadedConfCount, kUserRecordConferences) - kUserRecordConferences;
  // Growing from 30 to 50 conferences clears flags 0 to 9, which are conferences 40 to 49; growing
  // from 45 to 50 clears flags 5 to 9 and keeps the first five.
  const int lastCleared = confCount - 1 - kUserRecordConferences;

  DosFile oldFile;
  std::int64_t oldSize = 0;
  // If the old count had no extended sets, or the file is missing, oldFile stays closed and every
  // old record is taken as zero bytes.
  if (oldLayout.Present() && dos.FileExists(extName) != 0) {
    if (!oldFile.Open(dos, extName, OpenMode::kRead)) return false;
    oldSize = oldFile.Size();
    if (oldSize < 0) return false;
  }
  DosFile temp;
  // The new file is built under another name, so lmextusr keeps its contents until ReplaceFile at
  // the end.
  if (!temp.Open(dos, tempName, OpenMode::kCreate)) return false;

  // The longer of the two records sets the count, since both buffers must hold the same users.
  const std::int64_t perBlock = RecordsPerBlock(std::max(oldLayout.L, newLayout.L));
  std::vector<std::uint8_t> oldBlock(static_cast<std::size_t>(perBlock) * oldLayout.L);
  std::vector<std::uint8_t> newBlock(static_cast<std::size_t>(perBlock) * newLayout.L);

  for (std::int64_t start = 0; start < n; start += perBlock) {
    progress.Show(start + 1, n);
    const auto count = static_cast<std::size_t>(std::min(perBlock, n - start));
    // Users beyond the end of the old file have no old record: zero bytes.
    const std::span<std::uint8_t> oldArea(oldBlock.data(), count * oldLayout.L);
    // Needed for each block: the buffer still holds the previous users, and a short read
    // overwrites only its front.
    std::ranges::fill(oldArea, std::uint8_t{0});
    if (oldFile.IsOpen()) {
      const std::int64_t offset = start * static_cast<std::int64_t>(oldLayout.L);
      const std::size_t expected = BytesAvailable(oldSize, offset, oldArea.size());
      // The end of the old file may fall inside a block, so only the bytes it really has are
      // demanded. With 100-byte records, a 250-byte file and five users, 250 bytes suffice and the
      // rest stays zero.
      if (expected > 0 && oldFile.ReadAt(offset, oldArea) < expected) return false;
    }
    for (std::size_t r = 0; r < count; ++r) {
      const auto oldRecord = std::span<const std::uint8_t>(oldArea).subspan(r * oldLayout.L, oldLayout.L);
      const std::span<std::uint8_t> newRecord(newBlock.data() + r * newLayout.L, newLayout.L);
      const std::vector<std::uint8_t> widened = WidenExtUserRecord(oldRecord, oldLayout, newLayout);
      // newBlock is not cleared between blocks, so the widened record must be exactly newLayout.L
      // bytes: a shorter one would leave another user's bytes behind, a longer one would run into
      // the next record.
      std::ranges::copy(widened, newRecord.begin());
      for (int set = 1; set <= 3; ++set) {
        ClearFlags(newLayout.MutableFlagSet(newRecord, set), firstCleared, lastCleared);
      }
    }
    const std::span<const std::uint8_t> newArea(newBlock.data(), count * newLayout.L);
    if (!temp.WriteAt(start * static_cast<std::int64_t>(newLayout.L), newArea)) return false;
  }
  progress.Show(n, n);
  // Both files are closed before the swap, as oldFile is the very file that ReplaceFile replaces.
  oldFile.Close();
  temp.Close();
  return ReplaceFile(dos, tempName, extName);
}

bool UpdateUserFiles(Dos& dos, std::string_view mainDir, std::int32_t loadedConfCount,
                     std::int32_t confCount) {
  bool ok = true;
  // Going from 10 to 20 or from 20 to 10 runs this pass alone, 30 to 50 runs both, and 45 to 50
  // only the second.
  if (confCount != loadedConfCount && loadedConfCount < kUserRecordConferences) {
    ok = ClearNewConferenceFlags(dos, mainDir, loadedConfCount, confCount) && ok;
  }
  if (loadedConfCount < confCount && confCount > kUserRecordConferences) {
    // The call stands before "&& ok", so it runs even if the first pass failed, while the result
    // still reports that failure.
    ok = WidenExtendedUserFile(dos, mainDir, loadedConfCount, confCount) && ok;
  }
  return ok;
}

}  // namespace lumora
