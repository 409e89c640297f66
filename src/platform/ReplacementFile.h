// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace tessarine {

// A file written anew beside the one it replaces and renamed over it once
// complete and on disk, so that the target holds its old bytes or the new
// ones, never part of each and never neither.
//
// The temporary is NAME.saving.PID.XXXXXX in the target's folder (NAME cut
// to fit a file name when long), locked (flock) while its writer lives, so a
// cleanup by another save never takes it for a leftover.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();  // an uncommitted temporary is removed
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Creates the temporary beside targetPath (mode 0600 until Commit). False with
  // errno set when the folder takes no new file.
  bool Create(const std::string& targetPath);
  int Descriptor() const { return fd; }
  const std::string& TemporaryPath() const { return temp; }
  const std::string& Target() const { return target; }

  // Flushes the temporary to disk, gives it mode and renames it over the
  // target, then makes the rename durable. False with errno set, the
  // temporary removed and the target untouched, when any step fails.
  bool Commit(mode_t mode);
  // Removes the temporary; the target stays as it was.
  void Discard();

 private:
  std::string target;
  std::string temp;
  int fd = -1;
};

// Removes the temporaries of target that are certainly leftovers of a save
// that was killed: not locked by a writer, and either named with a process
// id that no longer runs or older than kStaleTemporarySeconds, whatever
// their mode. The NAME.XXXXXX temporaries of earlier versions go when still
// at mode 0600 and as old. Only regular files of this user with one link.
void RemoveStaleTemporaries(const std::string& target);
inline constexpr std::int64_t kStaleTemporarySeconds = 5 * 60;

// write() until done, through EINTR; false with errno set.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);
bool WriteAllAt(int fd, std::span<const std::uint8_t> bytes, off_t offset);

// The folder part of a path ("." for a bare name).
std::string FolderOfPath(const std::string& path);
// fsync of a folder, so a rename in it survives a power loss.
void SyncFolder(const std::string& folder);
// 0666 less the umask: what a new file gets.
mode_t DefaultFileMode();

// Whether a and b name one file (same device and inode, through symbolic
// and hard links). False when either does not exist.
bool SameFile(const std::string& a, const std::string& b);

// A write past RLIMIT_FSIZE fails with EFBIG instead of killing the
// process with SIGXFSZ; the caller then says "File too large" with the
// file's name. Called once at start.
void IgnoreFileSizeSignal();

}  // namespace tessarine
