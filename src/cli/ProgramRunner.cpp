// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgramRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Runs a helper program, found through PATH and given this process's environment, with its output
// discarded, and blocks until it ends.
extern char** environ;

namespace tessarine {

bool ProgramRunner::StartProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // posix_spawnp finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  // The helpers' chatter is theirs; the command's own output stays clean.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  // A signal may interrupt the wait; trying again on EINTR still collects the child.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A helper ended by a signal counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tessarine
