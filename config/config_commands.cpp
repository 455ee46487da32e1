#include "config/config_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "common/conference_table.h"
#include "common/job_lock.h"
#include "common/services.h"
#include "common/settings.h"
#include "config/conference_chooser.h"
#include "config/config_text.h"
#include "config/configuration_file.h"
#include "config/directory_path.h"
#include "config/save_steps.h"
#include "platform/raw_io.h"

namespace lumora {
namespace {

// The most a configuration text can sensibly be: every setting and 1024
// conferences written out take well under one megabyte.
constexpr std::int64_t kMostImportBytes = std::int64_t{4} << 20;

// The text to import, read only from a regular file of a sensible size:
// not a directory, a device, a pipe or a file that holds something other
// than its size says (as the files under /proc do).
// Standard input ("-"), which the sysop names on purpose, may be a pipe:
// it is read to its end, as long as it stays within the same size.
bool ReadStandardInput(std::string& text, std::string* why) {
  text.assign(static_cast<std::size_t>(kMostImportBytes) + 1, '\0');
  const Transfer read = ReadFully(STDIN_FILENO, text.data(), text.size());
  text.resize(read.done);
  if (read.error != 0) {
    *why = std::string("cannot read standard input: ") + std::strerror(read.error);
    return false;
  }
  if (text.size() > static_cast<std::size_t>(kMostImportBytes)) {
    *why = "standard input holds more than a configuration text can (at most 4 MB)";
    return false;
  }
  return true;
}

// "-", and /dev/stdin named for it, are standard input: read as such (a
// pipe too) and named so in the messages.
bool IsStandardInput(const std::string& hostFile) { return hostFile == "-" || hostFile == "/dev/stdin"; }

bool ReadImportFile(const std::string& hostFile, std::string& text, std::string* why) {
  if (IsStandardInput(hostFile)) return ReadStandardInput(text, why);
  const int fd = ::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *why = "cannot read " + hostFile + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    *why = "cannot read " + hostFile + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *why = hostFile + " is not a regular file (" +
           (S_ISDIR(st.st_mode) ? std::string("a directory") : std::string("a device, pipe or socket")) + ")";
    ok = false;
  } else if (st.st_size > kMostImportBytes) {
    *why = hostFile + " holds " + std::to_string(st.st_size) +
           " bytes, more than a configuration text can (at most 4 MB)";
    ok = false;
  }
  if (ok) {
    // One byte more than the size gives, to see that the file ends there.
    text.assign(static_cast<std::size_t>(st.st_size) + 1, '\0');
    const Transfer read = ReadFully(fd, text.data(), text.size());
    const std::size_t done = read.done;
    if (read.error != 0) {
      *why = "cannot read " + hostFile + ": " + std::strerror(read.error);
      ok = false;
    } else if (done != static_cast<std::size_t>(st.st_size)) {
      *why = hostFile + " does not hold the " + std::to_string(st.st_size) +
             " bytes its size gives (a file of the system, such as under /proc?)";
      ok = false;
    }
    text.resize(done);
  }
  ::close(fd);
  return ok;
}

void PrintErrors(std::ostream& err, const std::string& hostFile, const std::vector<ConfigurationError>& errors) {
  for (const ConfigurationError& e : errors) {
    err << hostFile;
    if (e.line > 0) err << ":" << e.line;
    err << ": " << (e.key.empty() ? std::string() : e.key + ": ") << e.message << "\n";
  }
  err << "lmcfg import: " << errors.size() << (errors.size() == 1 ? " error" : " errors")
      << "; nothing was written\n";
}

// The message base and index of every conference that is added or whose
// message base changed, made as the conference screen makes them. The
// names of the files made, so that a save that fails can take them away.
std::vector<std::string> MakeMessageBases(Dos& dos, const std::vector<ConferenceRecord>& before,
                                          const std::vector<ConferenceRecord>& after) {
  std::vector<std::string> made;
  for (std::size_t k = 0; k < after.size(); ++k) {
    const ConferenceRecord& record = after[k];
    if (k < before.size() && record.MsgBase == before[k].MsgBase && record.MsgBlocks == before[k].MsgBlocks) {
      continue;
    }
    const std::string base = record.MsgBase;
    const std::string index = base + ".NDX";
    const bool baseExisted = dos.FileExists(base) != 0;
    const bool indexExisted = dos.FileExists(index) != 0;
    MakeDirectoryLevels(dos, DirectoryPart(base));
    MakeMessageBaseFiles(dos, record);
    if (!baseExisted && dos.FileExists(base) != 0) made.push_back(base);
    if (!indexExisted && dos.FileExists(index) != 0) made.push_back(index);
    dos.ClearError();
  }
  return made;
}

}  // namespace

int RunExportCommand(Dos& dos, const std::string& hostFile, std::ostream& out, std::ostream& err) {
  Settings settings;
  std::string why;
  switch (ReadConfigurationFile(dos, settings, &why)) {
    case ConfigurationRead::kMissing:
      err << "lmcfg export: there is no SRCONFIG in " << StartDirOf(dos)
          << "; run it in the node's home directory\n";
      return 1;
    case ConfigurationRead::kFailed:
      err << "lmcfg export: " << why << "\n";
      return 1;
    case ConfigurationRead::kRead:
      break;
  }
  Settings withDefaults = settings;
  ApplyDefaults(withDefaults, StartDirOf(dos));
  std::vector<ConferenceRecord> conferences;
  if (!ReadConferences(dos, withDefaults.NodeHomeDir, conferences, &why)) {
    err << "lmcfg export: " << why << "\n";
    return 1;
  }
  const std::string text = ConfigurationText(settings, conferences);
  if (hostFile.empty()) {
    out << text << std::flush;
    return out ? 0 : 1;
  }
  std::ofstream file(hostFile, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) {
    err << "lmcfg export: cannot write " << hostFile << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  return 0;
}

namespace {

// The import replaces the files as a job does: under the lock of the
// board's files in the node's main directory, waited for as lmrasm waits,
// after a job a crash interrupted is finished or undone.
bool LockTheBoard(Dos& dos, std::string_view startDir, UserFilesLock& lock, std::ostream& out, std::string* why) {
  Settings located;
  if (ReadConfigurationFile(dos, located, why) == ConfigurationRead::kFailed) return false;
  ApplyDefaults(located, startDir);
  if (!lock.Acquire(dos, located.MainDir, "lmcfg")) {
    *why = lock.Message();
    return false;
  }
  const RecoveryReport recovery = RecoverInterruptedJob(dos, located.MainDir);
  dos.ClearError();
  if (recovery.outcome == RecoveryOutcome::kFailed) {
    *why = recovery.message;
    return false;
  }
  if (!recovery.message.empty()) out << recovery.message << "\n";
  return true;
}

// The node as its files hold it, read under the lock: what the save
// replaces is what was checked.
struct NodeFiles {
  Settings settings;  // as SRCONFIG holds it
  std::string bytes;  // SRCONFIG's bytes
  std::vector<ConferenceRecord> conferences;
};

bool ReadNode(Dos& dos, std::string_view startDir, NodeFiles& node, std::string* why) {
  if (ReadConfigurationFile(dos, node.settings, why, &node.bytes) == ConfigurationRead::kFailed) return false;
  Settings current = node.settings;
  ApplyDefaults(current, startDir);
  return ReadConferences(dos, current.NodeHomeDir, node.conferences, why);
}

}  // namespace

int RunImportCommand(Dos& dos, const std::string& hostFile, std::ostream& out, std::ostream& err,
                     const ImportOptions& options) {
  const bool dryRun = options.dryRun;
  // The name the messages give the text.
  const std::string shown = IsStandardInput(hostFile) ? "(standard input)" : hostFile;
  std::string text, why;
  const std::string startDir = StartDirOf(dos);
  UserFilesLock lock;
  NodeFiles node;
  // A dry run writes nothing and needs no lock.
  if (!ReadImportFile(hostFile, text, &why) || (!dryRun && !LockTheBoard(dos, startDir, lock, out, &why)) ||
      !ReadNode(dos, startDir, node, &why)) {
    err << "lmcfg import: " << why << (why.ends_with(".") ? " Nothing was written." : "; nothing was written")
        << "\n";
    return 1;
  }

  // The screens' rules, on a context nobody sees and that reads no key.
  ScreenColours colours = ScreenColours::For(false);
  FieldEditState editState;
  EditContext ctx{dos, colours, editState, EditorHooks{}, nullptr};
  Settings settings = node.settings;
  std::vector<ConferenceRecord> conferences = node.conferences;
  std::vector<ConfigurationError> errors, notices;
  if (!ReadConfigurationText(text, ctx, startDir, settings, conferences, &errors, &notices)) {
    PrintErrors(err, shown, errors);
    return 1;
  }
  for (const ConfigurationError& notice : notices) {
    out << shown << ":" << notice.line << ": " << notice.key << ": " << notice.message << "\n";
  }
  const std::vector<ConferenceRecord>& before = node.conferences;
  int changed = 0;
  for (std::size_t k = 0; k < before.size(); ++k) changed += conferences[k] == before[k] ? 0 : 1;
  const int added = static_cast<int>(conferences.size() - before.size());

  SavePlan plan;
  plan.conferences = conferences;
  plan.loadedConfCount = static_cast<std::int32_t>(before.size());
  plan.writeConferenceFile = changed + added > 0;
  // Unchanged lines stay as the file spells them; the paths the save makes
  // and verifies are those LMCFG's loading gives.
  plan.settingsText = SettingsTextKeepingLines(settings, node.settings, node.bytes);
  if (dryRun) {
    out << "Dry run of the import of " << shown << ": no error; SRCONFIG would "
        << (*plan.settingsText == node.bytes ? "stay as it is" : "change") << ", " << changed
        << " conferences changed, " << added << " added; nothing was written.\n";
    return 0;
  }
  if (options.beforeSave && !options.beforeSave(dos)) return 1;
  ApplyDefaults(settings, startDir);
  const std::vector<std::string> made = MakeMessageBases(dos, before, conferences);
  ConferenceTable unused;
  SaveContext save{dos, colours, settings, unused};
  save.plan = &plan;
  save.quiet = true;
  save.userFilesLocked = true;
  save.job = "configuration import";
  const bool ok = RunSaveSteps(save, "Y");
  for (const std::string& note : save.notes) err << "lmcfg import: note: " << note << "\n";
  if (!save.saved) {
    for (const std::string& name : made) dos.KillFile(name);
    dos.ClearError();
    err << "lmcfg import: " << save.failure << "; nothing was written\n";
    return 1;
  }
  if (!ok) {
    if (!save.failure.empty()) err << "lmcfg import: " << save.failure << "\n";
    for (const std::string& name : save.failed) err << "lmcfg import: unable to write " << name << "\n";
    err << "lmcfg import: the configuration is saved, but the save is incomplete\n";
    return 1;
  }
  out << "Imported " << shown << ": SRCONFIG written to " << settings.NodeHomeDir;
  if (changed + added > 0) out << ", " << changed << " conferences changed, " << added << " added";
  out << "; paths verified or created.\n";
  return 0;
}

}  // namespace lumora
