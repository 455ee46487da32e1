/*
 * Compares a board's files with its settings and with each other, reports what does not fit, and
 * mends what can be mended by rule. CheckBoard runs one Checker, whose steps depend on their
 * order: the job record decides whether the user files are looked at, and the user count taken
 * from USERS is needed before the index check. Each finding carries a code, a file, a text and a
 * kind of mend. RepairBoard acts on those kinds, helped by the old conference count and the
 * in-step flag stored beside them, and returns one line per action. CheckJson puts the findings
 * and those lines into one JSON line.
 */
#include "maint/board_check.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <span>

#include <nlohmann/json.hpp>

#include "common/board.h"
#include "common/conference_record.h"
#include "common/dos_file.h"
#include "common/dos_path.h"
#include "common/file_transaction.h"
#include "common/job_lock.h"
#include "common/record_layout.h"
#include "common/services.h"
#include "common/text.h"
#include "common/user_file_update.h"
#include "common/user_records.h"
#include "maint/board_settings.h"
#include "maint/job_leftovers.h"
#include "maint/user_file_rewrite.h"
#include "maint/user_index.h"
#include "maint/user_jobs.h"
#include "platform/cp437.h"
#include "platform/dos_errors.h"
#include "platform/drives.h"

namespace lumora {
namespace {

using Mend = BoardProblem::Mend;

// The length of a file, -1 when it cannot be opened.
std::int64_t LengthOf(Dos& dos, std::string_view name) {
  // An empty file gives 0 and one that cannot be opened gives -1, and callers rely on the
  // difference. The DOS error is cleared so that a file that is merely absent does not colour a
  // later error text.
  DosFile file;
  const std::int64_t size = file.Open(dos, name, OpenMode::kRead) ? file.Size() : -1;
  dos.ClearError();
  return size;
}

// The flag tells a file that could not be opened from an empty one, as both return an empty
// string.
std::string ReadAll(Dos& dos, std::string_view name, bool* found) {
  DosFile file;
  *found = file.Open(dos, name, OpenMode::kRead);
  std::string bytes;
  if (*found) {
    // The buffer is sized by the file's length and then cut to the bytes really read, so a short
    // read leaves no zero bytes at the end.
    bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, file.Size())));
    bytes.resize(file.ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
  }
  dos.ClearError();
  return bytes;
}

// Pieces of an index file compared with the expected bytes at a time.
std::string Trimmed(std::string_view name) { return Cp437ToUtf8(TrimRight(name)); }

// The 25 name bytes at `at`, as text.
std::string_view NameText(const std::uint8_t* at) {
  // The view points into the caller's bytes and keeps the padding. Comparing two such views orders
  // bytes as unsigned, so letters above 127 sort after plain ASCII.
  return {reinterpret_cast<const char*>(at), kIndexNameLength};
}

// The code of a problem the reader of LMCONF.@@@ reports (its texts are
// its own; the codes are the check's).
const char* ConferenceProblemCode(std::string_view problem) {
  // The match is on the opening words of the reader's texts. When one of those texts is reworded,
  // its problem falls through to the general code at the end, so the two must change together.
  if (problem.starts_with("is missing")) return "conferences-missing";
  if (problem.starts_with("is shorter")) return "conferences-short-header";
  if (problem.starts_with("header gives")) return "conferences-record-length";
  if (problem.starts_with("ends in a partial")) return "conferences-partial-record";
  if (problem.starts_with("holds")) return "conferences-too-many";
  if (problem.starts_with("cannot be read")) return "conferences-unreadable";
  return "conferences-damaged";
}

// Good for a single run: Run moves the result out. The DOS object, the settings and the text
// behind busyWith are only referred to and must outlive the object.
class Checker {
 public:
  Checker(Dos& dos, const BoardSettings& board, std::string_view busyWith)
      : dos_(dos), board_(board), busyWith_(busyWith) {
    // Both names are set before the first step, as the user file checks and the index check use
    // them.
    const BoardPaths paths = board.Paths();
    usersName_ = paths.users;
    extendedName_ = paths.extUsers;
  }

  BoardCheck Run() {
    // Without a configuration no other path can be relied on, so this is the only problem
    // reported.
    if (!board_.HasConfiguration) {
      Add("config-unreadable", board_.HomeDir + "\\srconfig", "cannot be read");
      return std::move(check_);
    }
    CheckConferenceFile();
    // Until an interrupted job is finished or undone its files are out of
    // step by design: nothing else about them is reported or mended.
    const bool interrupted = CheckJobRecord();
    if (!interrupted) {
      CheckUserFiles();
      CheckIndex();
    }
    // Directories and conference files are looked at even after an interrupted job. Leftovers are
    // not, nor while another program is busy, because a file that looks left over may still belong
    // to that job.
    CheckPaths();
    if (!interrupted && busyWith_.empty()) CheckLeftovers();
    return std::move(check_);
  }

 private:
  // Without a mend given, the problem is only reported and RepairBoard passes over it.
  void Add(const char* code, std::string file, std::string problem, Mend mend = Mend::kNone) {
    check_.problems.push_back({std::move(file), std::move(problem), mend, code});
  }

  // Whether ReadProblem says the file is simply not there.
  static bool Missing(std::string_view problem) { return problem.rfind("is missing", 0) == 0; }

  // Why a file that could not be opened cannot be read.
  std::string Unreadable(std::string_view name) {
    const std::string problem = ReadProblem(dos_, name);
    return problem.empty() ? "cannot be read" : problem;
  }

  void CheckConferenceFile() {
    const std::string name = ConferenceFileName(board_.HomeDir);
    for (std::string& problem : ReadConferenceFile(dos_, name, /*withRecords=*/false).problems) {
      // The code is picked before the text is moved into Add; within one call the move could come
      // first and leave nothing to match.
      const char* code = ConferenceProblemCode(problem);
      Add(code, name, std::move(problem));
    }
  }

  // Counts the users and then measures the two parallel files against that count. When USERS
  // cannot be opened, users_ stays -1, and CheckIndex takes that as a sign to do nothing.
  void CheckUserFiles() {
    const std::int64_t usersSize = LengthOf(dos_, usersName_);
    if (usersSize < 0) {
      // One that exists but cannot be read is said so, with its error.
      const std::string problem = Unreadable(usersName_);
      Add(Missing(problem) ? "users-missing" : "users-unreadable", usersName_, problem);
      check_.userFilesInStep = false;
      return;
    }
    // Only whole records count as users; a partial one at the end is reported below and has no
    // part in the sizes expected of the other files.
    users_ = usersSize / static_cast<std::int64_t>(kUserRecordLength);
    const int confCount = static_cast<int>(board_.Conferences.size());
    if (usersSize % static_cast<std::int64_t>(kUserRecordLength) != 0) {
      Add("users-partial-record", usersName_, "ends in a partial user record of " +
                          Plural(usersSize % static_cast<std::int64_t>(kUserRecordLength), "byte"));
    }
    // The co-sysop bitmap: one 128-byte record per user.
    const std::int64_t coSize = board_.CoSysopFile.empty() ? -1 : LengthOf(dos_, board_.CoSysopFile);
    // With 128 bytes per user, 10 users need 1280 bytes. A missing file is accepted when there are
    // no users, but a file of any other length is not.
    const std::int64_t coNeed = users_ * static_cast<std::int64_t>(kCoSysopRecordLength);
    if (board_.CoSysopFile.empty()) {
      Add("cosysop-unnamed", board_.HomeDir + "\\srconfig", "names no co-sysop file (line 138)");
    } else if (coSize != coNeed && !(coSize < 0 && users_ == 0)) {
      const std::int64_t have = std::max<std::int64_t>(coSize, 0);
      // For 10 users and a file of 1000 bytes, 1000 / 128 gives 7 records and leaves 104 bytes, so
      // the text speaks of 7 records and a partial one.
      const std::string what = coSize < 0 ? ReadProblem(dos_, board_.CoSysopFile) : "holds " + Plural(have / 128, "record") +
                                                              (have % 128 ? " and a partial one" : "");
      const bool readable = coSize >= 0 || Missing(what);
      // Only a file that is missing or too short can be mended, by lengthening it. One that is too
      // long is reported without a mend, since cutting it would throw data away.
      Add(readable ? "cosysop-records" : "cosysop-unreadable", board_.CoSysopFile,
          what + " for " + Plural(users_, "user") + " in USERS",
          coSize < coNeed && readable ? Mend::kExtendCoSysop : Mend::kNone);
      check_.userFilesInStep = false;
    }
    // lmextusr: with more than 40 conferences, one record per user as wide
    // as the conference count needs.
    const ExtUserLayout layout = ExtUserLayoutFor(confCount);
    // Up to 40 conferences fit in the user record itself, so the extended file is not examined
    // then, whatever it holds.
    if (!layout.Present() || users_ == 0) return;
    const std::int64_t extSize = LengthOf(dos_, extendedName_);
    const std::int64_t need = users_ * static_cast<std::int64_t>(layout.L);
    if (extSize == need) return;
    check_.userFilesInStep = false;
    // Only a missing file goes on to the mend below. One that exists but cannot be read is left to
    // the sysop.
    if (const std::string problem = extSize < 0 ? ReadProblem(dos_, extendedName_) : std::string();
        !problem.empty() && !Missing(problem)) {
      return Add("extended-unreadable", extendedName_, problem);
    }
    // With no extended records to start from, the old count is set to what the user record holds
    // by itself, and the repair widens from there.
    if (extSize <= 0) {
      check_.extendedConfCount = kUserRecordConferences;
      return Add("extended-missing", extendedName_, std::string(extSize < 0 ? "is missing" : "is empty") + "; " +
                                    std::to_string(confCount) + " conferences need " +
                                    Plural(static_cast<std::int64_t>(layout.L), "byte") + " per user",
                 Mend::kWidenExtended);
    }
    // The conference count the file was made for is worked out from its width: 10 users and 1500
    // bytes give 150 bytes each, and the counts are tried upwards until one has that record
    // length.
    if (extSize % users_ == 0) {
      const auto width = static_cast<std::size_t>(extSize / users_);
      for (int count = kUserRecordConferences + 1; count <= kMaxConferences; ++count) {
        if (ExtUserLayoutFor(count).L != width) continue;
        // A file made for fewer conferences can be widened, and the count found is kept because
        // the repair needs the old layout to read the records.
        if (count < confCount) {
          check_.extendedConfCount = count;
          return Add("extended-record-width", extendedName_, "records are " + Plural(static_cast<std::int64_t>(width), "byte") +
                                        " wide, for " + std::to_string(count) + " conferences; LMCONF.@@@ has " +
                                        std::to_string(confCount) + " (" + std::to_string(layout.L) +
                                        " bytes needed)",
                     Mend::kWidenExtended);
        }
        // The file is made for more conferences than the table has. There is no mend, as narrowing
        // the records would lose flags.
        return Add("extended-record-width", extendedName_, "records are " + Plural(static_cast<std::int64_t>(width), "byte") +
                                      " wide, for " + std::to_string(count) + " conferences; LMCONF.@@@ has only " +
                                      std::to_string(confCount));
      }
    }
    // Reached when the length does not divide evenly among the users or the width suits no
    // conference count. Where the records begin is then unknown, so nothing is offered to mend it.
    Add("extended-records", extendedName_, "holds " + Plural(extSize, "byte") + ", not " + Plural(users_, "record") + " of " +
                           std::to_string(layout.L) + " bytes for " + std::to_string(confCount) + " conferences");
  }

  // The index files the index job would write now, made the way it makes
  // them, each compared with the file on disk as soon as it is sorted.
  // Only a file that differs is looked at entry by entry.
  void CheckIndex() {
    // Still -1 when USERS could not be opened, which has been reported already; 0 users goes on,
    // as the index files should then be empty.
    if (users_ < 0) return;
    UserIndexTable table;
    if (!table.Gather(dos_, usersName_, {}, {})) {
      dos_.ClearError();
      return Add("users-unreadable", usersName_, "cannot be read to its end; the index files were not checked");
    }
    // These views are stored in the callback and read after MakeFiles has returned, so they depend
    // on the table, which must stay alive and unchanged to the end of this method.
    std::array<std::span<const std::uint8_t>, 26> expected;
    std::vector<int> differing;
    std::string missingEmpty;
    (void)table.MakeFiles([&](int letter, std::span<const std::uint8_t> want) {
      expected[static_cast<std::size_t>(letter)] = want;
      const std::string name = IndexFileName(board_.UserIndexDir, static_cast<char>('A' + letter));
      DosFile file;
      if (!file.Open(dos_, name, OpenMode::kRead)) {
        if (const std::string problem = ReadProblem(dos_, name); !Missing(problem)) {
          // One in the way (a directory, a file nobody may read) is the
          // sysop's to clear: a rebuild would keep it.
          Add("index-unreadable", name, problem);
          return true;
        }
        dos_.ClearError();
        // A missing file with no users to list hides nobody, so its letter is only noted here and
        // joins the others in one line at the end.
        if (want.empty()) {
          missingEmpty += static_cast<char>('A' + letter);
        } else {
          Add("index-missing", name, "is missing; " + Plural(static_cast<std::int64_t>(want.size() / kIndexRecordLength), "user") +
                        " cannot be found by name",
              Mend::kIndex);
        }
        return true;
      }
      // Most of the work ends with this comparison of bytes. The closer look waits until the loop
      // is over, because it may search the expected entries of other letters too.
      if (!HoldsExactly(file, want)) differing.push_back(letter);
      dos_.ClearError();
      return true;
    });
    // By now the expected entries of all letters are in place: a wrong entry in the file for B may
    // carry a name that starts with A, which is looked up under A.
    for (const int letter : differing) {
      const std::string name = IndexFileName(board_.UserIndexDir, static_cast<char>('A' + letter));
      bool found = false;
      const std::string actual = ReadAll(dos_, name, &found);
      CompareIndex(name, actual, expected[static_cast<std::size_t>(letter)], expected);
    }
    // Letters no user's name starts with: one line for all their files.
    if (missingEmpty.size() == 1) {
      // A single missing file is named itself. Several share one line under a name with an
      // asterisk, with their letters listed, such as "Q X Z".
      Add("index-missing", IndexFileName(board_.UserIndexDir, missingEmpty[0]), "is missing", Mend::kIndex);
    } else if (!missingEmpty.empty()) {
      std::string letters;
      for (const char c : missingEmpty) letters += (letters.empty() ? "" : " ") + std::string(1, c);
      Add("index-missing", IndexFileName(board_.UserIndexDir, '*'),
          std::to_string(missingEmpty.size()) + " index files are missing (letters " + letters + ")", Mend::kIndex);
    }
  }

  // The name USERS holds in record r (from 1), trailing blanks dropped.
  std::string NameOfRecord(std::int64_t r) {
    // The name is read from the first bytes of the record, and record 1 starts at offset 0. A
    // failed or short read gives an empty name, which the message then shows as it is.
    std::array<std::uint8_t, kIndexNameLength> name{};
    DosFile users;
    const bool read = users.Open(dos_, usersName_, OpenMode::kRead) &&
                      users.ReadAt((r - 1) * static_cast<std::int64_t>(kUserRecordLength), name) == name.size();
    dos_.ClearError();
    return read ? Trimmed(NameText(name.data())) : std::string();
  }

  // Whether a record r = low, low + 65536, ... of USERS holds the name:
  // the names that start with A..Z are looked up in the expected files
  // (sorted by name, then record), the others read from USERS.
  bool SomeRecordHolds(std::uint16_t low, const std::uint8_t* name,
                       const std::array<std::span<const std::uint8_t>, 26>& expected) {
    if (name[0] >= 'A' && name[0] <= 'Z') {
      const std::span<const std::uint8_t> file = expected[static_cast<std::size_t>(name[0] - 'A')];
      const std::string_view wanted = NameText(name);
      // Finds the first entry whose name is not below the wanted one. The two bytes skipped in
      // each entry are its record number, which takes no part in the order.
      std::size_t lo = 0, hi = file.size() / kIndexRecordLength;
      while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (NameText(file.data() + mid * kIndexRecordLength + 2) < wanted) lo = mid + 1;
        else hi = mid;
      }
      // Several users may share a name, so the whole run of equal names is searched for the record
      // number.
      for (std::size_t i = lo; i < file.size() / kIndexRecordLength; ++i) {
        const std::uint8_t* entry = file.data() + i * kIndexRecordLength;
        if (NameText(entry + 2) != wanted) break;
        if (ReadUInt16LE(std::span(entry, 2), 0) == low) return true;
      }
      return false;
    }
    // No expected file covers a name that starts with anything but A to Z, so USERS is read
    // directly, only at the records the number can stand for.
    DosFile users;
    if (!users.Open(dos_, usersName_, OpenMode::kRead)) return dos_.ClearError(), false;
    std::array<std::uint8_t, kIndexNameLength> held{};
    // Record numbers start at 1, so 0 can only mean 65536 and its multiples. A low part of 5 tries
    // records 5, 65541, 131077 and so on up to the last user.
    for (std::int64_t r = low == 0 ? 65536 : low; r <= users_; r += 65536) {
      if (users.ReadAt((r - 1) * static_cast<std::int64_t>(kUserRecordLength), held) == held.size() &&
          std::memcmp(held.data(), name, kIndexNameLength) == 0) {
        return true;
      }
    }
    dos_.ClearError();
    return false;
  }

  // Explains a file already known to differ, in two passes: entries that point at the wrong
  // record, then users without an entry. Only if neither finds anything is the difference put down
  // to repeats or order.
  void CompareIndex(const std::string& file, const std::string& actual, std::span<const std::uint8_t> want,
                    const std::array<std::span<const std::uint8_t>, 26>& expected) {
    const std::size_t count = actual.size() / kIndexRecordLength;
    if (actual.size() % kIndexRecordLength != 0) {
      Add("index-partial-entry", file, "ends in a partial entry of " + Plural(static_cast<std::int64_t>(actual.size() % kIndexRecordLength), "byte"), Mend::kIndex);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(actual.data());
    std::vector<std::string_view> listed;
    listed.reserve(count);
    std::int64_t wrong = 0;
    std::string firstWrong;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* entry = bytes + i * kIndexRecordLength;
      const std::uint16_t low = ReadUInt16LE(std::span(entry, 2), 0);
      listed.push_back(NameText(entry + 2));
      // The record number is kept in 16 bits: the entry stands for one of
      // the records low, low + 65536, ... (65536, 131072, ... for 0).
      if (SomeRecordHolds(low, entry + 2, expected) || wrong++ > 0) continue;
      // Reached once per file, for the first wrong entry; later ones are only counted in the
      // condition above. The text names the lowest record the 16 bits can mean.
      const std::int64_t record = low == 0 ? 65536 : low;
      firstWrong = "entry " + std::to_string(i + 1) + " (" + Trimmed(NameText(entry + 2)) + ") points at record " +
                   std::to_string(record) +
                   (record <= users_ ? ", which holds " + NameOfRecord(record) : ", which USERS does not have");
    }
    if (wrong > 0) {
      Add("index-wrong-entry", file,
          firstWrong + (wrong > 1 ? " (and " + Plural(wrong - 1, "more such entry", "more such entries") + ")" : ""),
          Mend::kIndex);
    }
    // Every user of the expected file listed as often as USERS holds the
    // name: both lists in name order, walked side by side.
    std::sort(listed.begin(), listed.end());
    std::int64_t missing = 0;
    std::string firstMissing;
    std::size_t l = 0;
    for (std::size_t i = 0; i < want.size() / kIndexRecordLength; ++i) {
      const std::string_view name = NameText(want.data() + i * kIndexRecordLength + 2);
      while (l < listed.size() && listed[l] < name) ++l;
      if (l < listed.size() && listed[l] == name) {
        // Each listed name is used up by one user. When USERS holds a name twice and the file
        // lists it once, the second finds no match and counts as missing.
        ++l;
        continue;
      }
      if (missing++ == 0) firstMissing = Trimmed(name);
    }
    if (missing > 0) {
      Add("index-missing-user", file, "does not list " + firstMissing +
                    (missing > 1 ? " (and " + Plural(missing - 1, "more user") + ")" : ""), Mend::kIndex);
    }
    // The file differs, yet every entry is right and every user is listed. What tells the two
    // cases apart is the length: 4 entries where 3 are expected means repeats, and no surplus
    // means the order is at fault.
    if (wrong == 0 && missing == 0 && actual.size() % kIndexRecordLength == 0) {
      const bool twice = count * kIndexRecordLength > want.size();
      Add(twice ? "index-duplicate-entry" : "index-order", file,
          twice ? "lists users more often than USERS holds them" : "is not in name order", Mend::kIndex);
    }
  }

  void Directory(std::string_view path, const std::string& what) {
    // A root (C:\) keeps its backslash, so it still names the root.
    const std::string dir = path.size() > 3 ? WithoutTrailingBackslash(path) : std::string(path);
    // A path left empty in the settings is not reported as missing.
    if (dir.empty()) return;
    // Only an answer of 0 counts as missing; any other result is not reported here.
    if (dos_.DirExists(dir) == 0) Add("directory-missing", dir, "does not exist (" + what + ")");
    dos_.ClearError();
  }

  void CheckPaths() {
    const Settings& s = board_.Full;
    Directory(s.MainDir, "MainDir, SRCONFIG line 3");
    Directory(s.NodeHomeDir, "NodeHomeDir, SRCONFIG line 5");
    Directory(s.WorkDir, "WorkDir, SRCONFIG line 15");
    Directory(s.SecLevelDir, "SecLevelDir, SRCONFIG line 34");
    Directory(s.HoldDir, "HoldDir, SRCONFIG line 36");
    // The private directory matters only when private transfers are switched on.
    if (s.PrivateTransfers != 0) Directory(s.PrivateDir, "PrivateDir, SRCONFIG line 54");
    Directory(DirectoryOf(s.UserIndexDir + "X"), "UserIndexDir, SRCONFIG line 135");
    Directory(s.HelpDir, "HelpDir, SRCONFIG line 137");
    Directory(DirectoryOf(s.CoSysopFile), "the directory of CoSysopFile, SRCONFIG line 138");

    const ConferenceFileContents conferences = ReadConferenceFile(dos_, ConferenceFileName(board_.HomeDir));
    if (!conferences.found) return;
    // Records beyond the highest number of conferences are not followed up here.
    const std::int64_t count =
        std::min<std::int64_t>(static_cast<std::int64_t>(conferences.records.size()), kMaxConferences);
    for (std::int64_t k = 0; k < count; ++k) {
      const ConferenceRecord c = conferences.Conference(static_cast<std::size_t>(k));
      const std::string who = "conference " + std::to_string(k) + (c.ConfName.empty() ? "" : " " + Cp437ToUtf8(c.ConfName));
      if (!c.MsgBase.empty()) {
        const std::int64_t base = LengthOf(dos_, c.MsgBase);
        if (base < 0) Add("message-base-missing", c.MsgBase, "does not exist (message base of " + who + ")");
        // A block count outside 1 to 8 is taken as 1. With 3 blocks the index must be exactly 3 *
        // 4096 = 12288 bytes long.
        const int blocks = c.MsgBlocks >= 1 && c.MsgBlocks <= 8 ? c.MsgBlocks : 1;
        const std::int64_t ndx = LengthOf(dos_, c.MsgBase + ".NDX");
        if (ndx < 0) {
          Add("message-index-missing", c.MsgBase + ".NDX", "does not exist (message index of " + who + ")");
        } else if (ndx != std::int64_t{blocks} * 4096) {
          Add("message-index-size", c.MsgBase + ".NDX", "holds " + Plural(ndx, "byte") + ", not " + std::to_string(blocks) +
                                      " blocks of 4096 (message index of " + who + ")");
        }
      }
      // The list files the board reads for the conference.
      for (const auto& [list, label] :
           {std::pair{c.BltListFile, "bulletin list"}, std::pair{c.DoorListFile, "doors list"},
            std::pair{c.DirListFile, "directory list"}, std::pair{c.DlPathFile, "download path list"},
            std::pair{c.PubUploadList, "public upload list"}, std::pair{c.PrivUploadList, "private upload list"}}) {
        // A name that starts with a blank, a control character or byte 255 is taken as not set.
        // The cast matters where char is signed, as byte 255 would otherwise compare as -1.
        const auto first = list.empty() ? 0 : static_cast<unsigned char>(list[0]);
        if (first > 32 && first < 255 && LengthOf(dos_, list) < 0) {
          Add("list-file-missing", list, "does not exist (" + std::string(label) + " of " + who + ")");
        }
      }
      for (const auto& [dir, label] : {std::pair{c.PubUploadDir, "public uploads"}, std::pair{c.PrivUploadDir, "private uploads"}}) {
        const auto first = dir.empty() ? 0 : static_cast<unsigned char>(dir[0]);
        // Unlike the list files, these are directories and go through the same test as those of
        // the settings.
        if (first > 32 && first < 255) Directory(dir, std::string(label) + " of " + who);
      }
    }
    dos_.ClearError();
  }

  // The job record in the main directory. True when it is one of an
  // interrupted job (not of a job another program is running).
  bool CheckJobRecord() {
    const std::string record = PathIn(board_.MainDir, kIntentRecordName);
    const std::optional<InterruptedJob> job = FindInterruptedJob(dos_, board_.MainDir);
    dos_.ClearError();
    // While another program is busy, a job record is taken as its own, not as a sign of an
    // interruption. Returning false lets the other checks go on. Without a record the lock file is
    // named instead.
    if (!busyWith_.empty()) {
      const std::string what = job && job->job != "unknown" ? "a " + job->job : std::string("a job");
      Add("job-in-progress", job ? record : UserFilesLockName(board_.MainDir),
          "job in progress: " + what + " run by " + std::string(busyWith_) + "; check again when it has finished");
      return false;
    }
    if (!job) return false;
    // The files may be partly old and partly new, so the repair must not take them to be in step.
    check_.userFilesInStep = false;
    // A record that cannot be read does not say how to finish or undo the job, so this gets no
    // mend.
    if (job->job == "unknown") {
      Add("job-record-unreadable", record, "cannot be read: the record of an interrupted job; restore its files by hand, then delete it");
    } else {
      // Whether the job had been committed decides the direction: a committed one is completed,
      // any other is rolled back.
      Add("job-interrupted", record, "is left over: the record of an interrupted " + job->job + " (the repair " +
                      (job->committed ? "finishes it" : "undoes it") + ")",
          Mend::kRecover);
    }
    return true;
  }

  void CheckLeftovers() {
    for (const Leftover& leftover :
         FindLeftovers(dos_, board_.MainDir, board_.CoSysopFile, board_.UserIndexDir)) {
      Add("leftover", leftover.file, "is left over: " + leftover.what, Mend::kLeftover);
    }
  }

  Dos& dos_;
  const BoardSettings& board_;
  std::string_view busyWith_;
  std::string usersName_, extendedName_;
  // -1 means not counted, which is different from a USERS file with no users.
  std::int64_t users_ = -1;
  BoardCheck check_;
};

}  // namespace

BoardCheck CheckBoard(Dos& dos, const BoardSettings& board, std::string_view busyWith) {
  // The board's directories are looked up once.
  const RememberedDirectories remembered(dos.GetDrives());
  return Checker(dos, board, busyWith).Run();
}

// Mends by kind, not problem by problem, so one action may settle several findings. A step that
// fails adds a line starting with kRepairFailed and the later steps still run, except that a
// failed recovery ends the repair.
std::vector<std::string> RepairBoard(Dos& dos, const BoardSettings& board, const BoardCheck& check) {
  std::vector<std::string> done;
  const auto wants = [&](Mend mend) {
    return std::ranges::any_of(check.problems, [mend](const BoardProblem& p) { return p.mend == mend; });
  };
  if (wants(Mend::kRecover)) {
    // The recovery of the start of both programs; then the files are
    // checked again and the rest mended. A job it cannot complete keeps
    // its record, and nothing else is touched.
    const RecoveryReport report = RecoverInterruptedJob(dos, board.MainDir);
    dos.ClearError();
    if (report.outcome == RecoveryOutcome::kFinished) {
      done.push_back("finished the interrupted " + report.job + " by its record: the new files are in place");
    } else if (report.outcome == RecoveryOutcome::kUndone) {
      done.push_back("undid the interrupted " + report.job + " by its record: the files are as they were");
    } else {
      done.push_back(std::string(kRepairFailed) + "complete the interrupted " + report.job + ": " + report.message);
      return done;
    }
    // The recovery has changed the files, so the check passed in no longer describes them. A new
    // one is made and the repair runs again on its findings, with the lines of both joined in
    // order.
    const BoardCheck again = CheckBoard(dos, board);
    std::vector<std::string> more = RepairBoard(dos, board, again);
    done.insert(done.end(), more.begin(), more.end());
    return done;
  }
  if (wants(Mend::kLeftover)) {
    // The leftovers are searched for again instead of being taken from the findings, and the
    // removal is told whether the user files were in step when checked.
    for (const std::string& file :
         RemoveLeftovers(dos, FindLeftovers(dos, board.MainDir, board.CoSysopFile, board.UserIndexDir),
                         check.userFilesInStep)) {
      done.push_back("removed " + file);
    }
  }
  UserFiles files;
  files.SetPaths(board.MainDir, board.CoSysopFile);
  // Counted again from the present length of USERS. A file that cannot be opened gives -1, which
  // is raised to 0 before the division.
  const std::int64_t users = std::max<std::int64_t>(0, LengthOf(dos, files.UsersName())) /
                             static_cast<std::int64_t>(kUserRecordLength);
  if (wants(Mend::kExtendCoSysop)) {
    DosFile coSysop;
    const std::int64_t need = users * static_cast<std::int64_t>(kCoSysopRecordLength);
    // Zero records for the users without one, as LMCFG's save adds them.
    if (coSysop.Open(dos, board.CoSysopFile, OpenMode::kReadWrite) && coSysop.SetSize(need)) {
      done.push_back("lengthened " + board.CoSysopFile + " to " + std::to_string(users) + " records");
    } else {
      // When the failure left no DOS error number, the text falls back to access denied, so the
      // line always gives a reason.
      done.push_back(std::string(kRepairFailed) + "lengthen " + board.CoSysopFile + ": " +
                     DosErrorText(dos.ErrorNumber() != 0 ? dos.ErrorNumber() : dos_error::kAccessDenied));
    }
    dos.ClearError();
  }
  const int confCount = static_cast<int>(board.Conferences.size());
  // The old count comes from the check. The comparison keeps a count smaller than the user
  // record's own from being used as the old layout.
  if (wants(Mend::kWidenExtended) && check.extendedConfCount >= kUserRecordConferences) {
    if (WidenExtendedUserFile(dos, board.MainDir, check.extendedConfCount, confCount)) {
      done.push_back("widened " + files.ExtUsersName() + " to " + std::to_string(ExtUserLayoutFor(confCount).L) +
                     "-byte records for " + std::to_string(confCount) + " conferences");
    } else {
      done.push_back(std::string(kRepairFailed) + "widen " + files.ExtUsersName() + ": " +
                     DosErrorText(dos.ErrorNumber() != 0 ? dos.ErrorNumber() : dos_error::kAccessDenied));
    }
    dos.ClearError();
  }
  if (wants(Mend::kIndex)) {
    // One run covers all index findings, whatever file they were about, and works from USERS
    // alone, so the other two user files need not be mended for it.
    const IndexJobResult index = RunIndexJob(dos, files.UsersName(), board.UserIndexDir);
    if (index.ok) {
      done.push_back("rebuilt the index files for " + std::to_string(index.users) + " users");
    } else {
      done.push_back(std::string(kRepairFailed) + "rebuild the index files: " + index.failure);
    }
  }
  return done;
}

// The findings are those of the check passed in, and "clean" refers to them alone; what a repair
// did appears only under "repaired".
std::string CheckJson(const BoardSettings& board, const BoardCheck& check, const std::vector<std::string>& repaired) {
  // Keys in the order a reader meets them; texts from the board's files
  // are code page 437, made UTF-8 here.
  nlohmann::ordered_json result;
  result["version"] = kCheckJsonVersion;
  result["home"] = Cp437ToUtf8(board.HomeDir);
  result["clean"] = check.problems.empty();
  result["problems"] = nlohmann::ordered_json::array();
  for (const BoardProblem& p : check.problems) {
    // The flag says that a mend exists for the problem, not that it was carried out.
    result["problems"].push_back({{"code", p.code},
                                  {"file", Cp437ToUtf8(p.file)},
                                  {"problem", Cp437ToUtf8(p.problem)},
                                  {"repairable", p.mend != Mend::kNone}});
  }
  result["repaired"] = nlohmann::ordered_json::array();
  for (const std::string& line : repaired) result["repaired"].push_back(Cp437ToUtf8(line));
  // The indent of -1 puts everything on one line, and text outside ASCII stays as UTF-8. With the
  // replace handler, bytes that are not valid UTF-8 become a replacement character, where the
  // default handler would throw.
  return result.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace lumora
