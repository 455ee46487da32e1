#pragma once
// The entries of "lmrasm user ..." and "lmrasm users ..." in lmrasm's
// command table: their options, help and how each runs.
#include <string>

#include "common/command_table.h"

namespace lumora {

// How a command's home directory is found (lmrasm's HomeDirArgument, for
// the words of "--home HOMEDIR").
using HomeDirOf = bool (*)(const CommandContext& context, std::string& dosPath, std::string* why);

void AddUserCommands(CommandTable& table, HomeDirOf homeDirOf);

}  // namespace lumora
