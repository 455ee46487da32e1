// One of the board's file-replacing jobs run without a terminal, for the
// kill campaign (tools/kill_campaign.sh): the real code of the programs on
// the headless console with the keys a sysop would type.
//
//   crash_job DIR pack|purge|index|update|recover
//
// DIR is the host directory of drive C: of a board made by mkboard (home
// and main directory C:\BBS). "update" is lmcfg's user-file update from 38
// to 45 conferences; "recover" is what both programs do at start with a job
// a crash interrupted, and prints what it did.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "common/file_transaction.h"
#include "common/services.h"
#include "common/user_file_update.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: crash_job DIR pack|purge|index|update|recover\n";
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
  if (job == "recover") {
    const lumora::RecoveryReport report = lumora::RecoverInterruptedJob(dos, "C:\\BBS");
    std::cout << (report.message.empty() ? "nothing to recover" : report.message) << "\n";
    return report.outcome == lumora::RecoveryOutcome::kFailed ? 1 : 0;
  }
  std::cerr << "crash_job: unknown job " << job << "\n";
  return 2;
}
