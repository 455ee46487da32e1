#pragma once
// lmcfg's commands for scripts: "lmcfg export [FILE]" writes the node's
// configuration (SRCONFIG in the current directory, LMCONF.@@@ in the node's
// home) as TOML to FILE or standard output; "lmcfg import FILE" checks a
// TOML text with the screens' rules and saves it through the save of the
// screens. Both run in the node's home directory, as LMCFG does.
#include <iosfwd>
#include <string>

#include "config/lmcfg_app.h"

namespace lumora {

class Dos;

// hostFile empty: standard output. Returns the exit code.
int RunExportCommand(Dos& dos, const std::string& hostFile, std::ostream& out, std::ostream& err);
// options: where the help files are (the save does not need them, but the
// start-up of LMCFG opens them). With dryRun the text is checked and what
// would change is said, and nothing is written. Returns the exit code.
int RunImportCommand(Dos& dos, const LmcfgOptions& options, const std::string& hostFile, std::ostream& out,
                     std::ostream& err, bool dryRun = false);

}  // namespace lumora
