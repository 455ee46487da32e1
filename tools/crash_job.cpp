// One of the board's file-replacing jobs run without a terminal, for the
// kill campaign (tools/kill_campaign.sh): the real code of the programs on
// the headless console with the keys a sysop would type.
//
//   crash_job DIR pack|purge|index|update|import|save|recover
//
// DIR is the host directory of drive C: of a board made by mkboard (home
// and main directory C:\BBS). "update" is lmcfg's user-file update from 38
// to 45 conferences; "import" is "lmcfg import" of the board's own export
// with 7 conferences added, "save" lmcfg's screen save after the chooser
// added 7 conferences; "recover" is what both programs do at start with a
// job a crash interrupted, and prints what it did.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_transaction.h"
#include "common/services.h"
#include "common/user_file_update.h"
#include "config/config_commands.h"
#include "config/lmcfg_app.h"
#include "maint/lmrasm_app.h"
#include "maint/pack_screen.h"
#include "maint/purge_screen.h"
#include "platform/drives.h"
#include "platform/headless_console.h"

namespace {

int RunLmrasm(lumora::Dos& dos, lumora::HeadlessConsole& console, std::string_view keys) {
  for (const char key : keys) console.Key(static_cast<unsigned char>(key));
  lumora::LmrasmOptions options;
  options.commandTail = "C:\\BBS";
  options.replaceProgram = [](const std::vector<std::string>&) { return 2; };
  options.functions.packUsers = [](lumora::LmrasmApp& app) { lumora::PackUserFile(app); };
  options.functions.purgeUsers = [](lumora::LmrasmApp& app) { lumora::PurgeUsers(app); };
  lumora::LmrasmApp app(dos, std::move(options));
  try {
    return app.Run();
  } catch (const lumora::HeadlessKeysExhausted&) {
    std::cerr << "crash_job: the job waited for more keys\n" << console.Dump();
    return 3;
  }
}

constexpr int kAddedConferences = 7;

lumora::ConferenceRecord AddedConference(int k) {
  lumora::ConferenceRecord record;
  record.ConfName = "ADDED " + std::to_string(k);
  record.MsgBase = "C:\\BBS\\MSGS\\ADD" + std::to_string(k) + "\\ADD" + std::to_string(k);
  record.MsgBlocks = 1;
  record.ReadLevel = 10;
  return record;
}

// The board's own configuration as text, with the conferences added.
int RunImport(lumora::Dos& dos, const std::string& dir) {
  dos.ChangeDir("C:\\BBS");
  const std::string file = dir + "/import.toml";
  std::ostringstream out, err;
  if (lumora::RunExportCommand(dos, file, out, err) != 0) {
    std::cerr << err.str();
    return 1;
  }
  {
    std::ofstream text(file, std::ios::app);
    for (int k = 0; k < kAddedConferences; ++k) {
      const lumora::ConferenceRecord c = AddedConference(k);
      text << "\n[[conference]]\nname = '" << c.ConfName << "'\nmessage_base = '" << c.MsgBase
           << "'\nmessage_blocks = 1\nread_level = 10\n";
    }
  }
  const int code = lumora::RunImportCommand(dos, file, out, err);
  if (code != 0) std::cerr << err.str();
  return code;
}

// The screen save: the chooser adds the conferences, then Esc, Enter at
// "Quit?", Y at the save question and a key at the farewell.
int RunSave(lumora::Dos& dos, lumora::HeadlessConsole& console) {
  dos.ChangeDir("C:\\BBS");
  lumora::LmcfgApp app(dos);
  app.SetConferenceChooser([&app] {
    for (int k = 0; k < kAddedConferences; ++k) (void)app.State().conferences.Append(AddedConference(k));
  });
  console.Keys({'a', 27, 13, 'Y', 13});
  try {
    return app.Run();
  } catch (const lumora::HeadlessKeysExhausted&) {
    std::cerr << "crash_job: the save waited for more keys\n" << console.Dump();
    return 3;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: crash_job DIR pack|purge|index|update|import|save|recover\n";
    return 2;
  }
  const std::string job = argv[2];
  lumora::HeadlessConsole console;
  lumora::Drives drives;
  drives.Map('C', argv[1]);
  lumora::Dos dos(console, drives);
  if (job == "pack") return RunLmrasm(dos, console, "3y\r8");
  if (job == "purge") return RunLmrasm(dos, console, "4010193\r100\ry\r8");
  if (job == "index") return RunLmrasm(dos, console, "2\r8");
  if (job == "update") return lumora::UpdateUserFiles(dos, "C:\\BBS", 38, 45) ? 0 : 1;
  if (job == "import") return RunImport(dos, argv[1]);
  if (job == "save") return RunSave(dos, console);
  if (job == "recover") {
    const lumora::RecoveryReport report = lumora::RecoverInterruptedJob(dos, "C:\\BBS");
    std::cout << (report.message.empty() ? "nothing to recover" : report.message) << "\n";
    return report.outcome == lumora::RecoveryOutcome::kFailed ? 1 : 0;
  }
  std::cerr << "crash_job: unknown job " << job << "\n";
  return 2;
}
