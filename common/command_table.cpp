/*
 * Turns a CommandTable into a parsed command line, help texts and a running command. RunProgram
 * parses first, then loads the configuration and sets up the drives, and calls the chosen entry's
 * run function with a CommandContext. ParseCommandLine builds a CLI11 parser from the table and
 * copies what was given into CommandArgs under each option's long name. Help, version and usage
 * errors come back as an exit code instead of a command. The parser and the result point into the
 * table, so the table must outlive both.
 */
#include "common/command_table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <utility>

#include <CLI/CLI.hpp>

#include "common/file_faults.h"
#include "common/lumora_config.h"
#include "platform/drives.h"
#include "platform/exit_codes.h"
#include "platform/startup.h"
#include "platform/terminal_console.h"
#include "platform/version.h"
#include "common/services.h"

namespace lumora {

CommandOption Flag(std::string name, std::string help) {
  return {CommandOption::Kind::kFlag, std::move(name), "", std::move(help)};
}

CommandOption Value(std::string name, std::string placeholder, std::string help, bool required) {
  return {CommandOption::Kind::kValue, std::move(name), std::move(placeholder), std::move(help), required};
}

CommandOption Positional(std::string name, std::string help, bool required) {
  return {CommandOption::Kind::kPositional, std::move(name), "", std::move(help), required};
}

// A flag is stored with an empty value, so only Has tells a given flag from an absent one; Value
// returns an empty string for both.
bool CommandArgs::Has(std::string_view name) const { return values_.find(name) != values_.end(); }

std::string CommandArgs::Value(std::string_view name) const {
  const auto found = values_.find(name);
  return found == values_.end() || found->second.empty() ? std::string() : found->second.back();
}

std::vector<std::string> CommandArgs::Values(std::string_view name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? std::vector<std::string>() : found->second;
}

void CommandArgs::Add(std::string_view name, std::string value) {
  values_[std::string(name)].push_back(std::move(value));
}

namespace {

// "-n,--dry-run" is known by "--dry-run".
std::string LongName(const CommandOption& option) {
  // The long form must be declared last, since everything up to the last comma is cut off. A name
  // without a comma, such as HOMEDIR, stays whole.
  const std::size_t comma = option.name.rfind(',');
  return comma == std::string::npos ? option.name : option.name.substr(comma + 1);
}

// "-n, --dry-run MMDDYY" as the help lists it.
std::string OptionSpelling(const CommandOption& option) {
  std::string text = option.name;
  // The search resumes two places on, past the comma and the blank just inserted.
  for (std::size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + 2)) text.insert(at + 1, " ");
  if (option.kind == CommandOption::Kind::kValue) text += " " + option.placeholder;
  if (option.repeated) text += "...";
  return text;
}

// A required --before with placeholder MMDDYY gives "--before MMDDYY"; an optional repeated
// HOMEDIR gives "[HOMEDIR...]".
std::string UsageWord(const CommandOption& option) {
  std::string word = option.kind == CommandOption::Kind::kValue ? LongName(option) + " " + option.placeholder
                                                                 : LongName(option);
  if (option.repeated) word += "...";
  return option.required ? word : "[" + word + "]";
}

// A word that can only be meant as a command: letters, digits and dashes.
// A home directory is a path (C:\BBS, .\INDEX, /srv/bbs/BBS).
bool LooksLikeCommandWord(std::string_view word) {
  if (word.empty() || word.front() == '-') return false;
  for (char c : word) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
  }
  return true;
}

const CommandEntry* Unnamed(const CommandTable& table) {
  for (const CommandEntry& command : table.commands) {
    if (command.name.empty()) return &command;
  }
  return nullptr;
}

bool IsCommandWord(const CommandTable& table, std::string_view word) {
  for (const CommandEntry& command : table.commands) {
    if (command.name.empty()) continue;
    // Only the first word is compared, so "user" matches the entry "user show". Without a blank,
    // find returns npos and substr keeps the whole name.
    if (command.name.substr(0, command.name.find(' ')) == word) return true;
  }
  return false;
}

// The CLI11 parser made from the table, with the storage its options
// write to.
struct Parser {
  CLI::App app;
  // CLI11 writes into one of the three stores, by the option's kind: flag, values for a repeated
  // option, else single.
  struct Bound {
    const CommandEntry* command = nullptr;
    const CommandOption* option = nullptr;
    CLI::Option* cli = nullptr;
    std::vector<std::string> values;
    std::string single;
    bool flag = false;
  };
  // CLI11 keeps references to the stores inside each Bound. A deque leaves its elements in place
  // as it grows at the end; a vector would move them and leave those references dangling.
  std::deque<Bound> bound;
  std::map<const CLI::App*, const CommandEntry*> commandOf;

  explicit Parser(const CommandTable& table) : app(table.title, table.program) {
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("-V,--version", VersionText(table), "print the version and exit");
    // No command word is accepted here, for the program that runs without one; whether this
    // program has such an entry is settled after parsing, through commandOf.
    app.require_subcommand(0, 1);
    for (const CommandEntry& command : table.commands) {
      CLI::App* target = &app;
      std::string_view rest = command.name;
      // Each word of the name goes one level deeper, so "user show" becomes show under user. An
      // empty name skips the loop and leaves the target at the app itself.
      while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string word(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        CLI::App* next = nullptr;
        // With a filter, get_subcommands lists the declared subcommands; without one, as in
        // Chosen, those met on the command line. An existing word is reused, so that "user show"
        // and a second verb share one "user".
        for (CLI::App* sub : target->get_subcommands([](CLI::App*) { return true; })) {
          if (sub->get_name() == word) next = sub;
        }
        if (!next) {
          next = target->add_subcommand(word, rest.empty() ? command.summary : "");
          // A command word with verbs under it wants one of them.
          if (!rest.empty()) next->require_subcommand(1, 1);
        }
        target = next;
      }
      // Only the last word of a name is entered. A bare command word such as "user" has no entry
      // unless the table declares it, and the lookups after parsing must allow for that.
      commandOf[target] = &command;
      for (const CommandOption& option : command.options) Bind(*target, command, option);
    }
  }

  void Bind(CLI::App& target, const CommandEntry& command, const CommandOption& option) {
    Bound& b = bound.emplace_back();
    b.command = &command;
    b.option = &option;
    if (option.kind == CommandOption::Kind::kFlag) {
      b.cli = target.add_flag(option.name, b.flag, option.help);
    } else {
      // One word for an option given once, so that a second one is a word
      // too many.
      b.cli = option.repeated ? target.add_option(option.name, b.values, option.help)
                              : target.add_option(option.name, b.single, option.help);
      // A repeated option takes one word each time it is given ("--where
      // A --where B WORD"), so that the words after it stay words.
      if (option.repeated && option.kind == CommandOption::Kind::kValue) b.cli->allow_extra_args(false);
    }
    if (option.required) b.cli->required();
  }

  // The command chosen: the deepest subcommand parsed.
  const CLI::App* Chosen() const {
    const CLI::App* at = &app;
    for (;;) {
      const auto subs = at->get_subcommands();
      if (subs.empty()) return at;
      at = subs.back();
    }
  }
};

}  // namespace

std::string UsageLine(const CommandTable& table, const CommandEntry& command, bool full) {
  // The words that must be there, then the optional options.
  std::string line = table.program + (command.name.empty() ? "" : " " + command.name);
  // Each pass over the options adds one group, so the groups come out in a fixed order while the
  // options within a group keep the table's.
  const auto add = [&](auto wanted) {
    for (const CommandOption& option : command.options) {
      if (wanted(option) && (full || option.inSynopsis)) line += " " + UsageWord(option);
    }
  };
  const auto positional = [](const CommandOption& o) { return o.kind == CommandOption::Kind::kPositional; };
  add([&](const CommandOption& o) { return !positional(o) && o.required; });
  add(positional);
  add([&](const CommandOption& o) { return !positional(o) && !o.required; });
  return line;
}

CommandTable NewCommandTable(std::string program, std::string title, std::string about,
                             const std::string& exitCodes, const std::string& configUse) {
  CommandTable table;
  table.program = std::move(program);
  table.title = std::move(title);
  table.version = std::string(kVersion);
  table.about = std::move(about);
  table.epilogue = exitCodes +
                   "\n"
                   "Files: lumora.toml in $XDG_CONFIG_HOME/lumora/ (~/.config/lumora/),\n"
                   "else /etc/lumora/: " +
                   configUse + "\n\n" + kEnvironmentHelp;
  return table;
}

std::string VersionText(const CommandTable& table) {
  return table.program + " (" + table.title + ") " + table.version;
}

namespace {

std::string OptionList(const std::vector<CommandOption>& options, bool withInfo) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const CommandOption& option : options) rows.emplace_back(OptionSpelling(option), option.help);
  rows.emplace_back("-h, --help", "print this help and exit");
  if (withInfo) rows.emplace_back("-V, --version", "print the version and exit");
  // The longest spelling sets the column, two blanks before the help. With a longest of 19, "-h,
  // --help" (10) is followed by 11 blanks.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  std::string text;
  for (const auto& [spelling, help] : rows) {
    text += "  " + spelling + std::string(width - spelling.size() + 2, ' ') + help + "\n";
  }
  return text;
}

}  // namespace

std::string ProgramHelp(const CommandTable& table) {
  std::string text = table.title + " " + table.version + "\n";
  const CommandEntry* unnamed = Unnamed(table);
  std::string first = "Usage: ";
  if (unnamed) {
    text += first + UsageLine(table, *unnamed) + "\n";
    first = "       ";
  }
  for (const CommandEntry& command : table.commands) {
    if (command.name.empty()) continue;
    text += first + UsageLine(table, command) + "\n";
    first = "       ";
  }
  text += first + table.program + " [COMMAND] --help | --version\n";
  text += table.about;
  std::size_t width = 0;
  for (const CommandEntry& command : table.commands) width = std::max(width, command.name.size());
  text += "\nCommands (\"" + table.program + " COMMAND --help\" tells more):\n";
  for (const CommandEntry& command : table.commands) {
    if (command.name.empty()) continue;
    text += "  " + command.name + std::string(width - command.name.size() + 2, ' ') + command.summary + "\n";
  }
  text += "\n" + table.epilogue;
  return text;
}

std::string CommandHelp(const CommandTable& table, const CommandEntry& command) {
  // The unnamed entry has no page of its own; its usage line stands first in the program's help.
  if (command.name.empty()) return ProgramHelp(table);
  std::string text = "Usage: " + UsageLine(table, command, true) + "\n" + command.details;
  text += "\nOptions:\n" + OptionList(command.options, false);
  return text;
}

int UsageError(std::string_view programName, std::string_view message, std::ostream& err, std::string_view command) {
  const std::string program = std::string(programName) + (command.empty() ? "" : " " + std::string(command));
  err << program << ": " << message << "\nTry '" << program << " --help'.\n";
  return kExitUsage;
}

ParsedCommandLine ParseCommandLine(const CommandTable& table, int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err) {
  ParsedCommandLine parsed;
  // A first word that names no command: a misspelt command, not a home
  // directory (which is given as a path) nor anything else.
  const CommandEntry* unnamed = Unnamed(table);
  const bool takesWord =
      unnamed && std::any_of(unnamed->options.begin(), unnamed->options.end(),
                             [](const CommandOption& o) { return o.kind == CommandOption::Kind::kPositional; });
  // When the unnamed entry takes a word, "BBS" is refused with a hint to write it as a path, while
  // "/srv/bbs/BBS" goes on to the parser. When it takes none, an unknown first word is refused
  // whatever its form, unless it starts with a dash.
  if (argc > 1 && !IsCommandWord(table, argv[1]) && argv[1][0] != '-' &&
      (!takesWord || LooksLikeCommandWord(argv[1]))) {
    parsed.exitCode = UsageError(table.program,
                                 "unknown command '" + std::string(argv[1]) + "'" +
                                     (takesWord ? " (a home directory is given as a path, such as .\\" +
                                                      std::string(argv[1]) + ")"
                                                : ""),
                                 err);
    return parsed;
  }
  Parser parser(table);
  try {
    // CLI11 reports help and version by exceptions that derive from ParseError, so their handlers
    // must stand before the general one.
    parser.app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    const auto found = parser.commandOf.find(parser.Chosen());
    // Help asked at the app itself, or at a command word without an entry of its own, is the
    // program's.
    out << (found == parser.commandOf.end() || parser.Chosen() == &parser.app ? ProgramHelp(table)
                                                                              : CommandHelp(table, *found->second));
    parsed.exitCode = kExitSuccess;
    return parsed;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << "\n";
    parsed.exitCode = kExitSuccess;
    return parsed;
  } catch (const CLI::ParseError& error) {
    const auto chosen = parser.commandOf.find(parser.Chosen());
    parsed.exitCode =
        UsageError(table.program, error.what(), err, chosen == parser.commandOf.end() ? "" : chosen->second->name);
    return parsed;
  }
  const auto found = parser.commandOf.find(parser.Chosen());
  if (found == parser.commandOf.end()) {
    parsed.exitCode = UsageError(table.program, "no command given", err);
    return parsed;
  }
  // This points into the table, not into the parser, so it stays valid after the parser is gone.
  parsed.command = found->second;
  for (const Parser::Bound& b : parser.bound) {
    // The parser binds the options of every command; only those of the chosen one that were really
    // given are passed on, so Has is false for the rest.
    if (b.command != parsed.command || b.cli->count() == 0) continue;
    if (b.option->kind == CommandOption::Kind::kFlag) {
      parsed.args.Add(LongName(*b.option), "");
    } else {
      // Only one of the two stores is filled: for an option given once, values is empty and the
      // loop adds nothing.
      if (!b.option->repeated) parsed.args.Add(LongName(*b.option), b.single);
      for (const std::string& value : b.values) parsed.args.Add(LongName(*b.option), value);
    }
  }
  return parsed;
}

namespace {

// Standard output written in full, or the reason it was not.
bool StandardOutputWritten(std::string* why) {
  // The stream is flushed first, then stdio's own buffer, since a full disk may show only at the
  // second step. errno is cleared in between, so that a stale value is not reported as the reason;
  // when nothing sets it, the text is "write error".
  std::cout.flush();
  errno = 0;
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) *why = errno != 0 ? std::strerror(errno) : "write error";
  return written;
}

}  // namespace

int RunOnTerminal(CommandContext& context,
                  const std::function<int(TerminalConsole& console, Dos& dos, std::string& message)>& run) {
  int exitCode = kExitSuccess;
  std::string message;
  try {
    // Dos is built on the console and so declared after it, to be destroyed first. Both are gone
    // when the try block ends, before the message is printed.
    TerminalConsole console;
    Dos dos(console, context.drives);
    exitCode = run(console, dos, message);
  } catch (const TerminalError& error) {
    context.err << context.program << ": " << error.what() << "\n";
    return kExitFailure;
  }
  if (!message.empty()) context.err << message << "\n";
  return exitCode;
}

int RunProgram(const CommandTable& table, int argc, char** argv) {
  ParsedCommandLine parsed = ParseCommandLine(table, argc, argv, std::cout, std::cerr);
  int code = kExitSuccess;
  // Nothing in the other branch is needed for help, version or a usage error, so these work even
  // with a broken lumora.toml.
  if (parsed.exitCode) {
    code = *parsed.exitCode;
  } else {
    // Crash testing: LUMORA_FILE_FAULT stops or fails the Nth file operation.
    LoadFileFaultPlanFromEnvironment();
    LumoraConfig config;
    std::string fault;
    Drives drives;
    if (!LoadLumoraConfig(DefaultConfigDirs(), config, &fault)) {
      std::cerr << table.program << ": " << fault << "\n";
      code = kExitUsage;
    } else if (const auto failed =
                   SetUpDrivesFromEnvironment(drives, table.program, std::cerr,
                                              config.drives.empty() ? nullptr : &config.drives,
                                              parsed.command->startsAnywhere)) {
      code = *failed;
    } else {
      // The context holds references to these locals, so a command must not keep it beyond its
      // run.
      CommandContext context{parsed.args, drives, config, std::cout, std::cerr, table.program};
      code = parsed.command->run(context);
    }
  }
  std::string why;
  if (!StandardOutputWritten(&why)) {
    std::cerr << table.program << ": cannot write to standard output: " << why << "\n";
    // Lost output turns kExitSuccess or kExitProblems into a failure; any other code is kept as it
    // was.
    if (code == kExitSuccess || code == kExitProblems) code = kExitFailure;
  }
  return code;
}

}  // namespace lumora
