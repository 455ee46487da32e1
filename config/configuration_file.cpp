/*
 * Reads a node's settings and conferences through the DOS layer and saves them back as one
 * transaction over several files. Reading tells a missing SRCONFIG from an unreadable one, so that
 * only a missing one leads to defaults. A save runs in order: Prepare checks names, lists every
 * replacement with the transaction and writes most temporaries, BuildUserFiles adds those of the
 * user files, and Commit puts them in place. These steps share the plan, the flags that Prepare
 * derives from the disk and the begun_/committed_ pair, which decides whether Abandon still has
 * something to undo.
 */
#include "config/configuration_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "common/board.h"
#include "common/dos_file.h"
#include "common/dos_path.h"
#include "common/editor_commands.h"
#include "common/user_file_update.h"
#include "config/directory_path.h"
#include "platform/dos_errors.h"

namespace lumora {
namespace {

// The whole of a file through the DOS layer; false when it cannot be read.
bool ReadWholeFile(Dos& dos, std::string_view name, std::string& bytes) {
  // An empty file is a success with empty bytes. On failure the DOS error is left set, because the
  // caller puts its text in the message.
  DosFile file;
  if (!file.Open(dos, name, OpenMode::kRead)) return false;
  const std::int64_t size = file.Size();
  if (size < 0) return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  const std::size_t got =
      file.ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  file.Close();
  // A read shorter than the size taken at the start counts as a failure, so half a file is never
  // parsed as a whole one.
  return got == bytes.size() && !dos.DosError();
}

}  // namespace

// Drive letter, colon and directory joined: drive C with directory \LM gives C:\LM.
std::string StartDirOf(Dos& dos) {
  return std::string(1, static_cast<char>(dos.CurrentDrive())) + ":" + dos.CurrentDir("");
}

// Settings change only on kRead, and then hold the file's values without defaults. *why is written
// only on kFailed and must not be null; bytes may be null.
ConfigurationRead ReadConfigurationFile(Dos& dos, Settings& settings, std::string* why, std::string* bytes) {
  const std::string startDir = StartDirOf(dos);
  if (dos.FileExists(kConfigurationFileName) == 0) {
    const bool somethingElse = dos.NameExists(kConfigurationFileName) != 0;
    dos.ClearError();
    if (!somethingElse) return ConfigurationRead::kMissing;
    // A directory (or a device, or a link to nowhere) of that name is no
    // first run: starting from the defaults would lead the save to write
    // over the sysop's configuration.
    *why = "the configuration file srconfig in " + startDir + " is not a regular file and cannot be read";
    return ConfigurationRead::kFailed;
  }
  std::string content;
  if (!ReadWholeFile(dos, kConfigurationFileName, content)) {
    *why = "the configuration file srconfig in " + startDir + " exists but cannot be read (" +
           DosErrorText(dos.ErrorNumber()) + ")";
    dos.ClearError();
    return ConfigurationRead::kFailed;
  }
  ReadSettingsText(content, settings);
  // The move comes after the parsing, which still needs content. The caller gets the raw bytes,
  // line ends included, as SettingsTextKeepingLines wants them.
  if (bytes) *bytes = std::move(content);
  return ConfigurationRead::kRead;
}

// A missing SRCONFIG is not a failure here: the settings passed in are completed by the defaults.
// Only a file that exists and cannot be read gives false.
bool LoadSettings(Dos& dos, Settings& settings, std::string* why) {
  if (ReadConfigurationFile(dos, settings, why) == ConfigurationRead::kFailed) return false;
  ApplyDefaults(settings, StartDirOf(dos));
  // Runs after ApplyDefaults, since MainDir may have got its value there. A DOS error left by this
  // step is cleared below and does not make the loading fail.
  EditorCommands commands = ReadEditorCommands(dos, settings.MainDir);
  settings.TextEditorCommand = std::move(commands.text);
  settings.GraphicsEditorCommand = std::move(commands.graphics);
  dos.ClearError();
  return true;
}

// The list is emptied first, so a false result never leaves old conferences in it. No file, or one
// no longer than its header, is a success with no conferences.
bool ReadConferences(Dos& dos, std::string_view nodeHomeDir, std::vector<ConferenceRecord>& conferences,
                    std::string* why) {
  conferences.clear();
  const std::string name = ConferenceFileName(nodeHomeDir);
  if (dos.FileExists(name) == 0) {
    dos.ClearError();
    return true;  // no conferences yet
  }
  const ConferenceFileContents file = ReadConferenceFile(dos, name);
  // The number is taken before ClearError wipes it, for the message below.
  const int error = dos.ErrorNumber();
  dos.ClearError();
  if (!file.found) {
    *why = "the conference file " + name + " cannot be read (" + DosErrorText(error) + ")";
    return false;
  }
  if (file.size <= static_cast<std::int64_t>(kConferenceHeaderLength)) return true;
  // The header holds the record length low byte first: F4 01 is 244 + 1 * 256 = 500. Any other
  // length would put the record boundaries in the wrong places, so nothing is decoded.
  if (DecodeRecordLength(file.header) != static_cast<int>(kConferenceRecordLength)) {
    *why = "the conference file " + name + " has a header that does not give 500-byte records";
    return false;
  }
  for (std::size_t k = 0; k < file.records.size(); ++k) conferences.push_back(file.Conference(k));
  return true;
}

std::string ConferenceFileBytes(const std::vector<ConferenceRecord>& conferences) {
  // A file without conferences holds the header written as 32 bits.
  if (conferences.empty()) return std::string("\xF4\x01\x00\x00", 4);
  // The length is given explicitly, as for the four-byte header above, where a plain C string
  // would end at the first zero byte.
  std::string bytes("\xF4\x01", kConferenceHeaderLength);
  for (const ConferenceRecord& record : conferences) {
    const auto encoded = EncodeConference(record);
    bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  }
  return bytes;
}

// Gives the new SRCONFIG text while leaving untouched lines byte for byte as they were. With no
// setting changed, the old file comes back whole, including anything after the last settings line.
// Otherwise exactly kSettingsLineCount lines are put together, each from the old file or freshly
// written.
std::string SettingsTextKeepingLines(Settings written, const Settings& asRead, std::string_view fileBytes) {
  bool unchanged = true;
  for (int line = 1; line <= kSettingsLineCount && unchanged; ++line) {
    unchanged = SameSettingLine(written, asRead, line);
  }
  if (unchanged && !fileBytes.empty()) return std::string(fileBytes);
  // Each line with its own line end, as the file has it.
  std::vector<std::string_view> old;
  // The views point into fileBytes and keep their line ends: "A\r\nB" splits into "A\r\n" and "B".
  // A last line without an end still counts as a line.
  for (std::string_view rest = fileBytes; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::size_t length = end == std::string_view::npos ? rest.size() : end + 1;
    old.push_back(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  const std::string fresh = WriteSettingsText(written);
  std::string out;
  std::size_t at = 0;
  for (int line = 1; line <= kSettingsLineCount; ++line) {
    // Needs WriteSettingsText to end each of the kSettingsLineCount lines with CR LF; the + 2
    // steps past that pair to the start of the next line.
    const std::size_t end = fresh.find("\r\n", at) + 2;
    const auto index = static_cast<std::size_t>(line - 1);
    // An old line is reused only if it exists, ends in CR LF and its setting is unchanged. A line
    // ended by LF alone, or cut off at the end of the file, is written fresh, so the result has
    // uniform line ends.
    const bool keep = index < old.size() && old[index].ends_with("\r\n") && SameSettingLine(written, asRead, line);
    out += keep ? std::string(old[index]) : fresh.substr(at, end - at);
    at = end;
  }
  return out;
}

// Identity, size and times of a file as the host sees them. A name that does not resolve, a
// missing file and anything but a regular file all give the default stamp.
FileStamp StampOf(Dos& dos, std::string_view name) {
  FileStamp stamp;
  const std::optional<std::string> host = dos.HostFileName(name, 200);
  dos.ClearError();
  struct stat st {};
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::int64_t>(st.st_size);
  // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. The change time below
  // also moves when a program sets the modification time back.
  stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return stamp;
}

// ---- The save ------------------------------------------------------------------

namespace {

// The temporaries, each beside the file it replaces. The conference file's
// is not "LMCONF.$$$", which names the same file as lmconf.sec's when
// names are compared without regard to case.
constexpr std::string_view kConfigurationTemp = "srconfig.$$$";
// Used without a directory, unlike the other temporaries: the copy belongs beside the SRCONFIG of
// the current directory, which need not be the node's home.
constexpr std::string_view kConfigurationCopyTemp = "SRCONFIG.OL$";
constexpr std::string_view kConferenceTemp = "LMCONF.@$$";
constexpr std::string_view kConfSecTemp = "lmconf.$$$";

}  // namespace

// True with converted empty means there is nothing to convert; true with a value, even an empty
// string, means Userdate must be replaced by those bytes. Nothing is written here.
bool ConvertedUserdate(Dos& dos, const Settings& settings, std::optional<std::string>& converted) {
  converted.reset();
  const std::string name = PathIn(settings.MainDir, "Userdate");
  if (!UserdateNeedsConversion(dos.FileSize(name))) {
    dos.ClearError();
    return true;
  }
  DosFile text;
  if (!text.Open(dos, name, OpenMode::kRead)) return false;
  std::string bytes;
  std::string line;
  while (text.ReadLine(line)) {
    // Each text line becomes one record of fixed length, so line k starts at k *
    // kUserDateRecordLength.
    std::array<std::uint8_t, kUserDateRecordLength> record{};
    EncodeUserDate(UserDateFromTextLine(line), record);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  text.Close();
  // ReadLine ends the loop by returning false, so the DOS error is what shows a failed read.
  // Converted is still empty then, and a partial conversion cannot reach the save.
  if (dos.DosError()) return false;
  converted = std::move(bytes);
  return true;
}

// Record k starts at k * kConfSecRecordLength, in the order of the conferences, and the buffer is
// sized beforehand so each record is encoded in place.
std::string ConfSecFileBytes(const std::vector<ConferenceRecord>& conferences) {
  std::string bytes(conferences.size() * kConfSecRecordLength, '\0');
  for (std::size_t k = 0; k < conferences.size(); ++k) {
    EncodeConfSec(ConfSecFor(conferences[k]),
                  std::span<std::uint8_t, kConfSecRecordLength>(
                      reinterpret_cast<std::uint8_t*>(bytes.data()) + k * kConfSecRecordLength,
                      kConfSecRecordLength));
  }
  return bytes;
}

// Every temporary name a save may use, whether or not a given plan would write it. A new temporary
// in PlanFiles belongs here too.
std::vector<std::string> SaveTemporaries(const Settings& settings) {
  const std::string& home = settings.NodeHomeDir;
  return {PathIn(home, kConfigurationTemp),  std::string(kConfigurationCopyTemp), PathIn(home, kConferenceTemp),
          PathIn(home, kConfSecTemp),        PathIn(settings.MainDir, "Userdate.xxx"),
          UsersTemporaryName(settings.MainDir), ExtendedTemporaryName(settings.MainDir)};
}

ConfigurationSave::ConfigurationSave(Dos& dos, Settings& settings, std::string job)
    : dos_(dos), settings_(settings), transaction_(dos, settings.MainDir, std::move(job)) {}

// A save left half way, by an early return or a failed step, is undone here. Once committed_ is
// set the new files stay.
ConfigurationSave::~ConfigurationSave() {
  if (begun_ && !committed_) Abandon();
}

std::string ConfigurationSave::ConfigurationName() const {
  return PathIn(settings_.NodeHomeDir, kConfigurationFileName);
}

// Adds the text of the pending DOS error, if there is one, so it must be called before anything
// clears that error. It always returns false, which lets callers return its result directly.
bool ConfigurationSave::Fail(std::string what, std::string_view file) {
  const int error = dos_.ErrorNumber();
  failure_ = what + " " + std::string(file);
  if (error != 0) failure_ += ": " + DosErrorText(error);
  return false;
}

bool ConfigurationSave::Stage(std::string_view temp, std::string_view bytes) {
  if (WriteWholeFile(dos_, temp, bytes)) return true;
  return Fail("unable to write", temp);
}

// Everything that can be refused without a job record comes first: the names, then reading
// Userdate. PlanFiles must precede Begin, as it hands the transaction its list of files. The user
// files are left to BuildUserFiles.
bool ConfigurationSave::Prepare(const SavePlan& plan) {
  plan_ = plan;
  failure_.clear();
  dos_.ClearError();
  if (!CheckNames()) return false;
  std::optional<std::string> userdate;
  if (!ConvertedUserdate(dos_, settings_, userdate)) return Fail("unable to read", PathIn(settings_.MainDir, "Userdate"));
  PlanFiles(userdate.has_value());
  // From here a kill leaves a record that the next start undoes.
  begun_ = true;
  // begun_ is already set, so a Begin that fails part way is also cleaned up by Abandon.
  if (!transaction_.Begin()) return Fail("unable to write the job record", transaction_.FailedFile());
  return WriteFiles(userdate);
}

bool ConfigurationSave::CheckNames() {
  const std::string& home = settings_.NodeHomeDir;
  // A node home the sysop has just set up is made first, so that the new
  // configuration can go into it.
  if (dos_.DirExists(home) == 0) MakeDirectoryLevels(dos_, home);
  dos_.ClearError();
  // The directory is tested again instead of relying on the result of making it. The error set
  // below gives Fail a reason to print.
  const std::string name = ConfigurationName();
  if (dos_.DirExists(home) == 0) {
    dos_.SetError(dos_error::kPathNotFound);
    return Fail("unable to create", name);
  }
  if (dos_.FileExists(name) == 0 && dos_.NameExists(name) != 0) {
    dos_.ClearError();
    failure_ = "unable to create " + name + ": something that is not a file has that name";
    return false;
  }
  // Which old file the new one replaces: the one this directory holds
  // (normally, the node's home is the current directory) is kept as
  // srconfig.bak by the transaction itself.
  const std::optional<std::string> target = dos_.HostFileName(name);
  const std::optional<std::string> current = dos_.HostFileName(kConfigurationFileName);
  // Host names are compared because the same file can be spelled as a full path or as the bare
  // name. If either name does not resolve, the files count as different.
  replacesCurrent_ = target && current && *target == *current;
  currentExists_ = dos_.FileExists(kConfigurationFileName) != 0;
  dos_.ClearError();
  // The backups of an old file go where a directory must not stand.
  for (const std::string_view kept : {kConfigurationCopyName, kConfigurationBackupName}) {
    // Without an old SRCONFIG no backup is made, so a directory of that name does no harm.
    if (currentExists_ && dos_.DirExists(kept) != 0) {
      dos_.ClearError();
      failure_ = "unable to keep the old configuration as " + std::string(kept) + " in " + StartDirOf(dos_) +
                 ": a directory has that name";
      return false;
    }
  }
  dos_.ClearError();
  return true;
}

// Builds the list of replacements, each with its temporary, its final name, an optional backup
// name and the file to take owner and mode from. The conditions must match those in WriteFiles and
// BuildUserFiles, since each file listed here needs its temporary before Commit.
void ConfigurationSave::PlanFiles(bool convertUserdate) {
  const std::string& home = settings_.NodeHomeDir;
  const std::string& mainDir = settings_.MainDir;
  // A file made for the first time takes the owner and mode of SRCONFIG,
  // and a first SRCONFIG those of the conference file beside it.
  const std::string like(kConfigurationFileName);
  files_.clear();
  files_.push_back({PathIn(home, kConfigurationTemp), ConfigurationName(),
                    replacesCurrent_ && currentExists_ ? std::string(kConfigurationBackupName) : "", {},
                    ConferenceFileName(home)});
  if (currentExists_) {
    files_.push_back({std::string(kConfigurationCopyTemp), std::string(kConfigurationCopyName), {}, {}, like});
  }
  if (plan_.writeConferenceFile) files_.push_back({PathIn(home, kConferenceTemp), ConferenceFileName(home), {}, {}, like});
  // With no conferences there is no security file to write; Commit deletes the old one instead.
  if (!plan_.conferences.empty()) {
    files_.push_back({PathIn(home, kConfSecTemp), ConferenceSecurityFileName(home), {}, {}, like});
  }
  if (convertUserdate) files_.push_back({PathIn(mainDir, "Userdate.xxx"), PathIn(mainDir, "Userdate"), {}, {}, like});
  const auto now = static_cast<std::int32_t>(plan_.conferences.size());
  // Compares the conference count at loading with the count now, for example 3 loaded and 5 to be
  // saved. The answer is kept in userFiles_, so that BuildUserFiles acts on the same decision.
  userFiles_ = plan_.updateUserFiles && UserFileUpdateNeeded(dos_, mainDir, plan_.loadedConfCount, now);
  if (userFiles_) {
    for (FileReplacement& r : UserFileReplacements(dos_, mainDir, plan_.loadedConfCount, now)) {
      files_.push_back(std::move(r));
    }
  }
  dos_.ClearError();
  for (const FileReplacement& r : files_) transaction_.Add(r);
}

// Writes the temporaries only; the live files are untouched. Text supplied in the plan is used as
// it is, which lets a caller keep old lines, and text_ holds what was written.
bool ConfigurationSave::WriteFiles(const std::optional<std::string>& userdate) {
  const std::string& home = settings_.NodeHomeDir;
  text_ = plan_.settingsText ? *plan_.settingsText : WriteSettingsText(settings_);
  if (!Stage(PathIn(home, kConfigurationTemp), text_)) return false;
  if (currentExists_) {
    // The copy keeps the old file's date and time.
    std::string buffer(4096, ' ');
    dos_.CopyFile(kConfigurationFileName, kConfigurationCopyTemp, buffer);
    if (dos_.DosError()) return Fail("unable to copy the old configuration to", kConfigurationCopyTemp);
  }
  if (plan_.writeConferenceFile && !Stage(PathIn(home, kConferenceTemp), ConferenceFileBytes(plan_.conferences))) {
    return false;
  }
  if (!plan_.conferences.empty() && !Stage(PathIn(home, kConfSecTemp), ConfSecFileBytes(plan_.conferences))) {
    return false;
  }
  return !userdate || Stage(PathIn(settings_.MainDir, "Userdate.xxx"), *userdate);
}

// Must follow a successful Prepare and precede Commit, because the transaction already lists these
// temporaries. Does nothing, successfully, when the plan needs no new user files.
bool ConfigurationSave::BuildUserFiles() {
  if (!userFiles_) return true;
  const std::int32_t now = static_cast<std::int32_t>(plan_.conferences.size());
  if (BuildUserFileTemporaries(dos_, settings_.MainDir, plan_.loadedConfCount, now)) return true;
  return Fail("unable to build the new user files in", settings_.MainDir);
}

// False does not always mean that nothing was saved: committed_ tells whether the new files stand.
// The clean-up after the transaction can fail too, and its message then begins with "saved, but".
bool ConfigurationSave::Commit() {
  if (!transaction_.Commit()) {
    // Past the commit record the files are the new ones, or become so at
    // the next start.
    const TransactionStage stage = transaction_.FailedStage();
    // In these two stages the save counts as done, which keeps the destructor from calling Abandon
    // on files already put in place. A failure in another stage leaves it free to undo.
    committed_ = stage == TransactionStage::kFinish || stage == TransactionStage::kUndo;
    failure_ = transaction_.FailureText();
    if (!failure_.empty()) failure_[0] = static_cast<char>(failure_[0] - 'A' + 'a');
    if (stage == TransactionStage::kUndo) failure_ += " (the next start of lmcfg or lmrasm finishes the save)";
    return false;
  }
  committed_ = true;
  const std::string& home = settings_.NodeHomeDir;
  // A stale lmconf.sec in the current directory, not the one just written.
  const std::optional<std::string> stale = dos_.HostFileName("lmconf.sec");
  const std::optional<std::string> written = dos_.HostFileName(ConferenceSecurityFileName(home));
  if (stale && written && *stale != *written && dos_.FileExists("lmconf.sec") != 0) dos_.KillFile("lmconf.sec");
  // No new security file was staged in this case, so one left from before would still describe
  // conferences that are gone.
  if (plan_.conferences.empty() && dos_.FileExists(ConferenceSecurityFileName(home)) != 0) {
    dos_.KillFile(ConferenceSecurityFileName(home));
  }
  dos_.ClearError();
  if (!replacesCurrent_ && currentExists_) {
    // Written into another node home: the old file of this directory is
    // moved aside as srconfig.bak, as it always was.
    if (dos_.FileExists(kConfigurationBackupName) != 0) dos_.KillFile(kConfigurationBackupName);
    // DOS does not rename onto an existing name, which is why an older backup is deleted first.
    dos_.RenameFile(kConfigurationFileName, kConfigurationBackupName);
    if (dos_.DosError()) {
      return Fail("saved, but unable to move the old configuration of " + StartDirOf(dos_) + " aside as",
                  kConfigurationBackupName);
    }
  }
  return true;
}

// Can be called repeatedly: begun_ is reset, so a later call or the destructor does nothing. The
// DOS error from before the undoing is put back, so the caller can still report what went wrong.
void ConfigurationSave::Abandon() {
  if (!begun_ || committed_) return;
  const int error = dos_.ErrorNumber();
  transaction_.Abandon();
  begun_ = false;
  dos_.SetError(error);
}

}  // namespace lumora
