#pragma once
// The commands of a program as one table. Each entry names a command, says
// in one line what it does, lists its options and runs it; the command line
// is parsed from the table (with CLI11) and the help texts are written from
// it, so an option is declared in one place only.
//
// What every program gets from its table:
//   - "-h" or "--help" after the program prints the program's help, after a
//     command that command's help; "-V" or "--version" prints the version.
//     Both end with exit code 0 before anything is read.
//   - A first word that names no command ends with exit code 2 and
//     "unknown command"; so do an unknown option, a missing required option
//     and a word too many (named in the message).
//   - A command whose name has a blank ("user show") is a verb under a
//     command word ("user"): "PROG user show ...".
//
// A typical entry:
//   {"purge", "remove users by last call and level",
//    "Removes the users who last called before the date ...\n",
//    {Value("--before", "YYYY-MM-DD", "oldest last call to keep", true), Positional("HOMEDIR", "home directory")},
//    [](CommandContext& c) { return RunPurge(c); }}
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Drives;
struct LumoraConfig;

struct CommandOption {
  enum class Kind {
    kFlag,        // "--repair": given or not
    kValue,       // "--before MMDDYY"
    kPositional,  // "HOMEDIR": a word in its place
  };
  Kind kind = Kind::kFlag;
  std::string name;         // "--repair", "--before", "HOMEDIR"; a short form first: "-n,--dry-run"
  std::string placeholder;  // the value's name in the help: "MMDDYY"
  std::string help;         // one line
  bool required = false;
  bool repeated = false;  // a value option or positional that may be given more than once
  // Shown in the usage lines of the program's help; an option every
  // command of a kind has (--log) is shown in the command's help only.
  bool inSynopsis = true;
};

CommandOption Flag(std::string name, std::string help);
CommandOption Value(std::string name, std::string placeholder, std::string help, bool required = false);
CommandOption Positional(std::string name, std::string help, bool required = false);

// What the command line gave, by option name as declared (the long form:
// "--before", "HOMEDIR").
class CommandArgs {
 public:
  bool Has(std::string_view name) const;
  // The value (the last one of a repeated option); empty when not given.
  std::string Value(std::string_view name) const;
  std::vector<std::string> Values(std::string_view name) const;
  void Add(std::string_view name, std::string value);

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

// What a command runs with.
struct CommandContext {
  const CommandArgs& args;
  Drives& drives;
  const LumoraConfig& config;
  std::ostream& out;
  std::ostream& err;
  std::string_view program;  // "lmrasm", for messages
};

struct CommandEntry {
  std::string name;     // empty: the program run without a command word
  std::string summary;  // one line in the program's help
  std::string details;  // the command's own help: lines ending in "\n"
  std::vector<CommandOption> options;
  std::function<int(CommandContext&)> run;
  // The command may start with the working directory outside every drive
  // (it is given its board by path, as from cron).
  bool startsAnywhere = false;
};

struct CommandTable {
  std::string program;  // "lmrasm"
  std::string title;    // "Lumora Sysop Maintenance Utility"
  std::string version;  // "4.11"
  std::string about;    // the program's help after the usage lines
  std::string epilogue;  // after the list of commands: exit codes, environment
  std::vector<CommandEntry> commands;
};

// A program's table without its commands, at this build's version: the
// epilogue is `exitCodes`, where lumora.toml is looked for and what of it
// the program uses (`configUse`), then the environment.
CommandTable NewCommandTable(std::string program, std::string title, std::string about,
                             const std::string& exitCodes, const std::string& configUse);

// "lmrasm purge --before MMDDYY --below LEVEL [HOMEDIR] [--dry-run]": the
// required options, the words, the optional options (`full`: also those
// not in the synopsis).
std::string UsageLine(const CommandTable& table, const CommandEntry& command, bool full = false);
std::string ProgramHelp(const CommandTable& table);
std::string CommandHelp(const CommandTable& table, const CommandEntry& command);
std::string VersionText(const CommandTable& table);

struct ParsedCommandLine {
  std::optional<int> exitCode;      // set: the program ends with it (help, version, usage error)
  const CommandEntry* command = nullptr;  // otherwise the command to run
  CommandArgs args;
};

// Parses argv by the table; help, version and usage errors are written to
// out or err and end in exitCode.
ParsedCommandLine ParseCommandLine(const CommandTable& table, int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err);

// Writes a usage error as the parser does ("PROG COMMAND: MESSAGE" and
// where to look) and returns kExitUsage.
int UsageError(std::string_view program, std::string_view message, std::ostream& err,
               std::string_view command = "");

class Dos;
class TerminalConsole;

// A program's screens on the terminal: `run` gets the terminal console and
// a Dos on it, returns the exit code and sets the message to print once
// the terminal is given back. A terminal that cannot be used is exit code
// 1 with its reason.
int RunOnTerminal(CommandContext& context,
                  const std::function<int(TerminalConsole& console, Dos& dos, std::string& message)>& run);

// The whole start of both programs: the command line by the table, the
// crash-test plan of LUMORA_FILE_FAULT, lumora.toml, the drives (from
// LUMORA_DRIVES, else lumora.toml), then the command. A failed write to
// standard output ends with exit code 1.
int RunProgram(const CommandTable& table, int argc, char** argv);

}  // namespace lumora
