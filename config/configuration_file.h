#pragma once
// The node's configuration file SRCONFIG and the files saved with it, for
// the screens' save and for "lmcfg import" alike; nothing here reads a key.
//
// Loading: SRCONFIG of the current directory as the file holds it, then the
// loading's defaults and the editor definitions of LMRASM.CFG.
//
// Saving is one transaction (common/file_transaction.h) over every file the
// save replaces, so that a failure or a kill leaves all of them old or all
// of them new once a program has started again:
//   - NodeHomeDir + "\SRCONFIG", the old file kept as "srconfig.bak" and
//     copied to "SRCONFIG.OLD" (both in the current directory);
//   - NodeHomeDir + "\LMCONF.@@@", when the save brings conferences of its
//     own (the import; the screens write each conference when it is left);
//   - NodeHomeDir + "\lmconf.sec", the read levels of the conferences;
//   - MainDir + "\Userdate", when it is still in its older text form;
//   - USERS and lmextusr, when conferences were added.
// The save runs under the lock of the user files (its job record lies in
// MainDir, beside theirs): Prepare() writes every new file beside its old
// one under a record that a later start undoes, BuildUserFiles() adds the
// user files (after the path checks, as the screen shows them), Commit()
// replaces them all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/conference_record.h"
#include "common/file_transaction.h"
#include "common/services.h"
#include "common/settings.h"

namespace lumora {

// The configuration file's name as lmcfg spells a new one; an existing file
// keeps its own spelling ("SRCONFIG") when it is replaced.
inline constexpr std::string_view kConfigurationFileName = "srconfig";
// The backups of the old file, in the current directory.
inline constexpr std::string_view kConfigurationCopyName = "SRCONFIG.OLD";
inline constexpr std::string_view kConfigurationBackupName = "srconfig.bak";

// The current drive and directory, such as "C:\BBS" (LoadConfiguration's
// StartDir).
std::string StartDirOf(Dos& dos);

enum class ConfigurationRead {
  kRead,     // the file was read
  kMissing,  // there is none (the first run)
  kFailed,   // there is one but it cannot be read; *why says so
};

// SRCONFIG of the current directory as the file holds it (no defaults);
// `bytes`, when given, receives the file's bytes.
ConfigurationRead ReadConfigurationFile(Dos& dos, Settings& settings, std::string* why,
                                        std::string* bytes = nullptr);

// The loading's settings: the file read as above (or nothing for a first
// run), the defaults applied and the editor definitions read. False, with
// *why, when the file exists but cannot be read.
bool LoadSettings(Dos& dos, Settings& settings, std::string* why);

// The conferences of NodeHomeDir + "\LMCONF.@@@" through the board's one
// reader (common/board.h), without changing the file; none when there is
// no file. False, with *why, when it cannot be
// read or its header is damaged.
bool ReadConferences(Dos& dos, std::string_view nodeHomeDir, std::vector<ConferenceRecord>& conferences,
                    std::string* why);

// The complete bytes of a conference data file holding `conferences`.
std::string ConferenceFileBytes(const std::vector<ConferenceRecord>& conferences);

// MainDir + "\Userdate" in its older text form (above 13 bytes and not a
// multiple of 18) as one 18-byte UserDateRecord per text line; nothing
// (and true) when the file needs no conversion. False when it cannot be
// read.
bool ConvertedUserdate(Dos& dos, const Settings& settings, std::optional<std::string>& converted);

// lmconf.sec for the conferences: ReadLevel and Public as int16 each.
std::string ConfSecFileBytes(const std::vector<ConferenceRecord>& conferences);

// The temporaries a save writes, by DOS name (for the settings given), for
// the recovery that removes them when no job record speaks for them (what
// a killed save of one file, which needs no record, left behind;
// common/job_lock.h). The user files' temporaries the recovery knows.
std::vector<std::string> SaveTemporaries(const Settings& settings);

// What a file on disk is, so that a save can tell whether another program
// wrote it since this one loaded it: its identity, size and times.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, modified = 0, changed = 0;  // times in nanoseconds
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(Dos& dos, std::string_view name);

// What the save is given besides the settings.
struct SavePlan {
  // The conferences the node has after the save, in order.
  std::vector<ConferenceRecord> conferences;
  // The conference count when the program loaded the configuration.
  std::int32_t loadedConfCount = 0;
  // True when LMCONF.@@@ is to be written from `conferences` (the import).
  bool writeConferenceFile = false;
  // The user files are brought up to the conferences.
  bool updateUserFiles = true;
  // The exact SRCONFIG to write (the import); none: the settings written
  // as the screens' save writes them.
  std::optional<std::string> settingsText;
};

// SRCONFIG for `written` that keeps every line of `fileBytes` (the file as
// it was read into `asRead`) whose setting is unchanged, exactly as the
// file spelled it (numbers padded with blanks, a value the loading would
// replace): an unchanged configuration gives the file back byte for byte.
std::string SettingsTextKeepingLines(Settings written, const Settings& asRead, std::string_view fileBytes);

class ConfigurationSave {
 public:
  // job: the name a later start gives an interrupted save
  // ("configuration save").
  ConfigurationSave(Dos& dos, Settings& settings, std::string job);
  ConfigurationSave(const ConfigurationSave&) = delete;
  ConfigurationSave& operator=(const ConfigurationSave&) = delete;
  // A save that did not commit leaves every file as it was.
  ~ConfigurationSave();

  // Writes every new file but the user files beside its old one (the node
  // home is made when it is missing). False when one cannot be written.
  [[nodiscard]] bool Prepare(const SavePlan& plan);
  // The user-file passes with their headings and progress lines (only when
  // the plan asks for them and they have something to do).
  [[nodiscard]] bool BuildUserFiles();
  // Replaces every file in one step. After it: the stale "lmconf.sec" of the
  // current directory is removed, and a save into another node's home
  // moves this directory's old SRCONFIG aside as srconfig.bak.
  [[nodiscard]] bool Commit();
  void Abandon();
  // The new files took the old ones' places (also when a later step of
  // Commit failed: the next start then finishes the tidying up).
  bool Committed() const { return committed_; }

  // What went wrong, naming the file and the cause, such as
  // "unable to write C:\BBS\srconfig.$$$: disk full".
  const std::string& Failure() const { return failure_; }
  // The DOS name of the configuration file the save writes.
  std::string ConfigurationName() const;

 private:
  // The steps of Prepare: the names checked (the node home made), the
  // replacements chosen, the new files written.
  bool CheckNames();
  void PlanFiles(bool convertUserdate);
  bool WriteFiles(const std::optional<std::string>& userdate);
  bool Fail(std::string what, std::string_view file);
  bool Stage(std::string_view temp, std::string_view bytes);

  Dos& dos_;
  Settings& settings_;
  SavePlan plan_;
  FileTransaction transaction_;
  std::vector<FileReplacement> files_;
  std::string text_;
  bool replacesCurrent_ = false;  // SRCONFIG of the current directory is the one written
  bool currentExists_ = false;
  bool userFiles_ = false;
  bool begun_ = false;
  bool committed_ = false;
  std::string failure_;
};

}  // namespace lumora
