/*
 * Turns one user's records in three parallel files into editing fields and writes them back.
 * Loading fills buffer_ and extBuffer_ from disk and derives the fields from them and the
 * conference table. Saving lays the fields over those same buffers and writes them out, so
 * LoadUser or StartNewRecord has to run for a user before SaveUser does. SetPaths comes first,
 * then OpenUserFiles; the extended file is opened on demand by load and save, and only when the
 * conference count calls for one.
 */
#include "common/user_files.h"

#include <algorithm>

#include "common/conference_record.h"
#include "common/dos_path.h"
#include "common/services.h"

namespace lumora {
namespace {

namespace uf = user_field;

// The length comes from the field and not from a terminator, so trailing blanks and zero bytes
// stay in the string.
std::string RawText(const UserRecord& record, const FixedTextField& f) {
  const auto bytes = record.Area(f);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// The cap is applied to the unsigned size before narrowing to int, so the result lies between 0
// and kMaxConferences.
int ConfCountOf(const std::vector<ConferenceInfo>& conferences) {
  return static_cast<int>(std::min<std::size_t>(conferences.size(), kMaxConferences));
}

void UserEditFields::Reset(int confCount) {
  *this = UserEditFields{};
  // With 12 conferences Registered gets 40 entries and CoSysop 12; with 50 both get 50. LoadUser
  // fills the first 40 Registered entries on any board, so a shorter vector would be written past
  // its end.
  Registered.assign(static_cast<std::size_t>(std::max(confCount, kUserRecordConferences)), false);
  CoSysop.assign(static_cast<std::size_t>(confCount), false);
}

// Only stores the names: files already open stay on the old paths until they are opened again.
void UserFiles::SetPaths(std::string mainDir, std::string coSysopFile) {
  mainDir_ = std::move(mainDir);
  coSysopFile_ = std::move(coSysopFile);
}

// On return both files are open or neither is: when the second open fails, USERS is closed again,
// so IsOpen, which looks at USERS alone, stands for the pair.
bool UserFiles::OpenUserFiles(Dos& dos) {
  users_.Close();
  coSysop_.Close();
  dos.ClearError();
  const std::string users = UsersName();
  if (dos.FileExists(users) == 0) {
    // A fresh board has no user file yet: it is created empty, as the
    // board's own open would, but only inside an existing main directory,
    // so that a wrong main directory is reported instead of filled.
    if (!HasBackslash(users) || dos.DirExists(DirectoryPart(users)) == 0) return false;
  }
  if (!users_.Open(dos, users, OpenMode::kReadWrite)) return false;
  // A partial record at the end is not counted: 1000 bytes give 2 users.
  userCount_ = static_cast<std::int32_t>(users_.Size() / static_cast<std::int64_t>(kUserRecordLength));
  if (!coSysop_.Open(dos, coSysopFile_, OpenMode::kReadWrite)) {
    users_.Close();
    return false;
  }
  return true;
}

void UserFiles::Close() {
  users_.Close();
  coSysop_.Close();
  extUsers_.Close();
}

// buffer_ is replaced even when the read fails, so a false result does not leave the previous
// user's data in it.
bool UserFiles::ReadRecord(std::int32_t n) {
  std::array<std::uint8_t, kUserRecordLength> bytes{};
  bool ok = false;
  if (n >= 1 && users_.IsOpen()) {
    // n - 1 is widened before the multiplication because the offset can pass the 32-bit limit:
    // record 6000000 starts at byte 2399999600.
    ok = users_.ReadAt(std::int64_t{n - 1} * static_cast<std::int64_t>(kUserRecordLength), bytes) ==
         bytes.size();
  }
  buffer_ = UserRecord(bytes);
  return ok;
}

// Writes whatever buffer_ holds, without checking that it came from record n; the caller has to
// keep the two together.
bool UserFiles::WriteRecord(std::int32_t n) {
  if (n < 1 || !users_.IsOpen()) return false;
  return users_.WriteAt(std::int64_t{n - 1} * static_cast<std::int64_t>(kUserRecordLength),
                        buffer_.bytes());
}

void StartNewUser(int confCount, UserRecord& record, std::vector<std::uint8_t>& extended) {
  record = UserRecord();
  for (const FixedTextField* f : {&uf::kName, &uf::kCityState, &uf::kPassword, &uf::kDataPhone,
                                  &uf::kVoicePhone, &uf::kLastCalled, &uf::kKept98, &uf::kProtocol,
                                  &uf::kKept101, &uf::kExpireDate, &uf::kDeleted}) {
    record.Set(*f, "");
  }
  const ExtUserLayout layout = ExtUserLayoutFor(confCount);
  extended.assign(layout.L, 0);
  if (layout.Present()) {
    // The three flag sets lie back to back at the end of the record, so one fill covers them: with
    // 50 conferences bytes 0 to 39 stay zero and bytes 40 to 45 become blanks.
    std::fill(extended.begin() + static_cast<std::ptrdiff_t>(layout.FlagSet1Offset), extended.end(),
              std::uint8_t{' '});
  }
}

void UserFiles::StartNewRecord(int confCount) { StartNewUser(confCount, buffer_, extBuffer_); }

UserEditFields NewUserFields(int confCount, std::string_view today) {
  UserEditFields fields;
  // Reset supplies what is not assigned below, such as 23 screen lines, zero counters and empty
  // strings for the protocol and the expiry date.
  fields.Reset(confCount);
  fields.Name = std::string(uf::kName.width, ' ');
  fields.City = std::string(uf::kCityState.width, ' ');
  fields.Password = std::string(uf::kPassword.width, ' ');
  fields.DataPhone = std::string(uf::kDataPhone.width, ' ');
  fields.VoicePhone = std::string(uf::kVoicePhone.width, ' ');
  fields.SecurityLevel = 0;
  fields.TimeUsed = 0;
  fields.Deleted = "N";
  fields.LastCalled = std::string(today);
  return fields;
}

std::optional<std::size_t> ExtendedWidthOnDisk(Dos& dos, std::string_view mainDir) {
  const std::int32_t usersSize = dos.FileSize(std::string(mainDir) + "\\USERS");
  const std::int32_t extSize = dos.FileSize(ExtUsersFileName(mainDir));
  // A missing file is an ordinary answer here, so an error left by the size queries must not reach
  // the caller.
  dos.ClearError();
  const std::int64_t users = usersSize > 0 ? usersSize / static_cast<std::int32_t>(kUserRecordLength) : 0;
  // The user count is tested before the remainder is taken, which rules out a division by zero.
  // With 3 users, 138 bytes give width 46, the layout of 50 conferences, while 140 bytes give
  // nullopt.
  if (users <= 0 || extSize <= 0 || extSize % users != 0) return std::nullopt;
  return static_cast<std::size_t>(extSize / users);
}

// The old handle is closed even when no extended file is needed. False means either that case or a
// failed open.
bool UserFiles::OpenExtUsers(Dos& dos, int confCount) {
  extUsers_.Close();
  if (!ExtUserLayoutFor(confCount).Present()) return false;
  return extUsers_.Open(dos, ExtUsersName(), OpenMode::kReadWrite);
}

// The effective flags differ from the stored ones in two ways the board
// relies on: a public conference the user may read counts as registered
// (conferences 0..39 only, the ones whose flags live in USERS), and
// co-sysop rights in a conference the user may not read are withdrawn.
void UserFiles::LoadUser(Dos& dos, std::int32_t n, const std::vector<ConferenceInfo>& conferences,
                         UserEditFields& fields) {
  const int confCount = ConfCountOf(conferences);
  fields.Reset(confCount);
  ReadRecord(n);
  const UserRecord& r = buffer_;

  // Has to be set before the loops below, since both the co-sysop and the registration rule
  // compare against it.
  fields.SecurityLevel = r.Get(uf::kSecurityLevel);

  std::array<std::uint8_t, kCoSysopRecordLength> stored{};
  if (coSysop_.IsOpen() && n >= 1) {
    coSysop_.ReadAt(std::int64_t{n - 1} * static_cast<std::int64_t>(kCoSysopRecordLength), stored);
  }
  const CoSysopRecord coSysop = CoSysopRecord::FromStored(stored);
  for (int k = 0; k < confCount; ++k) {
    // With read level 50 and a user at level 30 the flag is false even if the stored bit is set.
    // Saving builds the bitmap from these fields, so the withdrawal then reaches the disk.
    fields.CoSysop[static_cast<std::size_t>(k)] =
        coSysop.Get(k) && conferences[static_cast<std::size_t>(k)].ReadLevel <= fields.SecurityLevel;
  }

  fields.Name = RawText(r, uf::kName);
  fields.City = RawText(r, uf::kCityState);
  fields.Password = RawText(r, uf::kPassword);
  fields.DataPhone = RawText(r, uf::kDataPhone);
  fields.VoicePhone = RawText(r, uf::kVoicePhone);
  fields.LastCalled = RawText(r, uf::kLastCalled);
  fields.Kept98 = RawText(r, uf::kKept98);
  fields.Protocol = RawText(r, uf::kProtocol);
  fields.Kept101 = RawText(r, uf::kKept101);
  fields.TimesCalled = r.Get(uf::kTimesCalled);
  fields.ScreenLines = r.Get(uf::kScreenLines);
  fields.Uploads = r.Get(uf::kUploads);
  fields.Downloads = r.Get(uf::kDownloads);
  fields.DownloadedToday = r.Get(uf::kDownloadedToday);
  fields.TotalDownloaded = r.Get(uf::kTotalDownloaded);
  fields.TotalUploaded = r.Get(uf::kTotalUploaded);
  fields.Kept100 = r.Get(uf::kKept100);
  fields.TimeUsed = r.Get(uf::kTimeUsed);
  fields.ExpireDate = RawText(r, uf::kExpireDate);
  fields.Deleted = RawText(r, uf::kDeleted);
  const auto remainder = r.Area(uf::kRemainder);
  std::copy(remainder.begin(), remainder.end(), fields.Remainder.begin());

  // The value still fits the signed 16-bit field, and a later save stores it unless the caller
  // changes it.
  if (fields.SecurityLevel == 0) fields.TimeUsed = 32000;

  fields.PrivateFilesOk = r.PrivateFilesOk();
  fields.PrivateFilesAvailable = r.PrivateFilesAvailable();

  const auto registration = r.Area(uf::kRegistrationFlags);
  for (int k = 0; k < kUserRecordConferences; ++k) {
    bool registered = GetFlag(registration, k);
    if (k < confCount) {
      const ConferenceInfo& conf = conferences[static_cast<std::size_t>(k)];
      if (conf.ReadLevel <= fields.SecurityLevel && conf.Public) registered = true;
    }
    fields.Registered[static_cast<std::size_t>(k)] = registered;
  }

  const ExtUserLayout layout = ExtUserLayoutFor(confCount);
  // Zeroed first, so that a failed open reads as not registered in conferences from 40 up and no
  // bytes of the previous user can be saved into this one.
  extBuffer_.assign(layout.L, 0);
  if (layout.Present()) {
    if (OpenExtUsers(dos, confCount) && n >= 1) {
      extUsers_.ReadAt(std::int64_t{n - 1} * static_cast<std::int64_t>(layout.L), extBuffer_);
    }
    const auto set3 = layout.FlagSet(extBuffer_, 3);
    for (int k = kUserRecordConferences; k < confCount; ++k) {
      // Conference 53 is flag 13 of set 3, which is bit 5 of byte 1. The public rule is not
      // applied here.
      fields.Registered[static_cast<std::size_t>(k)] = GetFlag(set3, k - kUserRecordConferences);
    }
  }
}

// Works on the record and extended bytes the caller passes in, replacing just the known fields, so
// both must still hold this user's data. flagOf answers false beyond the end of a vector, which
// lets the fill loops ask for more flags than the fields hold.
CoSysopRecord BuildSavedUser(const UserEditFields& fields, int confCount, UserRecord& r,
                             std::vector<std::uint8_t>& extended) {
  auto flagOf = [](const std::vector<bool>& flags) {
    return [&flags](int k) {
      return static_cast<std::size_t>(k) < flags.size() && flags[static_cast<std::size_t>(k)];
    };
  };
  const CoSysopRecord coSysop = CoSysopRecord::Build(confCount, flagOf(fields.CoSysop));
  auto remainder = r.MutableArea(uf::kRemainder);
  std::copy(fields.Remainder.begin(), fields.Remainder.end(), remainder.begin());
  r.Overlay(uf::kName, fields.Name);
  r.Overlay(uf::kCityState, fields.City);
  r.Overlay(uf::kPassword, fields.Password);
  // An 8-character number is passed on as 9 characters ending in a blank, and a full 13-character
  // one is cut back to 13.
  r.Overlay(uf::kDataPhone, (fields.DataPhone + " ").substr(0, uf::kDataPhone.width));
  r.Overlay(uf::kVoicePhone, (fields.VoicePhone + " ").substr(0, uf::kVoicePhone.width));
  r.Overlay(uf::kLastCalled, fields.LastCalled);
  r.Overlay(uf::kKept98, fields.Kept98);
  r.Overlay(uf::kProtocol, fields.Protocol);
  r.Overlay(uf::kKept101, fields.Kept101);
  // Only the low byte is kept, so a level of 261 would be stored as 5; the callers' range of 0 to
  // 255 matters.
  r.Set(uf::kSecurityLevel, static_cast<std::uint8_t>(fields.SecurityLevel & 0xFF));
  r.Set(uf::kTimesCalled, static_cast<std::int16_t>(fields.TimesCalled));
  r.Set(uf::kScreenLines, static_cast<std::uint8_t>(fields.ScreenLines & 0xFF));
  r.Set(uf::kUploads, static_cast<std::int16_t>(fields.Uploads));
  r.Set(uf::kDownloadedToday, fields.DownloadedToday);
  r.Set(uf::kDownloads, static_cast<std::int16_t>(fields.Downloads));
  r.Set(uf::kKept100, fields.Kept100);
  r.Set(uf::kTimeUsed, static_cast<std::int16_t>(fields.TimeUsed));
  r.SetFileFlags(fields.PrivateFilesOk, fields.PrivateFilesAvailable);
  FillBlankFlagSet(r.MutableArea(uf::kRegistrationFlags), kUserRecordConferences,
                   flagOf(fields.Registered));

  const ExtUserLayout layout = ExtUserLayoutFor(confCount);
  if (layout.Present()) {
    // Existing bytes survive the resize, so the value block and flag sets 1 and 2 are carried
    // through; set 3 alone is rebuilt.
    extended.resize(layout.L, 0);
    FillBlankFlagSet(layout.MutableFlagSet(extended, 3), static_cast<int>(layout.X),
                     [&](int j) { return flagOf(fields.Registered)(j + kUserRecordConferences); });
  }

  r.Overlay(uf::kExpireDate, fields.ExpireDate);
  r.Set(uf::kTotalDownloaded, fields.TotalDownloaded);
  r.Set(uf::kTotalUploaded, fields.TotalUploaded);
  r.Overlay(uf::kDeleted, fields.Deleted);
  return coSysop;
}

// A number below 1 names no record and counts as success. Otherwise the buffers are built first,
// then the co-sysop, extended and USERS records are written in that order.
bool UserFiles::SaveUser(Dos& dos, std::int32_t n, const std::vector<ConferenceInfo>& conferences,
                         const UserEditFields& fields) {
  if (n < 1) return true;
  bool ok = true;
  const int confCount = ConfCountOf(conferences);
  const CoSysopRecord coSysop = BuildSavedUser(fields, confCount, buffer_, extBuffer_);
  if (coSysop_.IsOpen()) {
    // The write stands before ok in the expression so that short-circuiting cannot skip it after
    // an earlier failure.
    ok = coSysop_.WriteAt(std::int64_t{n - 1} * static_cast<std::int64_t>(kCoSysopRecordLength),
                          coSysop.bytes()) && ok;
  }
  const ExtUserLayout layout = ExtUserLayoutFor(confCount);
  if (layout.Present()) {
    if (extUsers_.IsOpen() || OpenExtUsers(dos, confCount)) {
      ok = extUsers_.WriteAt(std::int64_t{n - 1} * static_cast<std::int64_t>(layout.L), extBuffer_) && ok;
    }
    OpenExtUsers(dos, confCount);
  }
  // USERS is written even when an earlier write failed, and the result still reports that failure.
  return WriteRecord(n) && ok;
}

std::vector<ConferenceInfo> ReadConferenceInfo(Dos& dos, std::string_view fileName) {
  const ConferenceFileContents file = ReadConferenceFile(dos, fileName);
  const std::size_t count = std::min(file.records.size(), static_cast<std::size_t>(kMaxConferences));
  std::vector<ConferenceInfo> conferences;
  conferences.reserve(count);
  for (std::size_t k = 0; k < count; ++k) {
    const auto& record = file.records[k];
    ConferenceInfo info;
    const auto name = FieldBytes(record, conference_field::kConfName);
    info.Name.assign(reinterpret_cast<const char*>(name.data()), name.size());
    info.ReadLevel = Get(record, conference_field::kReadLevel);
    // Any value other than 1 counts as not public, so LoadUser then relies on the stored
    // registration bit.
    info.Public = Get(record, conference_field::kPublic) == 1;
    conferences.push_back(std::move(info));
  }
  return conferences;
}

}  // namespace lumora
