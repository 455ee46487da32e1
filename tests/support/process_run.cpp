/*
 * Starts a program with posix_spawn, collects its standard output through a pipe until end of
 * file, then reaps it and reads its standard error back from the file it was sent to. The file
 * actions queued in RunProcess run in the child in the order they were added. A failed spawn skips
 * the reading and the wait, so the code keeps its default.
 */
#include "tests/support/process_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::testing {
namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace

ProcessOutcome RunProcess(std::vector<std::string> argv, std::vector<std::string> env,
                          const std::filesystem::path& dir, const std::filesystem::path& errFile) {
  std::vector<char*> cargs, cenv;
  for (std::string& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  int outPipe[2];
  ProcessOutcome run;
  if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Queued after the open of errFile, so a relative errFile is resolved in the caller's directory,
  // as in the open further down, while a relative argv[0] is looked up from dir.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must go first, or ReadAll would never see end of file.
  close(outPipe[1]);
  if (spawned == 0) {
    // Drained before the wait: a child blocked on a full pipe would never exit.
    run.out = ReadAll(outPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(outPipe[0]);
  const int errFd = open(errFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (errFd >= 0) {
    run.err = ReadAll(errFd);
    close(errFd);
  }
  return run;
}

}  // namespace lumora::testing
