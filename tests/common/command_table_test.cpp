/*
 * Runs command lines through a small made-up table and checks the chosen command, its option
 * values, the exit code and the text written to each stream. Each test builds the table with
 * Table() and passes it to Parse(), which stands in for main and collects both streams. The help
 * tests compare whole lines, so a change to the layout or to the table's texts must be made here
 * as well.
 */
#include "common/command_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/exit_codes.h"

namespace lumora {
namespace {

// A small table with what the programs' tables use: a command-less entry
// with a word, a required value, flags, a verb under a command word.
CommandTable Table() {
  CommandTable table{"prog", "Test Program", "1.2", "About the program.\n", "Exit codes: none.\n", {}};
  // The empty name makes this the entry used when the line names no command, as in "prog C:\BBS".
  table.commands.push_back({"", "the menu", "", {Positional("HOMEDIR", "home")}, nullptr});
  table.commands.push_back({"purge", "remove users", "Removes users.\n",
                            {Value("--before", "DATE", "oldest call kept", true), Flag("-n,--dry-run", "only say"),
                             Positional("HOMEDIR", "home")},
                            nullptr});
  table.commands.push_back({"user show", "show a user", "Shows a user.\n",
                            {Positional("NAME", "the user", true), Value("--field", "F", "a field", false)},
                            nullptr});
  // Lets --field be given more than once. It reaches the last option of the last command, so "user
  // show" must stay the last one pushed and --field its last option.
  table.commands.back().options.back().repeated = true;
  return table;
}

struct Parsed {
  ParsedCommandLine parsed;
  std::string out, err;
};

Parsed Parse(const CommandTable& table, std::vector<const char*> args) {
  // The parser expects the program's name in front, as in argv; args is a copy, so the caller's
  // list keeps its contents.
  args.insert(args.begin(), "prog");
  std::ostringstream out, err;
  Parsed run;
  run.parsed = ParseCommandLine(table, static_cast<int>(args.size()), args.data(), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(CommandTableTest, ParsesTheCommandAndItsOptionsByTheirLongNames) {
  const CommandTable table = Table();
  Parsed run = Parse(table, {"purge", "--before", "2026-01-01", "-n", "C:\\BBS"});
  // An exit code is present only when parsing itself ended the run, with help, the version or an
  // error; without one the command is to be run.
  ASSERT_FALSE(run.parsed.exitCode) << run.err;
  EXPECT_EQ(run.parsed.command->name, "purge");
  EXPECT_EQ(run.parsed.args.Value("--before"), "2026-01-01");
  // Given as -n but looked up by its long name.
  EXPECT_TRUE(run.parsed.args.Has("--dry-run"));
  EXPECT_EQ(run.parsed.args.Value("HOMEDIR"), "C:\\BBS");

  run = Parse(table, {"C:\\BBS"});
  ASSERT_FALSE(run.parsed.exitCode);
  EXPECT_EQ(run.parsed.command->name, "");
  EXPECT_EQ(run.parsed.args.Value("HOMEDIR"), "C:\\BBS");

  run = Parse(table, {"user", "show", "SYSOP", "--field", "a", "--field", "b"});
  ASSERT_FALSE(run.parsed.exitCode) << run.err;
  // The two words on the line match the single table name "user show".
  EXPECT_EQ(run.parsed.command->name, "user show");
  EXPECT_EQ(run.parsed.args.Values("--field"), (std::vector<std::string>{"a", "b"}));
  // Asking for an option that belongs to another command answers false.
  EXPECT_FALSE(run.parsed.args.Has("--before"));
}

TEST(CommandTableTest, UsageErrorsEndWithExitCode2AndSayWhatIsWrong) {
  const CommandTable table = Table();
  struct Case {
    std::vector<const char*> args;
    const char* said;
  };
  // A lone word could be a mistyped command or a directory. "pakc" does not look like a path and
  // is refused, while "C:\BBS" is taken as HOMEDIR, so that in the fourth case it is "more" that
  // is left over.
  const std::vector<Case> cases = {
      {{"pakc"}, "prog: unknown command 'pakc' (a home directory is given as a path, such as .\\pakc)"},
      {{"purge", "C:\\BBS"}, "prog purge: --before is required"},
      {{"purge", "--before", "x", "C:\\BBS", "extra"}, "prog purge: The following argument was not expected: extra"},
      {{"C:\\BBS", "more"}, "not expected: more"},
      {{"purge", "--fix", "--before", "x"}, "--fix"},
      {{"user"}, "prog: "},
      {{"--frobnicate"}, "--frobnicate"},
  };
  for (const Case& c : cases) {
    const Parsed run = Parse(table, c.args);
    EXPECT_EQ(run.parsed.exitCode, kExitUsage) << c.args[0];
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Try 'prog"), std::string::npos) << run.err;
    // Errors and the hint go to err alone, which keeps out empty for a caller that reads it.
    EXPECT_EQ(run.out, "");
  }
}

TEST(CommandTableTest, HelpAndVersionForTheProgramAndEachCommandComeFromTheTable) {
  const CommandTable table = Table();
  for (const char* help : {"-h", "--help"}) {
    const Parsed run = Parse(table, {help});
    EXPECT_EQ(run.parsed.exitCode, kExitSuccess);
    EXPECT_EQ(run.out, ProgramHelp(table));
  }
  const std::string program = ProgramHelp(table);
  // rfind from position 0 gives 0 only when the text starts with the pattern. The usage line puts
  // required options first, then positionals, then flags, although the table lists --dry-run
  // before HOMEDIR.
  EXPECT_EQ(program.rfind("Test Program 1.2\nUsage: prog [HOMEDIR]\n"
                          "       prog purge --before DATE [HOMEDIR] [--dry-run]\n"
                          "       prog user show NAME [--field F...]\n",
                          0),
            0u)
      << program;
  // Names are padded to the longest one, "user show", so that the descriptions line up.
  EXPECT_NE(program.find("  purge      remove users\n  user show  show a user\n"), std::string::npos) << program;
  EXPECT_NE(program.find("Exit codes: none."), std::string::npos);

  // A command's help, even with its required options missing.
  const Parsed purge = Parse(table, {"purge", "--help"});
  EXPECT_EQ(purge.parsed.exitCode, kExitSuccess);
  // Unlike the usage line, the option list keeps the table's order and adds -h at the end.
  EXPECT_EQ(purge.out,
            "Usage: prog purge --before DATE [HOMEDIR] [--dry-run]\nRemoves users.\n\nOptions:\n"
            "  --before DATE  oldest call kept\n"
            "  -n, --dry-run  only say\n"
            "  HOMEDIR        home\n"
            "  -h, --help     print this help and exit\n");
  EXPECT_EQ(Parse(table, {"user", "show", "-h"}).out.rfind("Usage: prog user show NAME", 0), 0u);

  for (const char* version : {"-V", "--version"}) {
    const Parsed run = Parse(table, {version});
    EXPECT_EQ(run.parsed.exitCode, kExitSuccess);
    EXPECT_EQ(run.out, "prog (Test Program) 1.2\n");
  }
}

}  // namespace
}  // namespace lumora
