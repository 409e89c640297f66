// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/RegularFile.h"

namespace tessarine {

namespace {

constexpr std::size_t kTempSuffixLength = 6;  // the XXXXXX of mkstemp
constexpr mode_t kTempMode = 0600;             // what mkstemp creates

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

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

mode_t DefaultFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void SyncFolder(const std::string& folder) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// The last resort: the file itself, written over from its start and then cut
// to length, so it is never empty on the way. Only a regular file is opened
// (without waiting), and only the one that was looked at.
bool WriteInPlace(const std::string& target, const struct stat& looked, std::span<const std::uint8_t> bytes) {
  const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const int flags = fcntl(fd, F_GETFL);
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == looked.st_dev &&
            info.st_ino == looked.st_ino && flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  ok = ok && WriteAll(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

// The six characters mkstemp puts in: letters and digits. All lower-case
// letters ("backup", "before") is what a person names a copy, so such a name
// is never taken for one of ours.
bool IsTempSuffix(const std::string& suffix) {
  if (suffix.size() != kTempSuffixLength) return false;
  bool otherThanLower = false;
  for (char c : suffix) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool alnum = lower || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
    otherThanLower = otherThanLower || !lower;
  }
  return otherThanLower;
}

// Removes NAME.XXXXXX files that a killed save of target left. A temporary
// file keeps the 0600 of mkstemp until just before its rename, so only such
// a file qualifies: regular, of the saving user, mode 0600, one link.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = NameOf(target) + ".";
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (dir == nullptr) return;
  const int dirFd = dirfd(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0 ||
        !IsTempSuffix(name.substr(prefix.size())))
      continue;
    struct stat info {};
    if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || (info.st_mode & 07777) != kTempMode || info.st_nlink != 1)
      continue;
    unlinkat(dirFd, name.c_str(), 0);
  }
}

enum class Replaced { Done, Failed, NeedsInPlace };

// The crash-safe way: a temporary file renamed over the target.
Replaced ReplaceByRename(const std::string& target, const struct stat* existing,
                         std::span<const std::uint8_t> bytes) {
  std::string temp = target + "." + std::string(kTempSuffixLength, 'X');
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    // A folder that takes no new file may still hold a file the user may write.
    const bool folderRefused = errno == EACCES || errno == EPERM;
    return existing != nullptr && folderRefused ? Replaced::NeedsInPlace : Replaced::Failed;
  }
  auto discard = [&](Replaced result) {
    close(fd);
    unlink(temp.c_str());
    return result;
  };
  if (existing != nullptr) {
    struct stat made {};
    if (fstat(fd, &made) != 0) return discard(Replaced::Failed);
    if ((made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
        fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      // Keeping the group alone is worth it only when the owner already matches.
      if (made.st_uid != existing->st_uid || fchown(fd, static_cast<uid_t>(-1), existing->st_gid) != 0)
        return discard(Replaced::NeedsInPlace);
    }
  }
  // The mode last (after fchown, which may clear set-id bits): until then the
  // file is recognisably a temporary one.
  const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : DefaultFileMode();
  if (!WriteAll(fd, bytes) || fsync(fd) != 0 || fchmod(fd, mode) != 0) return discard(Replaced::Failed);
  if (close(fd) != 0 || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return Replaced::Failed;
  }
  // Make the rename itself durable; the file is already complete either way.
  SyncFolder(FolderOf(target));
  return Replaced::Done;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return false;
  std::string target;
  if (!ResolveTarget(path, target)) return false;
  struct stat info {};
  const bool exists = lstat(target.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists) {
    if (!S_ISREG(info.st_mode)) return false;
    // access() lets root write anything; a file nobody may write stays too.
    if (access(target.c_str(), W_OK) != 0 || (info.st_mode & 0222) == 0) return false;
  }
  Replaced result = Replaced::NeedsInPlace;
  // Renaming over a file with other hard links would part it from them.
  if (!exists || info.st_nlink <= 1) result = ReplaceByRename(target, exists ? &info : nullptr, bytes);
  if (result == Replaced::NeedsInPlace) result = exists && WriteInPlace(target, info, bytes) ? Replaced::Done
                                                                                            : Replaced::Failed;
  if (result != Replaced::Done) return false;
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
