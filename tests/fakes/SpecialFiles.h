// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace tessarine::fakes {

// Runs read on a thread of its own. True when it came back by itself; when
// it is still stuck in open() after a generous while (the fault under test),
// the FIFO's other end is opened and closed so that it returns, and the
// answer is false. Never leaves a thread behind.
inline bool ReturnsWithoutAWriter(const std::string& fifo, const std::function<void()>& read) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  return false;
}

// The same for a FIFO given as a file to write: when write is stuck in
// open() waiting for a reader, a reader is opened and closed so it returns.
inline bool ReturnsWithoutAReader(const std::string& fifo, const std::function<void()>& write) {
  auto done = std::async(std::launch::async, write);
  if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  return false;
}

// The unprivileged user tests use to see what a plain user may do.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

// Runs body in a child process as nobody; its result is the child's answer.
// False when the child cannot be made or cannot drop its privileges.
inline bool RunAsNobody(const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0;
    ::_exit(dropped && body() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tessarine::fakes
