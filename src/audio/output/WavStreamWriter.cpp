// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/WavStreamWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessarine {

namespace {

// Writes a WAV file whose header is rewritten in place as the data grows. Open checks and empties
// the file and writes a header for zero bytes, Write appends samples and adds to dataBytes, and
// UpdateHeader goes back to the start to store the current sizes; Close does that a last time.
// They share the failed flag, which stays set until the next Open and makes Write refuse more
// data.
constexpr std::size_t kHeaderBytes = 44;

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Lowest byte first: 44100 (0xAC44) is stored as 44 AC 00 00.
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

WavStreamWriter::~WavStreamWriter() { Close(); }

bool WavStreamWriter::Open(const std::string& path, std::uint32_t sampleRate) {
  Close();
  rate = sampleRate;
  dataBytes = 0;
  failed = false;
  error.clear();
  // Opened without blocking and checked before anything is cut: a FIFO would
  // wait for a reader for good (and the header cannot be rewritten in one),
  // and a device is no file to keep.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // ENXIO is what a FIFO without a reader gives here; one that has a reader opens and is turned
    // down by the S_ISREG test.
    error = errno == ENXIO ? "not a regular file" : std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!UpdateHeader()) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

bool WavStreamWriter::UpdateHeader() {
  if (file == nullptr) return false;
  std::uint8_t h[kHeaderBytes];
  const std::uint32_t data = static_cast<std::uint32_t>(dataBytes);
  std::memcpy(h, "RIFF", 4);
  // Cannot wrap, since Write keeps dataBytes within kMaxDataBytes.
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
  const long end = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file) != sizeof h) failed = true;
  // Back to where the next samples belong. In a new file end is 0 and the header just written
  // already leaves the position at 44.
  if (end > static_cast<long>(sizeof h) && std::fseek(file, end, SEEK_SET) != 0) failed = true;
  if (std::fflush(file) != 0) failed = true;
  return !failed;
}

bool WavStreamWriter::Write(const std::int16_t* stereo, std::uint32_t frames) {
  if (file == nullptr || failed) return false;
  const std::uint64_t bytes = static_cast<std::uint64_t>(frames) * kBytesPerFrame;
  if (dataBytes + bytes > kMaxDataBytes) return false;
  // Little-endian whatever the host.
  std::uint8_t out[16 * 1024];
  std::uint32_t done = 0;
  while (done < frames) {
    // At most 4096 frames fit in out, so 10000 frames go as 4096, 4096 and 1808.
    const std::uint32_t n = std::min<std::uint32_t>(frames - done, sizeof out / kBytesPerFrame);
    for (std::uint32_t i = 0; i < 2 * n; ++i) Put16(out + 2 * i, static_cast<std::uint16_t>(stereo[2 * done + i]));
    if (std::fwrite(out, kBytesPerFrame, n, file) != n) {
      failed = true;
      return false;
    }
    done += n;
  }
  // Counted only once the whole call is written, so the header does not claim frames of a call
  // that failed halfway.
  dataBytes += bytes;
  return true;
}

bool WavStreamWriter::Close() {
  if (file == nullptr) return false;
  UpdateHeader();
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  return !failed;
}

}  // namespace tessarine
