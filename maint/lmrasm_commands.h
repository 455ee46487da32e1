#pragma once
// lmrasm's command table: the menu without a command word, and the
// commands for scripts and cron. main() runs it; the tests read its help.
#include <string>

#include "common/command_table.h"

namespace lumora {

CommandTable LmrasmCommands();

// The home directory a command was given (HOMEDIR, else home_dir of
// lumora.toml, else empty for the current directory) as a DOS path: a
// host path is turned into the DOS path of the drive that holds it. False,
// with the reason in *why, for a host path on no drive.
bool HomeDirArgument(const CommandContext& context, std::string& dosPath, std::string* why);

}  // namespace lumora
