// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/WavStreamWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/ReplacementFile.h"

namespace tessarine {

namespace {

// The RIFF header takes 12 bytes, the format chunk 24 and the data chunk's own header 8; samples
// start right after them.
constexpr std::size_t kHeaderBytes = 44;

// Low byte first whatever the host's order: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Opened without blocking and checked before anything is cut: a FIFO would
// wait for a reader for good (and the header cannot be rewritten in one),
// and a device is no file to keep.
int OpenInPlace(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // ENXIO is what a non-blocking open for writing gives on a FIFO that nobody reads. A FIFO with
    // a reader does open, and is turned away by the check below.
    error = errno == ENXIO ? "not a regular file" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // The old contents are cut only now that the file is known to be a regular one, which is why the
  // open has no O_TRUNC. Non-blocking mode was wanted for the open alone and is taken off again.
  if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // Read before the close, which may change errno.
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

// The file a Replace puts in place of path: the one a symbolic link names
// (the link stays), else path itself. Anything there must be a regular
// file; *existing is filled when there is one.
bool ReplaceTarget(const std::string& path, std::string& target, struct stat* existing, bool& exists,
                   std::string& error) {
  target = path;
  struct stat info {};
  // lstat looks at the link itself, where stat would follow it. A link whose target is missing
  // fails in realpath, so no file is created through it.
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      error = std::strerror(errno);
      return false;
    }
    target = resolved;
    std::free(resolved);
  }
  exists = ::stat(target.c_str(), existing) == 0;
  // Only ENOENT means a new name. After another error, such as a directory that may not be
  // searched, it is unknown what is there, so the path is refused.
  if (!exists && errno != ENOENT) {
    error = std::strerror(errno);
    return false;
  }
  if (exists && S_ISDIR(existing->st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  if (exists && !S_ISREG(existing->st_mode)) {
    error = "not a regular file";
    return false;
  }
  // A rename needs write permission on the directory, not on the file, so without this check a
  // read-only file would be replaced.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

WavStreamWriter::WavStreamWriter() = default;

WavStreamWriter::~WavStreamWriter() {
  if (replacement)
    Abandon();
  else
    Close();
}

// A writer that is still open is finished first: an in-place file is closed, a pending replacement
// is dropped. Then the state is reset, so an earlier failure does not carry over to the new file.
bool WavStreamWriter::Open(const std::string& path, std::uint32_t sampleRate, Mode mode) {
  if (replacement)
    Abandon();
  else
    Close();
  rate = sampleRate;
  dataBytes = 0;
  failed = false;
  error.clear();
  if (mode == Mode::InPlace) {
    fd = OpenInPlace(path, error);
    if (fd < 0) return false;
  } else {
    std::string target;
    struct stat existing {};
    bool exists = false;
    if (!ReplaceTarget(path, target, &existing, exists, error)) return false;
    auto file = std::make_unique<ReplacementFile>();
    if (!file->Create(target)) {
      error = std::strerror(errno);
      return false;
    }
    finalMode = exists ? existing.st_mode & 07777 : DefaultFileMode();
    // The owner where it may be kept; a file of one's own otherwise.
    if (exists && ::fchown(file->Descriptor(), existing.st_uid, existing.st_gid) != 0) finalMode &= 0777;
    // The descriptor is borrowed from the replacement, so in this mode Close and Abandon only
    // forget it and never call ::close on it.
    fd = file->Descriptor();
    replacement = std::move(file);
  }
  if (!UpdateHeader()) {
    const std::string why = error;
    Abandon();
    error = why;
    return false;
  }
  return true;
}

void WavStreamWriter::Fail() {
  // The first error is the one kept, as later ones tend to follow from it. Call this straight
  // after the failing call, while errno still holds its reason.
  if (!failed) error = std::strerror(errno);
  failed = true;
}

// Rewrites the whole header at offset 0. Samples are written at explicit offsets, so this may
// happen between any two writes. The result is also false after an earlier failure, since `failed`
// stays set until the next Open.
bool WavStreamWriter::UpdateHeader() {
  if (fd < 0) return false;
  std::uint8_t h[kHeaderBytes];
  const std::uint32_t data = static_cast<std::uint32_t>(dataBytes);
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36. One second at 48000 has
  // 192000 data bytes, so 192036 goes here.
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 2);
  Put32(h + 24, rate);
  Put32(h + 28, rate * kBytesPerFrame);
  Put16(h + 32, kBytesPerFrame);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  if (!WriteAllAt(fd, std::span<const std::uint8_t>(h, sizeof h), 0)) Fail();
  return !failed;
}

bool WavStreamWriter::Write(const std::int16_t* stereo, std::uint32_t frames) {
  if (fd < 0 || failed) return false;
  const std::uint64_t bytes = static_cast<std::uint64_t>(frames) * kBytesPerFrame;
  // Being full is not marked as a failure, so the file can still be closed, or put in place, with
  // what it holds.
  if (dataBytes + bytes > kMaxDataBytes) return false;
  // Little-endian whatever the host.
  std::uint8_t out[16 * 1024];
  std::uint32_t done = 0;
  while (done < frames) {
    // The buffer holds 16384 / 4 = 4096 frames, so 10000 frames go out as 4096, 4096 and 1808.
    const std::uint32_t n = std::min<std::uint32_t>(frames - done, sizeof out / kBytesPerFrame);
    for (std::uint32_t i = 0; i < 2 * n; ++i) Put16(out + 2 * i, static_cast<std::uint16_t>(stereo[2 * done + i]));
    const auto offset = static_cast<off_t>(kHeaderBytes + dataBytes + std::uint64_t{done} * kBytesPerFrame);
    if (!WriteAllAt(fd, std::span<const std::uint8_t>(out, std::size_t{n} * kBytesPerFrame), offset)) {
      Fail();
      return false;
    }
    done += n;
  }
  // Counted only once the whole call is on file, so the header never covers a block that was
  // written in part.
  dataBytes += bytes;
  return true;
}

bool WavStreamWriter::Close() {
  if (fd < 0) return false;
  // Brings the sizes up to date before the file is closed or committed; a failure here sets
  // `failed`, which decides the outcome below.
  UpdateHeader();
  if (replacement) {
    if (failed) {
      Abandon();
      return false;
    }
    fd = -1;
    const bool committed = replacement->Commit(finalMode);
    if (committed)
      RemoveStaleTemporaries(replacement->Target());  // the partial files of renders that were killed
    else
      Fail();
    // Comes after Fail, which needs the errno that Commit left.
    replacement.reset();
    return committed;
  }
  // Some file systems report a failed write only at close, so its result counts too.
  if (::close(fd) != 0) Fail();
  fd = -1;
  return !failed;
}

void WavStreamWriter::Abandon() {
  // Close calls back here only while a replacement is set, so the two cannot call each other
  // endlessly.
  if (!replacement) {
    Close();
    return;
  }
  fd = -1;
  replacement.reset();  // removes the temporary
}

}  // namespace tessarine
