// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds small RIFF files in memory for the reader and device tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace tessarine::test {

// Appends fields to one growing byte vector, low byte first, and puts finished bytes on disk for
// code that opens files by path. The appending calls return the builder, so they chain, while Form
// copies the bytes into a second builder and leaves the first as it was. FmtBody and Pcm16File
// build on it, and TempFile takes their result or bytes from elsewhere. Raw and U32 write what
// they are given, so a test can declare a size that its bytes do not match.
class RiffBuilder {
 public:
  RiffBuilder& Raw(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  RiffBuilder& U16(std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  RiffBuilder& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  RiffBuilder& Bytes(const std::vector<std::uint8_t>& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  // A chunk with its true size and pad byte.
  RiffBuilder& Chunk(const std::string& id, const std::vector<std::uint8_t>& data) {
    Raw(id).U32(static_cast<std::uint32_t>(data.size())).Bytes(data);
    // The pad byte is not counted in the size: five data bytes give a size of 5 but take 8 + 5 + 1
    // = 14 bytes.
    if (data.size() & 1) bytes.push_back(0);
    return *this;
  }
  // Wraps everything so far in "RIFF" <size> <form>.
  std::vector<std::uint8_t> Form(const std::string& form = "WAVE") const {
    RiffBuilder out;
    // The size covers the form tag and the chunks but not the first eight bytes: 24 bytes of
    // chunks give 28 in a file of 36.
    out.Raw("RIFF").U32(static_cast<std::uint32_t>(bytes.size() + 4)).Raw(form).Bytes(bytes);
    return out.bytes;
  }
  std::vector<std::uint8_t> bytes;
};

inline std::vector<std::uint8_t> FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                         std::uint16_t bits) {
  RiffBuilder b;
  // Bits round up to whole bytes for each channel: 24-bit stereo gives 2 * 3 = 6, and 4-bit mono
  // gives 1.
  const std::uint16_t align = static_cast<std::uint16_t>(channels * ((bits + 7) / 8));
  b.U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
  return b.bytes;
}

// A file under the test's temporary folder, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::vector<std::uint8_t>& content, const std::string& suffix = ".wav") {
    char name[] = "/tmp/tess-wav-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) {
      std::size_t done = 0;
      while (done < content.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      close(fd);
    }
    path = std::string(name) + suffix;
    // mkstemp needs the X's at the end of the name, so the suffix can only come afterwards, by
    // renaming.
    std::rename(name, path.c_str());
  }
  ~TempFile() { std::remove(path.c_str()); }
  // A copy would remove the same file a second time, or while the other object still needs it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  std::string path;
};

// A canonical 16-bit PCM file with the given samples.
inline std::vector<std::uint8_t> Pcm16File(const std::vector<std::int16_t>& samples, std::uint16_t channels,
                                           std::uint32_t rate) {
  RiffBuilder data;
  // The cast keeps the bit pattern: -2 becomes 0xFFFE, stored as FE FF.
  for (std::int16_t s : samples) data.U16(static_cast<std::uint16_t>(s));
  RiffBuilder b;
  b.Chunk("fmt ", FmtBody(1, channels, rate, 16)).Chunk("data", data.bytes);
  return b.Form();
}

}  // namespace tessarine::test
