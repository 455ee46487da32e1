#pragma once
// The three parallel user files held open by the maintenance utility:
// USERS (MainDir + "\users", 400-byte records), the co-sysop bitmap (the
// path of SRCONFIG line 138, 128 bytes per user) and, while there are more
// than 40 conferences, lmextusr (MainDir + "\lmextusr"). Record n of each
// belongs to the same user; n counts from 1.
//
// LoadUser turns record n into the editing fields a user editor works on,
// deriving the effective registration and co-sysop flags from the stored
// bits and the conference table; SaveUser writes the fields back into the
// record as it was read, so every byte nobody interprets survives.
//
// Every open is shared, as the nodes keep the same files open; this class
// takes no lock itself. The jobs that rewrite the files whole (the index
// rebuild, the pack, the purge, the configuration utility's user-file
// update) hold the user files' lock for their run (common/job_lock.h) and
// replace the files in one transaction; a record written here changes in
// place, as the board program writes it. lmrasm's user editor holds that
// lock while it runs, so no job replaces the files under its open record.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/board.h"
#include "common/dos_file.h"
#include "common/user_records.h"

namespace lumora {

class Dos;

// What the maintenance utility keeps of each conference record.
struct ConferenceInfo {
  std::string Name;           // record bytes 40..64, 25 characters as stored
  std::uint8_t ReadLevel = 0;  // byte 281
  bool Public = false;        // byte 284 == 1
};

// A user as the editor holds it. Texts are held at their full field width
// as read (trailing blanks included); numbers as plain integers.
// The conferences a user record has room for: those of the board, at most
// the 1024 the record's flags hold.
int ConfCountOf(const std::vector<ConferenceInfo>& conferences);

struct UserEditFields {
  std::string Name;         // 25
  std::string City;         // 24
  std::string Password;     // 12
  std::string DataPhone;    // 13
  std::string VoicePhone;   // 13
  std::string LastCalled;   // 6, "YYMMDD"
  std::string Kept98;       // 1, written back unchanged
  std::string Protocol;     // 1
  std::uint8_t Kept100 = 0;  // written back unchanged
  std::string Kept101;      // 6, written back unchanged
  int SecurityLevel = 0;    // 0..255
  int TimesCalled = 0;
  int ScreenLines = 23;
  int Uploads = 0;
  int Downloads = 0;
  std::int32_t DownloadedToday = 0;
  int TimeUsed = 0;
  std::string ExpireDate;   // 6, "YYMMDD"
  std::int32_t TotalDownloaded = 0;
  std::int32_t TotalUploaded = 0;
  std::string Deleted;      // 1, "Y" = deleted
  bool PrivateFilesOk = false;
  bool PrivateFilesAvailable = false;
  // One flag per conference 0..ConfCount-1; Registered holds at least 40
  // entries, so that the flags of conferences 0..39 that do not exist are
  // carried from the record as they were stored.
  std::vector<bool> Registered;
  std::vector<bool> CoSysop;
  std::array<std::uint8_t, 175> Remainder{};  // offset 225, carried as one block

  // The reset state of a load: texts empty, numbers 0, screen lines 23,
  // both file flags off, every flag off.
  void Reset(int confCount);
};

// A user as the user editor adds one: names, city, password and phones
// blank at full width, level 0, time used 0, not deleted, last called
// `today` ("YYMMDD"), no registration and no co-sysop rights.
UserEditFields NewUserFields(int confCount, std::string_view today);

// What SaveUser writes, built without the files: the fields go into
// `record` (the record as last read) and flag set 3 of `extended` (with
// more than 40 conferences; made the layout's length), and the co-sysop
// record is returned.
CoSysopRecord BuildSavedUser(const UserEditFields& fields, int confCount, UserRecord& record,
                             std::vector<std::uint8_t>& extended);

// A record that has never been in the files: 400 zero bytes with blank
// text fields, and an extended record of zero values and blank flag sets.
void StartNewUser(int confCount, UserRecord& record, std::vector<std::uint8_t>& extended);

class UserFiles {
 public:
  // mainDir is SRCONFIG line 3 (no trailing backslash), coSysopFile line 138.
  void SetPaths(std::string mainDir, std::string coSysopFile);
  const std::string& MainDir() const { return mainDir_; }
  const std::string& CoSysopFile() const { return coSysopFile_; }
  std::string UsersName() const { return UsersFileName(mainDir_); }
  std::string ExtUsersName() const { return ExtUsersFileName(mainDir_); }

  // Closes and re-opens USERS and the co-sysop bitmap and takes the user
  // count as USERS's length div 400. False when either cannot be opened:
  // USERS must exist (a missing one is not created, so a wrong MainDir is
  // reported instead of yielding an empty user file); a missing co-sysop
  // bitmap is created empty, as the board expects one to exist.
  bool OpenUserFiles(Dos& dos);
  void Close();
  bool IsOpen() const { return users_.IsOpen(); }

  std::int32_t UserCount() const { return userCount_; }
  // The user editor counts an added record before it is written.
  void SetUserCount(std::int32_t count) { userCount_ = count; }

  // Reads USERS record n into the record buffer only (what a search reads);
  // a record beyond the end of the file reads as 400 zero bytes.
  bool ReadRecord(std::int32_t n);
  // Writes the record buffer as USERS record n (the editor's immediate
  // write of a deleted mark). False when it could not be written.
  [[nodiscard]] bool WriteRecord(std::int32_t n);
  // The record as last read: the basis of the next SaveUser.
  UserRecord& Buffer() { return buffer_; }
  // The extended record as last read (L bytes of the current layout).
  std::vector<std::uint8_t>& ExtBuffer() { return extBuffer_; }
  // Starts a record that has never been in the file: 400 zero bytes with
  // blank text fields, and an extended record of zero values and blank
  // flag sets. Nothing is taken over from the user last loaded.
  void StartNewRecord(int confCount);

  // Fills the fields from record n of the three files (see the .cpp for the
  // rules that derive the registration and co-sysop flags).
  void LoadUser(Dos& dos, std::int32_t n, const std::vector<ConferenceInfo>& conferences,
                UserEditFields& fields);
  // Writes the fields back into record n of the three files. False when a
  // write failed (the error state says why).
  [[nodiscard]] bool SaveUser(Dos& dos, std::int32_t n, const std::vector<ConferenceInfo>& conferences,
                const UserEditFields& fields);

 private:
  bool OpenExtUsers(Dos& dos, int confCount);

  std::string mainDir_;
  std::string coSysopFile_;
  DosFile users_;
  DosFile coSysop_;
  DosFile extUsers_;
  std::int32_t userCount_ = 0;
  UserRecord buffer_;
  std::vector<std::uint8_t> extBuffer_;
};

// The record width lmextusr (in mainDir) has on disk: its length divided by
// the number of USERS records when that divides evenly. nullopt when there
// is no extended file or no user, or the length fits no width.
std::optional<std::size_t> ExtendedWidthOnDisk(Dos& dos, std::string_view mainDir);

// The conference table as the maintenance utility reads it at start-up:
// after the 2-byte header, length div 500 records of 500 bytes (at most
// 1024; a last record the file holds only in part reads as zero bytes
// where the file ends). A missing file gives an empty table.
std::vector<ConferenceInfo> ReadConferenceInfo(Dos& dos, std::string_view fileName);

}  // namespace lumora
