/*
 * Writes a complete demo board to disk, under a directory that stands for drive C:, with names,
 * levels and counts drawn from a seed. MakeBoard settles the root path and runs a BoardWriter,
 * which builds settings, directories, conferences, users, the editor definitions and the display
 * files in that order. The order matters: the settings supply paths for the later steps, and users
 * are registered according to the read levels of conferences already made. Failures collect in one
 * shared error string that keeps the first message, and the board counts as made only if it stays
 * empty.
 */
#include "tools/board_generator.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "common/board.h"
#include "common/conference_record.h"
#include "common/dos_path.h"
#include "common/settings.h"
#include "common/user_records.h"
#include "config/dir_list_record.h"
#include "config/list_records.h"
#include "config/record_list_file.h"
#include "maint/user_index.h"
#include "platform/raw_io.h"

namespace lumora {
namespace {

// A small generator whose output is fixed by its seed on every platform
// (the standard distributions are not), so a board is the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed step and a mixed copy of it is returned. Unsigned arithmetic
  // wraps by definition, which the mixing relies on. Changing a constant or a shift changes the
  // content of boards made from the same seed.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 .. bound-1
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
  // Below(100) gives 0 to 99, so 0 percent is never true and 100 percent is always true. A draw is
  // used up in either case.
  bool Percent(int percent) { return Below(100) < percent; }
  // Entries are equally likely, so a table weights a value by repeating it. The table must not be
  // empty, since Below would divide by zero.
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) { return items[static_cast<std::size_t>(Below(N))]; }

 private:
  std::uint64_t state_;
};

// Each user and each conference draws from its own stream, so that one
// record's values never depend on how many were drawn before it.
Random StreamFor(std::uint64_t seed, std::uint64_t kind, std::uint64_t n) {
  // The kind sits in the top byte and the number below it, so conference 5, user 5 and the name of
  // user 5 start from different values. The kinds in use are 1 for conferences, 2 for users and 3
  // for names; a new sort of record needs its own. One mixed output then seeds the stream, so
  // neighbouring numbers do not start from neighbouring states.
  Random mix(seed * 0x100000001B3ULL ^ (kind << 56) ^ n);
  return Random(mix.Next());
}

// The tables are picked by index, so reordering or resizing one changes the boards that existing
// seeds give.
constexpr std::array<std::string_view, 32> kFirstNames = {
    "SUE",   "PETER", "MARY",  "JOHN",   "LINDA", "JAMES",  "KAREN", "ROBERT",
    "NANCY", "DAVID", "BETTY", "MARK",   "HELEN", "PAUL",   "SANDY", "GEORGE",
    "ANNA",  "FRANK", "JUDY",  "STEVEN", "ROSE",  "KEVIN",  "JOAN",  "BRIAN",
    "ALICE", "GARY",  "DIANE", "CARL",   "EMMA",  "HENRY",  "IRIS",  "OSCAR"};
constexpr std::array<std::string_view, 32> kLastNames = {
    "WRIGHT", "WOOD",    "SMITH",  "JOHNSON", "BROWN",  "MILLER", "DAVIS",  "WILSON",
    "MOORE",  "TAYLOR",  "HARRIS", "MARTIN",  "CLARK",  "LEWIS",  "WALKER", "HALL",
    "ALLEN",  "YOUNG",   "KING",   "SCOTT",   "GREEN",  "BAKER",  "ADAMS",  "NELSON",
    "HILL",   "CAMPBELL", "MITCHELL", "ROBERTS", "TURNER", "PHILLIPS", "PARKER", "EVANS"};
constexpr std::array<std::string_view, 16> kCities = {
    "SPRINGFIELD, IL", "PORTLAND, OR",  "AUSTIN, TX",    "DAYTON, OH",
    "BOISE, ID",       "TAMPA, FL",     "TOLEDO, OH",    "RENO, NV",
    "MADISON, WI",     "RALEIGH, NC",   "ALBANY, NY",    "TUCSON, AZ",
    "DULUTH, MN",      "MOBILE, AL",    "FRESNO, CA",    "OMAHA, NE"};
constexpr std::array<std::string_view, 12> kConferenceNames = {
    "MAIN BOARD", "PROGRAMMING", "HAM RADIO", "GAMES",   "SCIENCE",  "MOVIES",
    "TRAVEL",     "COOKING",     "SHAREWARE", "HARDWARE", "OS/2 CORNER", "FOR SALE"};
// Security levels with how often they occur: most callers are new or
// ordinary users, a few are trusted, locked out or sysops.
constexpr std::array<int, 20> kLevels = {10, 10, 10, 10, 10, 10, 20, 20, 20, 20,
                                         20, 30, 30, 30, 50, 50, 80, 100, 0, 5};
// Z stands twice and so comes up for two users in five on average.
constexpr std::array<char, 5> kProtocols = {'Z', 'Z', 'Y', 'X', 'G'};

// A DOS path, as stored in the records. Host turns it into the BBS directory under the root.
constexpr std::string_view kHome = "C:\\BBS";

std::string Digits(std::int64_t n) { return std::to_string(n); }

// Keeps only the last two digits, so 105 gives 05. The argument must not be negative.
std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// "YYMMDD" of a day between 1 January 1989 and the end of 1996.
std::string RandomDate(Random& r, int fromYear, int years) {
  // With 89 and 8 the years run from 89 to 96; with 94 and 6, as for expiry dates, from 94 to 99.
  const int year = fromYear + r.Below(years);
  // Days stop at 28, so the date exists in every month.
  return TwoDigits(year % 100) + TwoDigits(1 + r.Below(12)) + TwoDigits(1 + r.Below(28));
}

// The host files are written whole with plain POSIX calls: the bytes come
// from the record code, the generator only needs them on the disk.
class HostFile {
 public:
  // An existing file is emptied. If the open fails, the message is recorded and fd_ stays
  // negative, so later Write and Close calls do nothing and return false. The error string belongs
  // to the caller and must outlive this object.
  HostFile(const std::filesystem::path& path, std::string* error) : path_(path), error_(error) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail();
  }
  // Closes without reporting anything; callers that want to learn of a failing close call Close
  // first.
  ~HostFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  bool Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    const Transfer t = WriteFully(fd_, bytes.data(), bytes.size());
    if (t.error == 0) return true;
    // Fail builds its message from errno, so the error returned by WriteFully has to be put there
    // first.
    errno = t.error;
    Fail();
    return false;
  }
  bool Write(std::string_view text) {
    return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  bool Close() {
    if (fd_ < 0) return false;
    const int result = ::close(fd_);
    // Cleared even when the close failed, so that the destructor does not close the same number
    // again.
    fd_ = -1;
    if (result != 0) Fail();
    return result == 0;
  }

 private:
  void Fail() {
    // The string is shared by all files of the board. Only the first failure is kept, as later
    // ones are often just its consequences.
    if (error_->empty()) *error_ = path_.string() + ": " + std::strerror(errno);
  }
  std::filesystem::path path_;
  std::string* error_;
  int fd_ = -1;
};

class BoardWriter {
 public:
  BoardWriter(const std::filesystem::path& root, const BoardShape& shape) : root_(root), shape_(shape) {}

  bool Run() {
    MakeSettings();
    // Nothing is written if a directory is missing. The later steps return nothing and carry on
    // after a failure; error_ decides the result at the end.
    if (!MakeDirectories()) return false;
    WriteText(Host(kHome) / "SRCONFIG", WriteSettingsText(settings_));
    WriteConferences();
    WriteUsers();
    WriteEditorDefinitions();
    WriteDisplayFiles();
    return error_.empty();
  }
  const std::string& Error() const { return error_; }

 private:
  // Host path of a DOS path on drive C: (the board's own paths only, which
  // are spelled as they are created).
  std::filesystem::path Host(std::string_view dos) const {
    std::filesystem::path path = root_;
    // Drops the drive letter and colon. The path must have at least two characters, otherwise
    // substr throws.
    std::string_view rest = dos.substr(2);
    while (!rest.empty()) {
      if (rest.front() == '\\') {
        rest.remove_prefix(1);
        continue;
      }
      const std::size_t end = rest.find('\\');
      path /= std::string(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end);
    }
    return path;
  }

  void MakeDir(std::string_view dos) {
    std::error_code ec;
    // Missing parents are created too, and a directory that already exists is no error.
    std::filesystem::create_directories(Host(dos), ec);
    if (ec && error_.empty()) error_ = Host(dos).string() + ": " + ec.message();
  }

  // The results of Write and Close can be ignored here, because the HostFile has already put any
  // failure into error_.
  void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    HostFile file(path, &error_);
    file.Write(bytes);
    file.Close();
  }
  void WriteText(const std::filesystem::path& path, std::string_view text) {
    WriteBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }

  static std::string ConfDir(int k) { return std::string(kHome) + "\\CONF" + Digits(k); }

  void MakeSettings() {
    Settings& s = settings_;
    s.BbsName = "LUMORA DEMO BOARD";
    s.SysopName = "JOHN SYSOP";
    s.MainDir = std::string(kHome);
    s.NodeNumber = 1;
    s.NodeHomeDir = std::string(kHome);
    s.LockCommPort = 1;
    s.CommPort = 1;
    s.EventBatchFile = "EVENT";  // a base name: the field holds 8 characters
    s.EventTime = "04:30";
    s.SubsWarnDays = 30;
    s.SubsExpiredLevel = 5;
    s.UploadTimeCredit = 1.5f;
    s.SwapOnShell = "Y";
    s.LocalGraphics = 1;
    s.AutoAnsiDetect = 1;
    s.NewUserSubsDays = 365;
    s.ArchiveMaxLines = 500;
    s.ShiftFKey1 = "Thanks for calling!";
    s.ShiftFKey2 = "The sysop is busy right now.";
    const std::string display = std::string(kHome) + "\\DISPLAY\\";
    // Each pair joins a settings member to its file name. The loop stores the full DOS path in the
    // member and also in displayFiles_, so WriteDisplayFiles later creates exactly the files the
    // settings name.
    for (const auto& [field, file] : std::array<std::pair<std::string Settings::*, const char*>, 18>{{
             {&Settings::MainMenuFile, "MAIN"},       {&Settings::ConfCmdMenuFile, "CNFMENU"},
             {&Settings::XferMenuFile, "XFER"},       {&Settings::ScriptMenuFile, "SCRIPT"},
             {&Settings::LogonFile, "LOGON"},         {&Settings::NewsFile, "NEWS"},
             {&Settings::WelcomeFile, "WELCOME"},     {&Settings::NewUserFile, "NEWUSER"},
             {&Settings::ClosedFile, "CLOSED"},       {&Settings::CallerLogFile, "CALLER"},
             {&Settings::ExpiredWarnFile, "EXPWARN"}, {&Settings::ExpiredFile, "EXPIRED"},
             {&Settings::NewUserScriptFile, "NUSCRIPT"}, {&Settings::LogoffFile, "LOGOFF"},
             {&Settings::TodayFile, "TODAY"},         {&Settings::DownloadWarnFile, "DLWARN"},
             {&Settings::UploadWarnFile, "ULWARN"},   {&Settings::UserStatsFile, "STATS"},
         }}) {
      s.*field = display + file;
      displayFiles_.push_back(s.*field);
    }
    // Every command's security level, spread over the levels callers have.
    int i = 0;
    for (const SettingsLine& line : SettingsLayout()) {
      if (!line.name.starts_with("Level")) continue;
      // Only 16-bit fields whose names begin with Level take part, and i counts only those. They
      // receive 10, 10, 20, 30, 50 and 100 in turn, and the seventh starts again at 10.
      if (const auto* member = std::get_if<int16_t Settings::*>(&line.target)) {
        s.**member = static_cast<int16_t>(std::array{10, 10, 20, 30, 50, 100}[static_cast<std::size_t>(i++ % 6)]);
      }
    }
    // Several paths used later, such as WorkDir, HelpDir, CoSysopFile and UserIndexDir, are not
    // assigned above. Host needs a drive prefix in each of them, so this call must come before the
    // steps that use them.
    ApplyDefaults(s, kHome);
  }

  bool MakeDirectories() {
    std::error_code ec;
    // The root is a host path and does not go through Host; it is made first, and without it there
    // is no point in going on.
    std::filesystem::create_directories(root_, ec);
    if (ec) {
      error_ = root_.string() + ": " + ec.message();
      return false;
    }
    for (const std::string& dir :
         {std::string(kHome), std::string(kHome) + "\\DISPLAY", std::string(kHome) + "\\MSGS",
          settings_.WorkDir, settings_.HelpDir, settings_.SecLevelDir, settings_.HoldDir}) {
      MakeDir(dir);
    }
    return error_.empty();
  }

  void WriteConferences() {
    // A request for none still gives one conference, and one for too many is cut to the limit.
    const int count = std::clamp(shape_.conferences, 1, kMaxConferences);
    // The table starts with the fixed header; the records follow in conference order.
    std::vector<std::uint8_t> table(kFreshConferenceHeader.begin(),
                                    kFreshConferenceHeader.begin() + kConferenceHeaderLength);
    std::vector<std::uint8_t> sec;
    for (int k = 0; k < count; ++k) {
      Random r = StreamFor(shape_.seed, 1, static_cast<std::uint64_t>(k));
      const ConferenceRecord c = WriteConference(k, r);
      // Stored for WriteUsers, which needs the number of conferences and their read levels.
      conferences_.push_back(c);
      const auto bytes = EncodeConference(c);
      table.insert(table.end(), bytes.begin(), bytes.end());
      std::array<std::uint8_t, kConfSecRecordLength> secBytes{};
      EncodeConfSec(ConfSecFor(c), secBytes);
      // Both files grow by one record per pass, so conference k has the same position in each.
      sec.insert(sec.end(), secBytes.begin(), secBytes.end());
    }
    WriteBytes(Host(ConferenceFileName(kHome)), table);
    WriteBytes(Host(ConferenceSecurityFileName(kHome)), sec);
  }

  // Conference k's record and every file it names.
  ConferenceRecord WriteConference(int k, Random& r) {
    const std::string dir = ConfDir(k);
    const std::string files = "C:\\FILES\\CONF" + Digits(k);
    MakeDir(dir);
    ConferenceRecord c;
    c.ConfName = BoardConferenceName(k);
    c.MsgBase = std::string(kHome) + "\\MSGS\\CONF" + Digits(k);
    c.DirListFile = dir + "\\DIR.LST";
    c.DlPathFile = dir + "\\DLPATH.LST";
    c.PubUploadDir = files + "\\UPLOAD\\";
    c.PrivUploadDir = files + "\\PRIVUPL\\";
    c.PubUploadList = dir + "\\UPLOAD.DIR";
    c.PrivUploadList = dir + "\\PRIVUPL.DIR";
    c.DirMenuFile = dir + "\\DIRMENU";
    c.DirIndexFile = dir + "\\DIRINDEX";
    c.DoorMenuFile = dir + "\\DOORMENU";
    c.DoorListFile = dir + "\\DOORS.LST";
    c.BltMenuFile = dir + "\\BLTMENU";
    c.BltListFile = dir + "\\BLT.LST";
    c.Echo = static_cast<std::uint8_t>(k > 0 && r.Percent(30) ? 1 : 0);
    c.Public = static_cast<std::uint8_t>(k == 0 || r.Percent(60) ? 1 : 0);
    // Conference 0 is open to everyone with level 0. The others draw from a list where 10 stands
    // twice, and writing needs ten more than reading, 60 at the most.
    c.ReadLevel = static_cast<std::uint8_t>(k == 0 ? 0 : std::array{10, 10, 20, 30, 50}[static_cast<std::size_t>(r.Below(5))]);
    c.ReplyLevel = c.ReadLevel;
    c.WriteLevel = static_cast<std::uint8_t>(c.ReadLevel + 10);
    c.MsgBlocks = static_cast<std::uint8_t>(1 + r.Below(4));
    c.PubUploadLevel = 10;
    c.PrivUploadLevel = 255;
    c.PrivMailOnly = static_cast<std::uint8_t>(k > 0 && r.Percent(10) ? 1 : 0);

    // The message base (an empty one: 8 zero bytes, 120 blanks) and its index.
    std::vector<std::uint8_t> base(128, ' ');
    std::fill_n(base.begin(), 8, 0);
    WriteBytes(Host(c.MsgBase), base);
    // The index has 4096 zero bytes per message block, so three blocks give 12288 bytes.
    WriteBytes(Host(c.MsgBase + ".NDX"), std::vector<std::uint8_t>(4096u * c.MsgBlocks, 0));

    // Bulletins: the list and each bulletin's text.
    std::vector<BulletinRecord> bulletins;
    const int bulletinCount = 2 + r.Below(4);
    for (int b = 1; b <= bulletinCount; ++b) {
      BulletinRecord blt{dir + "\\BLT" + Digits(b)};
      WriteText(Host(blt.Path), "Bulletin " + Digits(b) + " of " + c.ConfName + "\r\n");
      bulletins.push_back(blt);
    }
    WriteBytes(Host(c.BltListFile), EncodeRecordList<BulletinRecord>(bulletins, kBulletinRecordLength));

    // File areas: the download paths and the directory list over them.
    std::vector<DownloadPathRecord> paths;
    std::vector<DirListRecord> areas;
    const int areaCount = 2 + r.Below(4);
    for (int a = 1; a <= areaCount; ++a) {
      const std::string area = files + "\\AREA" + Digits(a) + "\\";
      MakeDir(area);
      // The last area asks for level 30 and the others for 10. The directory record below uses the
      // same rule, so the two lists agree on who may enter an area.
      paths.push_back({area, a == areaCount ? 30 : 10});
      DirListRecord d;
      d.DirFile = dir + "\\DIR" + Digits(a);
      d.Subdirectory = area;
      // Areas count from 1, so the first one is PROGRAMMING files; with five areas at most, MAIN
      // BOARD is not used here.
      d.Category = std::string(kConferenceNames[static_cast<std::size_t>(a) % kConferenceNames.size()]) +
                   " files";
      d.SecurityLevel = static_cast<std::uint8_t>(a == areaCount ? 30 : 10);
      WriteText(Host(d.DirFile), "FILE" + Digits(a) + ".ZIP   12345  01-15-93  A file of area " +
                                     Digits(a) + "\r\n");
      areas.push_back(d);
    }
    MakeDir(c.PubUploadDir);
    MakeDir(c.PrivUploadDir);
    WriteBytes(Host(c.DlPathFile), EncodeRecordList<DownloadPathRecord>(paths, kDownloadPathRecordLength));
    WriteBytes(Host(c.DirListFile), EncodeRecordList<DirListRecord>(areas, kDirListRecordLength));
    WriteText(Host(c.PubUploadList), " \r\n \r\n");
    WriteText(Host(c.PrivUploadList), " \r\n \r\n");

    // Doors.
    std::vector<DoorEntry> doors;
    const int doorCount = 1 + r.Below(4);
    for (int d = 1; d <= doorCount; ++d) {
      DoorEntry door;
      // The list of names is rotated by the conference number: conference 3 starts with CHESS,
      // then TRIVIA, TRADEWAR and LORD. With at most four doors and five names, no door occurs
      // twice in a conference.
      door.FileName = std::array{"TRADEWAR", "LORD", "BLACKJCK", "CHESS", "TRIVIA"}[static_cast<std::size_t>(d - 1 + k) % 5];
      // Only the second door has a password, for example KEY2 in conference 2.
      door.Password = d == 2 ? "KEY" + Digits(k) : "";
      door.Security = d == 1 ? 10 : 20;
      door.Sys = d == 3 ? -1 : 0;
      door.Path = "C:\\DOORS\\" + door.FileName + "\\";
      door.Login = d == 1 ? -1 : 0;
      door.Shell = d == 2 ? "Y" : "N";
      doors.push_back(door);
    }
    WriteText(Host(c.DoorListFile), FormatDoorsFile(doors));

    for (const std::string& menu : {c.DirMenuFile, c.DoorMenuFile, c.BltMenuFile}) {
      WriteText(Host(menu), c.ConfName + " menu\r\n");
    }
    return c;
  }

  void WriteUsers() {
    const int confCount = static_cast<int>(conferences_.size());
    const ExtUserLayout ext = ExtUserLayoutFor(confCount);
    // A negative count is treated as none. The user files and the 26 index files are still
    // created.
    const std::int32_t count = std::max<std::int32_t>(shape_.users, 0);
    HostFile users(Host(kHome) / "users", &error_);
    HostFile coSysop(Host(settings_.CoSysopFile), &error_);
    // Optional because opening creates the file: without an extended layout it must not appear at
    // all.
    std::optional<HostFile> extUsers;
    if (ext.Present()) extUsers.emplace(Host(kHome) / "lmextusr", &error_);

    // Written in blocks of records, so that a million users take seconds.
    constexpr std::int32_t kBlock = 4096;
    std::vector<std::uint8_t> userBlock, coSysopBlock, extBlock;
    userBlock.reserve(kBlock * kUserRecordLength);
    coSysopBlock.reserve(kBlock * kCoSysopRecordLength);
    extBlock.reserve(kBlock * ext.L);
    std::vector<IndexEntry> index;
    index.reserve(static_cast<std::size_t>(count));
    // Shared by all users to save allocations; MakeUser sets every entry anew for each of them.
    std::vector<bool> registered(static_cast<std::size_t>(confCount));
    std::vector<std::uint8_t> extRecord(ext.L);

    for (std::int32_t n = 1; n <= count; ++n) {
      Random r = StreamFor(shape_.seed, 2, static_cast<std::uint64_t>(n));
      const UserRecord user = MakeUser(n, r, registered);
      userBlock.insert(userBlock.end(), user.bytes().begin(), user.bytes().end());

      const int level = user.Get(user_field::kSecurityLevel);
      const bool coSysopSomewhere = n == 1 || r.Percent(2);
      const CoSysopRecord cs = CoSysopRecord::Build(confCount, [&](int k) {
        // User 1 is co-sysop everywhere. About two in a hundred others are, but only in every
        // third conference and only where their level lets them read: user 4 can have conferences
        // 1, 4, 7 and so on.
        return coSysopSomewhere && (n == 1 || (k % 3 == n % 3 && level >= conferences_[static_cast<std::size_t>(k)].ReadLevel));
      });
      coSysopBlock.insert(coSysopBlock.end(), cs.bytes().begin(), cs.bytes().end());

      if (ext.Present()) {
        // The buffer still holds the previous user's record.
        std::fill(extRecord.begin(), extRecord.end(), 0);
        for (int set = 1; set <= 3; ++set) {
          FillBlankFlagSet(ext.MutableFlagSet(extRecord, set), static_cast<int>(ext.X), [&](int j) {
            // Flag j of the extended record belongs to conference 40 + j, as the lower ones are in
            // the user record itself. Only set 3 carries registrations; the other two stay blank.
            return set == 3 && registered[static_cast<std::size_t>(40 + j)];
          });
        }
        extBlock.insert(extBlock.end(), extRecord.begin(), extRecord.end());
      }

      IndexEntry entry;
      entry.Record = n;
      // The name is taken as raw bytes from the start of the record, with its padding.
      std::copy_n(user.bytes().begin(), kIndexNameLength, entry.Name.begin());
      index.push_back(entry);

      // The files are flushed together, so record n has the same position in each. With 10000
      // users this happens after 4096, 8192 and 10000; the second condition catches the incomplete
      // last block.
      if (n % kBlock == 0 || n == count) {
        users.Write(userBlock);
        coSysop.Write(coSysopBlock);
        if (extUsers) extUsers->Write(extBlock);
        userBlock.clear();
        coSysopBlock.clear();
        extBlock.clear();
      }
    }
    users.Close();
    coSysop.Close();
    if (extUsers) extUsers->Close();

    const auto files = BuildIndexFiles(std::move(index));
    // One index file per letter, with element 0 for A.
    for (int letter = 0; letter < 26; ++letter) {
      const std::string name = IndexFileName(settings_.UserIndexDir, static_cast<char>('A' + letter));
      WriteBytes(Host(name), files[static_cast<std::size_t>(letter)]);
    }
  }

  // User n; registered receives the conferences the user is registered in.
  UserRecord MakeUser(std::int32_t n, Random& r, std::vector<bool>& registered) const {
    const bool sysop = n == 1;
    const int level = sysop ? 110 : r.Pick(kLevels);
    UserRecord u;
    // Blanks go in first, then zeros in two areas, and the fields last. Each step overwrites part
    // of the one before, so they cannot change places.
    std::fill(u.mutable_bytes().begin(), u.mutable_bytes().end(), std::uint8_t{' '});
    for (auto& b : u.MutableArea(user_field::kRemainder)) b = 0;
    for (auto& b : u.MutableArea(user_field::kKept123)) b = 0;
    u.Set(user_field::kName, BoardUserName(shape_, n));
    u.Set(user_field::kCityState, r.Pick(kCities));
    u.Set(user_field::kPassword, "PW" + Digits(r.Below(100000)));
    const std::string phone = Digits(200 + r.Below(800)) + "-555-" + Digits(1000 + r.Below(9000));
    u.Set(user_field::kDataPhone, phone);
    u.Set(user_field::kVoicePhone, r.Percent(50) ? phone : "");
    u.Set(user_field::kLastCalled, RandomDate(r, 89, 8));
    u.Set(user_field::kProtocol, std::string(1, r.Pick(kProtocols)));
    u.Set(user_field::kSecurityLevel, static_cast<std::uint8_t>(level));
    u.Set(user_field::kTimesCalled, static_cast<std::int16_t>(1 + r.Below(sysop ? 3000 : 400)));
    u.Set(user_field::kScreenLines, static_cast<std::uint8_t>(r.Percent(80) ? 23 : 43));
    const int uploads = r.Below(60);
    const int downloads = r.Below(200);
    u.Set(user_field::kUploads, static_cast<std::int16_t>(uploads));
    u.Set(user_field::kDownloads, static_cast<std::int16_t>(downloads));
    u.Set(user_field::kDownloadedToday, r.Percent(20) ? r.Below(500000) : 0);
    // The total follows the number of downloads, so a user without any has 0 bytes. The largest,
    // 199 times 219999, is below 44 million and fits in 32 bits.
    u.Set(user_field::kTotalDownloaded, downloads * (20000 + r.Below(200000)));
    u.Set(user_field::kTotalUploaded, uploads * (20000 + r.Below(200000)));
    u.SetFileFlags(r.Percent(10), r.Percent(5));
    u.Set(user_field::kTimeUsed, static_cast<std::int16_t>(r.Below(60)));
    // About a third of the callers subscribe; the others never expire.
    u.Set(user_field::kExpireDate, r.Percent(35) ? RandomDate(r, 94, 6) : "000000");
    // The sysop's record is never marked deleted, whatever percentage is asked for.
    u.SetDeleted(!sysop && r.Percent(shape_.deletedPercent));

    const int confCount = static_cast<int>(registered.size());
    for (int k = 0; k < confCount; ++k) {
      const ConferenceRecord& c = conferences_[static_cast<std::size_t>(k)];
      // The sysop is in every conference. Others need the read level first; then 95 in 100 join
      // conference 0, which any level can read, and 40 in 100 join each of the rest.
      registered[static_cast<std::size_t>(k)] = sysop || (level >= c.ReadLevel && r.Percent(k == 0 ? 95 : 40));
    }
    auto flags = u.MutableArea(user_field::kRegistrationFlags);
    // The user record has room only for the first conferences. WriteUsers takes the rest from the
    // same registered list for the extended record.
    FillBlankFlagSet(flags, std::min(confCount, kUserRecordConferences),
                     [&](int k) { return registered[static_cast<std::size_t>(k)]; });
    FillBlankFlagSet(u.MutableArea(user_field::kFlagSet2), 0, [](int) { return false; });
    FillBlankFlagSet(u.MutableArea(user_field::kFlagSet3), 0, [](int) { return false; });
    return u;
  }

  void WriteEditorDefinitions() {
    // A given command wins over the search. If no editor is found either, the file holds two empty
    // lines.
    const std::string editor = shape_.editorCommand.empty() ? FindEditorOnPath() : shape_.editorCommand;
    WriteText(Host(kHome) / "LMRASM.CFG", editor + "\r\n" + editor + "\r\n");
  }

  void WriteDisplayFiles() {
    for (const std::string& file : displayFiles_) {
      WriteText(Host(file), settings_.BbsName + ": " + FileNamePart(file) + "\r\n");
    }
    WriteText(Host(settings_.ConfJoinMenuFile), "Conferences of " + settings_.BbsName + "\r\n");
  }

  std::filesystem::path root_;
  // A reference, so the caller's shape must outlive the writer; in MakeBoard it does.
  const BoardShape& shape_;
  Settings settings_;
  std::vector<std::string> displayFiles_;
  std::vector<ConferenceRecord> conferences_;
  std::string error_;
};

}  // namespace

std::string BoardUserName(const BoardShape& shape, std::int32_t n) {
  // The sysop logs on as SYSOP; lmrasm's user editor opens on that name.
  if (n == 1) return "SYSOP";
  // Names have a stream of their own, so a name can be worked out from the shape and the number
  // without building the record. The number at the end keeps names unique even when the same two
  // words are drawn, as in MARY HILL17.
  Random r = StreamFor(shape.seed, 3, static_cast<std::uint64_t>(n));
  const std::string_view first = r.Pick(kFirstNames);
  const std::string_view last = r.Pick(kLastNames);
  return std::string(first) + " " + std::string(last) + Digits(n);
}

std::string BoardConferenceName(int k) {
  const std::string name(kConferenceNames[static_cast<std::size_t>(k) % kConferenceNames.size()]);
  // The first twelve names are used as they are. After that they repeat with the number added, so
  // conference 13 is PROGRAMMING 13 and no two are alike.
  return k < static_cast<int>(kConferenceNames.size()) ? name : name + " " + Digits(k);
}

std::string FindEditorOnPath() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  // The whole path is searched for nano before vi is tried, so nano wins even when vi stands in an
  // earlier directory. The bare name is returned, not the place where it was found.
  for (const char* editor : {"nano", "vi"}) {
    std::string_view rest = path;
    while (true) {
      const std::size_t end = rest.find(':');
      const std::string dir(rest.substr(0, end));
      // An empty element in PATH means the current directory.
      const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / editor;
      if (::access(candidate.c_str(), X_OK) == 0) return editor;
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  return "";
}

MadeBoard MakeBoard(const std::filesystem::path& dir, const BoardShape& shape) {
  MadeBoard made;
  std::error_code ec;
  made.root = std::filesystem::absolute(dir, ec).lexically_normal();
  // A path given with a trailing slash has no file name after normalising; taking the parent
  // removes just that slash and not a directory.
  if (made.root.has_filename() == false) made.root = made.root.parent_path();
  // Must match kHome, which Host maps to the same directory.
  made.homeDir = made.root / "BBS";
  made.drives = "C=" + made.root.string();
  BoardWriter writer(made.root, shape);
  made.ok = writer.Run();
  made.error = writer.Error();
  return made;
}

}  // namespace lumora
