// The three parallel user files: any USERS, co-sysop and lmextusr bytes
// (with any conference table) load; saving what was loaded and loading it
// again gives the same fields, and a second save changes no byte.
#include <algorithm>
#include <cstring>

#include "common/user_files.h"
#include "common/user_records.h"
#include "fuzz/fuzz_target.h"

namespace {

// Compares the loaded values, not the bytes on disk; the target checks the bytes separately. A
// field left out of this chain could change between two loads without the first check noticing.
bool SameFields(const lumora::UserEditFields& a, const lumora::UserEditFields& b) {
  return a.Name == b.Name && a.City == b.City && a.Password == b.Password &&
         a.DataPhone == b.DataPhone && a.VoicePhone == b.VoicePhone && a.LastCalled == b.LastCalled &&
         a.Kept98 == b.Kept98 && a.Protocol == b.Protocol && a.Kept100 == b.Kept100 &&
         a.Kept101 == b.Kept101 && a.SecurityLevel == b.SecurityLevel &&
         a.TimesCalled == b.TimesCalled && a.ScreenLines == b.ScreenLines && a.Uploads == b.Uploads &&
         a.Downloads == b.Downloads && a.DownloadedToday == b.DownloadedToday &&
         a.TimeUsed == b.TimeUsed && a.ExpireDate == b.ExpireDate &&
         a.TotalDownloaded == b.TotalDownloaded && a.TotalUploaded == b.TotalUploaded &&
         a.Deleted == b.Deleted && a.PrivateFilesOk == b.PrivateFilesOk &&
         a.PrivateFilesAvailable == b.PrivateFilesAvailable && a.Registered == b.Registered &&
         a.CoSysop == b.CoSysop && a.Remainder == b.Remainder;
}

}  // namespace

LUMORA_FUZZ_TARGET(user_files) {
  using namespace lumora;
  // The four pieces become, in order, the conference table after its two-byte header, USERS, the
  // co-sysop file and lmextusr, so their lengths need not agree with one another.
  const auto parts = fuzz::SplitParts(fuzz::AsText(data, size), 4);
  fuzz::FuzzBoard& board = fuzz::FuzzBoard::Get();
  board.Reset();
  // The conference table: the header, then the bytes given.
  board.WriteFile("BBS/LMCONF.@@@", std::string("\xF4\x01", 2) + parts[0]);
  board.WriteFile("BBS/users", parts[1]);
  board.WriteFile("BBS/COSYSOP", parts[2]);
  board.WriteFile("BBS/lmextusr", parts[3]);
  Dos& dos = board.GetDos();

  const std::vector<ConferenceInfo> conferences = ReadConferenceInfo(dos, "C:\\BBS\\LMCONF.@@@");
  UserFiles users;
  users.SetPaths("C:\\BBS", "C:\\BBS\\COSYSOP");
  if (!users.OpenUserFiles(dos)) return 0;
  // The division drops a partial record at the end: a USERS file of two and a half records counts
  // as two users.
  FUZZ_CHECK(users.UserCount() == static_cast<std::int32_t>(parts[1].size() / kUserRecordLength), "");
  // Three records at most bound the work for one input. Record numbers start at 1, so a count of 0
  // skips the loop.
  const std::int32_t count = std::min<std::int32_t>(users.UserCount(), 3);
  for (std::int32_t n = 1; n <= count; ++n) {
    UserEditFields loaded;
    users.LoadUser(dos, n, conferences, loaded);
    // The registered flags never number fewer than 40: 12 conferences still give at least 40
    // flags, while 55 give at least 55.
    FUZZ_CHECK(loaded.Registered.size() >= std::max<std::size_t>(conferences.size(), 40), "");
    FUZZ_CHECK(loaded.CoSysop.size() >= conferences.size(), "");
    // A refused save is allowed and ends the work on this record. Once a save has worked, the
    // files as it left them are the baseline, since the first save may rewrite the input's bytes
    // but the second may not.
    if (!users.SaveUser(dos, n, conferences, loaded)) continue;
    const std::string usersAfterFirst = board.ReadFile("BBS/users");
    const std::string coSysopAfterFirst = board.ReadFile("BBS/COSYSOP");
    const std::string extAfterFirst = board.ReadFile("BBS/lmextusr");
    UserEditFields again;
    users.LoadUser(dos, n, conferences, again);
    FUZZ_CHECK(SameFields(loaded, again), "record " + std::to_string(n));
    FUZZ_CHECK(users.SaveUser(dos, n, conferences, again), "a save that worked works again");
    FUZZ_CHECK(board.ReadFile("BBS/users") == usersAfterFirst, "record " + std::to_string(n));
    FUZZ_CHECK(board.ReadFile("BBS/COSYSOP") == coSysopAfterFirst, "record " + std::to_string(n));
    FUZZ_CHECK(board.ReadFile("BBS/lmextusr") == extAfterFirst, "record " + std::to_string(n));
  }
  users.Close();

  // Widening extended records from one conference count to a larger one.
  if (!parts[3].empty()) {
    // The old count lies in 40 to 139 and the new one is 0 to 99 higher, so the record never
    // narrows. A first byte of 5 and a last byte of 255 give 45 and 45 + 55 = 100.
    const int from = 40 + static_cast<unsigned char>(parts[3][0]) % 100;
    const int to = from + static_cast<unsigned char>(parts[3].back()) % 100;
    const ExtUserLayout oldLayout = ExtUserLayoutFor(from);
    const ExtUserLayout newLayout = ExtUserLayoutFor(to);
    const std::span<const std::uint8_t> old(reinterpret_cast<const std::uint8_t*>(parts[3].data()),
                                            std::min(parts[3].size(), oldLayout.L));
    const std::vector<std::uint8_t> wide = WidenExtUserRecord(old, oldLayout, newLayout);
    FUZZ_CHECK(wide.size() == newLayout.L, "");
    // Flags are compared only when the input filled a whole old record; a shorter piece tests just
    // the length of the result.
    for (int set = 1; set <= 3 && old.size() == oldLayout.L; ++set) {
      for (std::size_t j = 0; j < oldLayout.X; ++j) {
        FUZZ_CHECK(GetFlag(oldLayout.FlagSet(old, set), static_cast<int>(j)) ==
                       GetFlag(newLayout.FlagSet(wide, set), static_cast<int>(j)),
                   "set " + std::to_string(set));
      }
    }
  }
  // MBF doubles: an integer written reads back as itself.
  if (parts[1].size() >= 4) {
    // Copied with memcpy because the input has no promised alignment; negative values are tried as
    // well.
    std::int32_t value = 0;
    std::memcpy(&value, parts[1].data(), 4);
    FUZZ_CHECK(MbfToLong(LongToMbf(value)) == value, std::to_string(value));
  }
  // These bytes need not come from LongToMbf, so no result is expected of them and the call only
  // has to return.
  if (parts[1].size() >= kMbfLength) {
    (void)MbfToLong(std::span(reinterpret_cast<const std::uint8_t*>(parts[1].data()), kMbfLength));
  }
  return 0;
}
