#pragma once
// lmcfg's commands for scripts: "lmcfg export [FILE]" writes the node's
// configuration (SRCONFIG in the current directory, LMCONF.@@@ in the node's
// home) as TOML to FILE or standard output; "lmcfg import FILE" checks a
// TOML text with the screens' rules and saves it as the screens' save does
// (config/save_steps.h), without the interactive program and reading no
// key. Both run in the node's home directory, as LMCFG does.
#include <functional>
#include <iosfwd>
#include <string>

namespace lumora {

class Dos;

// hostFile empty: standard output. Returns the exit code.
int RunExportCommand(Dos& dos, const std::string& hostFile, std::ostream& out, std::ostream& err);
struct ImportOptions {
  // The text is checked and what would change is said; nothing is written.
  bool dryRun = false;
  // Run under the lock once the text is found good, before anything is
  // written (a backup set of the board's files); false stops the import,
  // the reason said by the hook.
  std::function<bool(Dos& dos)> beforeSave = {};
};

// Returns the exit code. The import reads only a regular file of a few
// megabytes at most ("-": standard input, as much), waits for the lock of
// the board's files as lmrasm does, and replaces every file in one
// transaction.
int RunImportCommand(Dos& dos, const std::string& hostFile, std::ostream& out, std::ostream& err,
                     const ImportOptions& options = {});

}  // namespace lumora
