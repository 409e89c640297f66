// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/RegularFile.h"
#include "platform/ReplacementFile.h"

namespace tessarine {

namespace {

// Previous bytes up to this size are kept in memory while a file is written
// in place, to be put back when the write fails.
constexpr off_t kMaxRestoredBytes = off_t{64} << 20;
// How long an in-place save waits for another one of the same file.
constexpr int kLockAttempts = 2500;
constexpr useconds_t kLockPause = 2000;

// Where the bytes must really land: the target of a symbolic link, else
// path. False for a link that leads nowhere.
bool ResolveTarget(const std::string& path, std::string& target) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    target = path;
    return true;
  }
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return false;
  target = resolved;
  std::free(resolved);
  return true;
}

bool LockWithin(int fd) {
  for (int i = 0; i < kLockAttempts; ++i) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    usleep(kLockPause);
  }
  errno = EWOULDBLOCK;
  return false;
}

bool ReadAllAt(int fd, std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Room for size bytes from the start, so that a full disk or a quota fails
// here, before the file is touched. Filesystems that cannot reserve go on.
bool Reserve(int fd, std::size_t size) {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
    errno = EFBIG;
    return false;
  }
  if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
  return errno == EOPNOTSUPP || errno == ENOSYS;
}

// The last resort, for a file a new one cannot replace: the file itself,
// written over from its start and then cut to length, so it is never empty
// on the way. Another save of this program waits for the lock; room is
// reserved first; a failed write puts the previous bytes back. Only a
// regular file is opened (without waiting), and only the one looked at.
bool WriteInPlace(const std::string& target, const struct stat& looked, std::span<const std::uint8_t> bytes) {
  bool readable = true;
  int fd = open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    readable = false;  // a file one may write but not read: nothing to put back
    fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) return false;
  auto fail = [fd] {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  };
  struct stat info {};
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail();
  if (!S_ISREG(info.st_mode) || info.st_dev != looked.st_dev || info.st_ino != looked.st_ino) {
    errno = EBUSY;  // replaced while looked at
    return fail();
  }
  if (!LockWithin(fd) || fstat(fd, &info) != 0) return fail();
  std::vector<std::uint8_t> previous;
  const bool restorable = readable && info.st_size <= kMaxRestoredBytes;
  if (restorable) {
    previous.resize(static_cast<std::size_t>(info.st_size));
    if (!ReadAllAt(fd, previous)) return fail();
  }
  if (!Reserve(fd, bytes.size())) return fail();
  if (WriteAllAt(fd, bytes, 0) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0)
    return close(fd) == 0;
  const int error = errno;
  if (restorable && WriteAllAt(fd, previous, 0) && ftruncate(fd, static_cast<off_t>(previous.size())) == 0) fsync(fd);
  errno = error;
  return fail();
}

enum class Replaced { Done, Failed, NeedsInPlace };

// The crash-safe way: a temporary file renamed over the target.
Replaced ReplaceByRename(const std::string& target, const struct stat* existing,
                         std::span<const std::uint8_t> bytes) {
  // Twice at most: a temporary that vanished before its rename was taken by
  // someone for a leftover.
  for (int attempt = 0;; ++attempt) {
    ReplacementFile file;
    if (!file.Create(target)) {
      // A folder that takes no new file may still hold a file the user may write.
      const bool folderRefused = errno == EACCES || errno == EPERM || errno == EROFS;
      return existing != nullptr && folderRefused ? Replaced::NeedsInPlace : Replaced::Failed;
    }
    const int fd = file.Descriptor();
    if (existing != nullptr) {
      struct stat made {};
      if (fstat(fd, &made) != 0) return Replaced::Failed;
      if ((made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
          fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        // Keeping the group alone is worth it only when the owner already matches.
        if (made.st_uid != existing->st_uid || fchown(fd, static_cast<uid_t>(-1), existing->st_gid) != 0)
          return Replaced::NeedsInPlace;
      }
    }
    // The mode at the end (after fchown, which may clear set-id bits).
    const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : DefaultFileMode();
    if (!WriteAll(fd, bytes)) return Replaced::Failed;
    if (file.Commit(mode)) return Replaced::Done;
    if (errno != ENOENT || attempt > 0) return Replaced::Failed;
  }
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, int* error) {
  auto failed = [error](int why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (path.empty()) return failed(ENOENT);
  std::string target;
  if (!ResolveTarget(path, target)) return failed(errno);
  struct stat info {};
  const bool exists = lstat(target.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) return failed(errno);
  if (exists) {
    if (S_ISDIR(info.st_mode)) return failed(EISDIR);
    if (!S_ISREG(info.st_mode)) return failed(EINVAL);
    // access() lets root write anything; a file nobody may write stays too.
    if (access(target.c_str(), W_OK) != 0) return failed(errno);
    if ((info.st_mode & 0222) == 0) return failed(EACCES);
  }
  Replaced result = ReplaceByRename(target, exists ? &info : nullptr, bytes);
  if (result == Replaced::Failed) return failed(errno);
  if (result == Replaced::NeedsInPlace) {
    if (!exists || !WriteInPlace(target, info, bytes)) return failed(errno);
  } else if (exists && info.st_nlink > 1) {
    // Writing the shared file in place could leave it half old, half new;
    // the other names keep the whole previous content instead.
    std::fprintf(stderr,
                 "tessarine: %s had %ju other name(s) (hard links); they keep the previous content, "
                 "and %s is now a file of its own\n",
                 path.c_str(), static_cast<std::uintmax_t>(info.st_nlink - 1), path.c_str());
  }
  RemoveStaleTemporaries(target);
  return true;
}

bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const int fd = OpenRegularFileForReading(path);
  if (fd < 0) return false;
  bytes.resize(maxBytes);
  std::size_t done = 0;
  bool ok = true;
  while (done < maxBytes) {
    const ssize_t n = read(fd, bytes.data() + done, maxBytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(ok ? done : 0);
  return ok;
}

}  // namespace tessarine
