// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>

namespace tessarine {

namespace {

constexpr std::string_view kSavingMark = ".saving.";
constexpr std::size_t kRandomLength = 6;  // the XXXXXX of mkstemp
// A file name holds 255 bytes: the stem leaves room for the mark, ten
// digits of a process id, a dot and the random part.
constexpr std::size_t kMaxStem = NAME_MAX - kSavingMark.size() - 10 - 1 - kRandomLength;
constexpr mode_t kTemporaryMode = 0600;  // what mkstemp creates

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StemOf(const std::string& target) { return NameOf(target).substr(0, kMaxStem); }

bool IsRandomPart(std::string_view s) {
  if (s.size() != kRandomLength) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The six characters of an earlier version's NAME.XXXXXX. All lower-case
// letters ("backup", "before") is what a person names a copy, so such a
// name is never taken for one of ours.
bool IsLegacyRandomPart(std::string_view s) {
  if (!IsRandomPart(s)) return false;
  for (char c : s)
    if (!(c >= 'a' && c <= 'z')) return true;
  return false;
}

// The process id of NAME.saving.PID.XXXXXX, or 0 when name is not one.
pid_t SavingPid(std::string_view name, std::string_view stem) {
  if (name.size() <= stem.size() + kSavingMark.size() || name.substr(0, stem.size()) != stem ||
      name.substr(stem.size(), kSavingMark.size()) != kSavingMark)
    return 0;
  std::string_view rest = name.substr(stem.size() + kSavingMark.size());
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 10 || !IsRandomPart(rest.substr(dot + 1))) return 0;
  long long pid = 0;
  for (char c : rest.substr(0, dot)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

bool IsLegacyTemporary(std::string_view name, std::string_view stem) {
  return name.size() == stem.size() + 1 + kRandomLength && name.substr(0, stem.size()) == stem &&
         name[stem.size()] == '.' && IsLegacyRandomPart(name.substr(stem.size() + 1));
}

bool ProcessRuns(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAllAt(int fd, std::span<const std::uint8_t> bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

mode_t DefaultFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void IgnoreFileSizeSignal() { signal(SIGXFSZ, SIG_IGN); }

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Create(const std::string& targetPath) {
  Discard();
  target = targetPath;
  const std::string folder = FolderOfPath(targetPath);
  const std::string prefix = targetPath.rfind('/') == std::string::npos ? "" : folder == "/" ? "/" : folder + "/";
  std::string name = prefix + StemOf(targetPath) + std::string(kSavingMark) + std::to_string(getpid()) + "." +
                     std::string(kRandomLength, 'X');
  const int made = mkostemp(name.data(), O_CLOEXEC);
  if (made < 0) return false;
  // Held until the descriptor closes, also when the process is killed: a
  // locked temporary is never a leftover.
  flock(made, LOCK_EX | LOCK_NB);
  fd = made;
  temp = std::move(name);
  return true;
}

bool ReplacementFile::Commit(mode_t mode) {
  if (fd < 0) {
    errno = EBADF;
    return false;
  }
  bool ok = fsync(fd) == 0 && fchmod(fd, mode) == 0;
  int error = errno;
  // Closed before the rename: a close that fails may mean the bytes never
  // reached the disk (NFS reports a full disk only here).
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  fd = -1;
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    temp.clear();
    errno = error;
    return false;
  }
  temp.clear();
  SyncFolder(FolderOfPath(target));
  return true;
}

void ReplacementFile::Discard() {
  const int saved = errno;
  if (fd >= 0) close(fd);
  fd = -1;
  if (!temp.empty()) unlink(temp.c_str());
  temp.clear();
  errno = saved;
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::string stem = StemOf(target);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(FolderOfPath(target).c_str()), closedir);
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir.get());
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    const pid_t pid = SavingPid(name, stem);
    const bool legacy = pid == 0 && IsLegacyTemporary(name, stem);
    if (pid == 0 && !legacy) continue;
    // Opened without following a link and without waiting, looked at
    // through the descriptor, so what is judged is what is removed.
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    bool stale = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1;
    const bool old = now - info.st_mtime > kStaleTemporarySeconds;
    if (legacy)
      stale = stale && old && (info.st_mode & 07777) == kTemporaryMode;
    else
      stale = stale && (old || (pid != getpid() && !ProcessRuns(pid)));
    // A writer's lock says it is still at work, whatever the age.
    if (stale && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) stale = false;
    if (stale) unlinkat(dirFd, name.c_str(), 0);
    close(fd);
  }
}

}  // namespace tessarine
