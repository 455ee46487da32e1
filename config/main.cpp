// lmcfg: the Lumora configuration and setup utility on a POSIX terminal.
// Run it in the node's home directory (the directory holding SRCONFIG).
// Its commands, their options and its help are the table of lmcfg_commands.
#include "common/command_table.h"
#include "config/lmcfg_commands.h"

int main(int argc, char** argv) { return lumora::RunProgram(lumora::LmcfgCommands(), argc, argv); }
