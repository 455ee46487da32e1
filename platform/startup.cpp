/*
 * Shared start-up steps: answering the information options, setting up the drive mapping with the
 * working directory, and locating a help file. The first two return an exit code when the program
 * should end, and nothing when it should go on.
 */
#include "platform/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/exit_codes.h"
#include "platform/process.h"

namespace lumora {

// The scan starts after the program name, and the first of the two options found wins.
std::optional<int> HandleInfoOptions(int argc, const char* const* argv, const ProgramInfo& info,
                                     std::ostream& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version") {
      out << info.name << " (" << info.title << ") " << info.version << "\n";
      return kExitSuccess;
    }
    if (arg == "--help") {
      out << info.title << " " << info.version << "\n" << info.usage;
      return kExitSuccess;
    }
  }
  return std::nullopt;
}

std::optional<int> SetUpDrives(Drives& drives, const char* drivesVariable,
                               const std::string& workingDir, std::string_view programName,
                               std::ostream& err, bool anywhere) {
  std::string fault;
  if (drivesVariable != nullptr && !drives.Configure(drivesVariable, &fault)) {
    err << programName << ": LUMORA_DRIVES: " << fault << "\n";
    return kExitFailure;
  }
  if (workingDir.empty() || !drives.StartIn(workingDir)) {
    // With `anywhere` set, a directory outside the mapped drives is accepted and start-up goes on.
    if (anywhere) return std::nullopt;
    err << programName << ": the working directory " << (workingDir.empty() ? "?" : workingDir)
        << " lies on no drive of LUMORA_DRIVES (" << drives.MappingText()
        << "); start in a directory below a mapped drive\n";
    return kExitFailure;
  }
  return std::nullopt;
}

std::optional<int> SetUpDrivesFromEnvironment(Drives& drives, std::string_view programName,
                                              std::ostream& err, const std::string* fallback, bool anywhere) {
  std::vector<char> buffer(4096);
  std::string workingDir;
  // ERANGE means the path did not fit, so the buffer doubles: 4096, 8192 and so on. Other errors
  // end the loop.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) break;
    buffer.resize(buffer.size() * 2);
  }
  // The path counts only when absolute; after a failure on the zeroed buffer, workingDir stays
  // empty.
  if (buffer[0] == '/') workingDir = buffer.data();
  const char* variable = std::getenv("LUMORA_DRIVES");
  // The fallback serves only an unset variable; one set to an empty text still takes precedence.
  if (variable == nullptr && fallback != nullptr) variable = fallback->c_str();
  const std::optional<int> exitCode = SetUpDrives(drives, variable, workingDir, programName, err, anywhere);
  // Synchronising is skipped when the directory has no DOS path, which `anywhere` permits.
  if (!exitCode && !workingDir.empty() && drives.ToDos(workingDir)) drives.SyncHostWorkingDirectory();
  return exitCode;
}

std::string HelpFileHostPath(std::string_view fileName) {
  const std::string dir = ExecutableHostDir();
  const std::string beside = dir + std::string(fileName);
  struct stat st {};
  if (::stat(beside.c_str(), &st) == 0) return beside;
  const std::string installed = dir + "../share/lumora/" + std::string(fileName);
  if (::stat(installed.c_str(), &st) == 0) return installed;
  // Neither file was found, so the returned path may not exist.
  return beside;
}

}  // namespace lumora
