#pragma once
// lmcfg's command table: the menu without a command word, and export and
// import for scripts. main() runs it; the tests read its help.
#include "common/command_table.h"

namespace lumora {

CommandTable LmcfgCommands();

}  // namespace lumora
