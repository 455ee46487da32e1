// lmrasm: the Lumora sysop maintenance utility on a POSIX terminal. Its
// commands, their options and its help are the table of lmrasm_commands.
#include "common/command_table.h"
#include "maint/lmrasm_commands.h"

int main(int argc, char** argv) { return lumora::RunProgram(lumora::LmrasmCommands(), argc, argv); }
