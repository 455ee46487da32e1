#include "config/config_commands.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "common/board.h"
#include "common/conference_table.h"
#include "common/dos_file.h"
#include "common/services.h"
#include "common/settings.h"
#include "config/conference_chooser.h"
#include "config/config_text.h"
#include "config/directory_path.h"
#include "config/screen_conference.h"
#include "platform/headless_console.h"

namespace lumora {
namespace {

std::string StartDirOf(Dos& dos) {
  return std::string(1, static_cast<char>(dos.CurrentDrive())) + ":" + dos.CurrentDir("");
}

// SRCONFIG of the current directory as the file holds it; false when there
// is none.
bool ReadRawSettings(Dos& dos, Settings& settings) {
  DosFile file;
  if (!file.Open(dos, "srconfig", OpenMode::kRead)) {
    dos.ClearError();
    return false;
  }
  std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, file.Size())), '\0');
  bytes.resize(file.ReadAt(0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size())));
  ReadSettingsText(bytes, settings);
  return true;
}

// The conferences of a conference data file, read without changing it.
bool ReadConferences(Dos& dos, const std::string& name, std::vector<ConferenceRecord>& out, std::string* why) {
  const ConferenceFileContents file = ReadConferenceFile(dos, name);
  // No file, or one without a conference: no conferences yet.
  if (!file.found || file.size <= static_cast<std::int64_t>(kConferenceHeaderLength)) return true;
  if (DecodeRecordLength(file.header) != static_cast<int>(kConferenceRecordLength)) {
    *why = "the conference file " + name + " has a header that does not give 500-byte records";
    return false;
  }
  for (std::size_t k = 0; k < file.records.size(); ++k) out.push_back(file.Conference(k));
  return true;
}

}  // namespace

int RunExportCommand(Dos& dos, const std::string& hostFile, std::ostream& out, std::ostream& err) {
  Settings settings;
  if (!ReadRawSettings(dos, settings)) {
    err << "lmcfg export: there is no SRCONFIG in " << StartDirOf(dos)
        << "; run it in the node's home directory\n";
    return 1;
  }
  Settings withDefaults = settings;
  ApplyDefaults(withDefaults, StartDirOf(dos));
  std::vector<ConferenceRecord> conferences;
  std::string why;
  if (!ReadConferences(dos, ConferenceFileName(withDefaults.NodeHomeDir), conferences, &why)) {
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
    err << "lmcfg export: cannot write " << hostFile << "\n";
    return 1;
  }
  return 0;
}

int RunImportCommand(Dos& dos, const LmcfgOptions& options, const std::string& hostFile, std::ostream& out,
                     std::ostream& err, bool dryRun) {
  std::ifstream file(hostFile, std::ios::binary);
  if (!file) {
    err << "lmcfg import: cannot read " << hostFile << "\n";
    return 1;
  }
  std::ostringstream buffer;
  buffer << file.rdbuf();
  const std::string text = buffer.str();

  // The program itself, started as on the screen, on a console nobody sees.
  LmcfgApp app(dos, options);
  if (!app.StartUp()) {
    err << (app.FatalMessage().empty() ? std::string("lmcfg import: the configuration cannot be loaded")
                                       : app.FatalMessage())
        << "\n";
    return 1;
  }
  LmcfgState& state = app.State();
  Settings settings;
  ReadRawSettings(dos, settings);
  std::vector<ConferenceRecord> conferences;
  for (std::int32_t k = 0; k < state.conferences.ConfCount(); ++k) {
    ConferenceRecord record;
    state.conferences.Read(k, record);
    conferences.push_back(record);
  }
  const std::vector<ConferenceRecord> before = conferences;

  std::vector<ConfigurationError> errors;
  if (!ReadConfigurationText(text, app.Context(), StartDirOf(dos), settings, conferences, &errors)) {
    for (const ConfigurationError& e : errors) {
      err << hostFile;
      if (e.line > 0) err << ":" << e.line;
      err << ": " << (e.key.empty() ? std::string() : e.key + ": ") << e.message << "\n";
    }
    err << "lmcfg import: " << errors.size() << (errors.size() == 1 ? " error" : " errors")
        << "; nothing was written\n";
    return 1;
  }

  if (dryRun) {
    Settings current;
    ReadRawSettings(dos, current);
    std::size_t changedConferences = 0;
    for (std::size_t k = 0; k < before.size() && k < conferences.size(); ++k) {
      changedConferences += conferences[k] == before[k] ? 0 : 1;
    }
    out << "Dry run of the import of " << hostFile << ": no error; SRCONFIG would "
        << (WriteSettingsText(current) == WriteSettingsText(settings) ? "stay as it is" : "change") << ", "
        << changedConferences << " conferences changed, " << conferences.size() - before.size()
        << " added; nothing was written.\n";
    return 0;
  }

  // The conferences as the chooser writes them: changed ones in place,
  // added ones appended with their message base and index.
  int changed = 0, added = 0;
  for (std::size_t k = 0; k < conferences.size(); ++k) {
    const ConferenceRecord& record = conferences[k];
    if (k < before.size()) {
      if (record == before[k]) continue;
      if (!state.conferences.Write(static_cast<std::int32_t>(k), record)) {
        err << "lmcfg import: cannot write conference " << k << " to " << state.conferences.FileName() << "\n";
        return 1;
      }
      ++changed;
    } else {
      if (!state.conferences.Append(record)) {
        err << "lmcfg import: cannot add conference " << k << " to " << state.conferences.FileName() << "\n";
        return 1;
      }
      ++added;
    }
    if (k >= before.size() || record.MsgBase != before[k].MsgBase || record.MsgBlocks != before[k].MsgBlocks) {
      MakeDirectoryPath(dos, state.colours, DirectoryPart(record.MsgBase));
      MakeMessageBaseFiles(dos, record);
    }
  }

  // The editor definitions are LMRASM.CFG's, not SRCONFIG's.
  settings.TextEditorCommand = state.settings.TextEditorCommand;
  settings.GraphicsEditorCommand = state.settings.GraphicsEditorCommand;
  state.settings = settings;
  // The farewell's key, and one for any box the verification shows.
  auto* headless = dynamic_cast<HeadlessConsole*>(&dos.GetConsole());
  if (headless) {
    for (int i = 0; i < 50; ++i) headless->Key(13);
  }
  const int code = app.SaveConfiguration("Y");
  if (code != 0) {
    err << "lmcfg import: the configuration was not saved completely (see above)\n";
    return code;
  }
  out << "Imported " << hostFile << ": SRCONFIG written to " << state.settings.NodeHomeDir << "\\srconfig";
  if (changed + added > 0) out << ", " << changed << " conferences changed, " << added << " added";
  out << "; paths verified or created.\n";
  return 0;
}

}  // namespace lumora
