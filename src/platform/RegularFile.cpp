// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessarine {

// Opens first and then checks the descriptor, not the path, so the file examined is the one
// returned even if the path is replaced meanwhile.
int OpenRegularFileForReading(const std::string& path) {
  if (path.empty()) return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  // Clearing only O_NONBLOCK keeps the other status flags for the caller's reads.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsReadableRegularFile(const std::string& path) {
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace tessarine
