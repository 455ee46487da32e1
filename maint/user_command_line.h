#pragma once
// The command line of "lmrasm user ..." and "lmrasm users ...": their
// subcommands and options on lmrasm's CLI11 application, and the run of
// the one chosen.
#include <CLI/CLI.hpp>

#include "maint/user_commands.h"

namespace lumora {

class UserCommandLine {
 public:
  explicit UserCommandLine(CLI::App& cli);
  UserCommandLine(const UserCommandLine&) = delete;
  UserCommandLine& operator=(const UserCommandLine&) = delete;
  UserCommandLine(UserCommandLine&&) = default;

  // True when the command line named one of them.
  bool Chosen() const;
  int Run(Dos& dos, ScriptStreams& streams) const;

 private:
  struct Verb {
    CLI::App* command = nullptr;
    int (*run)(Dos&, const UserCommandArgs&, ScriptStreams&) = nullptr;
  };
  std::unique_ptr<UserCommandArgs> args_ = std::make_unique<UserCommandArgs>();
  CLI::App* user_ = nullptr;
  CLI::App* users_ = nullptr;
  std::vector<Verb> verbs_;
};

inline UserCommandLine AddUserCommands(CLI::App& cli) { return UserCommandLine(cli); }

}  // namespace lumora
