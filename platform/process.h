#pragma once
// Starting other programs: the sysop's editors, lmcfg and lmfiler.
//
// A program is always started with an argument vector (the program, then
// its arguments) and never through a shell, so nothing typed into a field
// can run commands. A host program cannot open a DOS path, so a file
// argument naming one is passed as its host path.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Console;
class Drives;

// The host path of the running executable (from /proc/self/exe); empty when
// the host cannot tell.
std::string ExecutableHostPath();
// Its directory, with a trailing "/"; empty when unknown.
std::string ExecutableHostDir();

// Finds a program by name: matched case-insensitively, with or without
// ".EXE" or ".COM", first in firstHostDir (when not empty), then beside the
// running program, then in the directories of PATH. The exact spelling
// wins over other matches, a host name without extension over one with.
// A name containing "/" is taken as a host path. Only executable regular
// files count.
std::optional<std::string> FindProgram(std::string_view name, const std::string& firstHostDir);
// The same match, in hostDir alone: for a program named with its directory.
std::optional<std::string> FindProgramIn(std::string_view name, const std::string& hostDir);

// True when an argument reads as a DOS path: a drive letter and colon at
// its start, or a backslash in it.
bool LooksLikeDosPath(std::string_view argument);
// The host path of a DOS file name, resolved case-insensitively; a file
// that does not exist yet keeps the spelling of its last components. A name
// that has no host path (an unmapped drive) is passed on unchanged, except
// that one starting with "-" or "+" gets "./" in front, so that the started
// program never takes it for an option or a command.
std::string HostFileArgument(const Drives& drives, std::string_view dosName);
// HostFileArgument for an argument that LooksLikeDosPath, others unchanged.
std::string HostArgument(const Drives& drives, std::string_view argument);

struct ProgramRun {
  bool started = false;  // false: the program could not be executed
  int error = 0;         // errno when it could not be started
  int exitCode = -1;     // the exit code after a normal end
  int signal = 0;        // the signal that ended it, else 0
};

// Starts argv[0] with the arguments argv (argv[0] is a host path, or a name
// found with FindProgram) and waits for it to end. The console hands the
// terminal over for the run and takes it back afterwards; while the
// program runs, Ctrl-C and Ctrl-\ at the terminal reach only the program,
// and a stop of the job (Ctrl-Z) stops this program with it, without a
// redraw of its screen over the program's when the job goes on.
// The program starts in hostWorkDir when that is not empty, else in the
// current working directory.
ProgramRun RunProgram(Console& console, const std::vector<std::string>& argv,
                      const std::string& hostWorkDir = {});

// Replaces the running program by argv[0] (as RunProgram finds it). Returns
// only when that fails, with errno, after taking the terminal back.
int ExecProgram(Console& console, const std::vector<std::string>& argv);

}  // namespace lumora
