/*
 * Forks a child whose output streams are two unnamed temporary files, waits for it to end, and
 * then reads both files back into the outcome. Argument and environment arrays are built before
 * the fork, so the child has little more to do than redirect, change directory and account, and
 * exec. Setup failures in the child come back as exit codes.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lumora::testing {
namespace {

// The child writes through the same open file description, so the shared offset stands at the end
// of its output; without the seek back to 0 nothing would be read.
std::string ReadFd(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  ::lseek(fd, 0, SEEK_SET);
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace

ProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::string& drives, const std::string& workingDir,
                          std::optional<ProgramAccount> account) {
  ProgramOutcome outcome;
  // An empty program name is not allowed, as front() needs a character. "lmrasm" becomes
  // LUMORA_BIN_DIR/lmrasm, while "/bin/sh" stays as it is.
  std::vector<std::string> argv = {program.front() == '/' ? program : std::string(LUMORA_BIN_DIR) + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  for (std::string& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  // The child's whole environment: nothing is inherited from the test process.
  std::vector<std::string> env = {"LUMORA_DRIVES=" + drives, "PATH=/usr/bin:/bin", "TERM=dumb", "LUMORA_QUIET=1"};
  std::vector<char*> cenv;
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  // Unnamed files for the two streams: a pipe could fill up.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (!out || !err) return outcome;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, STDIN_FILENO);
    ::dup2(::fileno(out), STDOUT_FILENO);
    ::dup2(::fileno(err), STDERR_FILENO);
    // Code 125 means the directory change failed, 126 the account change and 127 the exec. _exit
    // leaves the stdio buffers and exit handlers copied from the parent alone.
    if (::chdir(workingDir.c_str()) != 0) ::_exit(125);
    // Groups, then gid, then uid: once setuid has given up root, the other two calls would be
    // refused.
    if (account && (::setgroups(0, nullptr) != 0 || ::setgid(account->gid) != 0 || ::setuid(account->uid) != 0)) {
      ::_exit(126);
    }
    ::execve(cargs[0], cargs.data(), cenv.data());
    ::_exit(127);
  }
  if (pid > 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFd(::fileno(out));
    outcome.err = ReadFd(::fileno(err));
  }
  std::fclose(out);
  std::fclose(err);
  return outcome;
}

// The ids are copied out at once, since getpwnam returns storage that a later call may overwrite.
std::optional<ProgramAccount> NobodyAccount() {
  const passwd* user = ::getpwnam("nobody");
  if (!user) return std::nullopt;
  return ProgramAccount{user->pw_uid, user->pw_gid};
}

}  // namespace lumora::testing
