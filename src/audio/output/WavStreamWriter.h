// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace tessarine {

// A 16-bit stereo PCM WAV file written as it goes, so what it costs in memory
// does not grow with its length. The header's sizes are brought up to date by
// UpdateHeader and Close.
class WavStreamWriter {
 public:
  // The RIFF size field (data + 36 header bytes) is 32 bits wide.
  static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
  static constexpr std::uint32_t kBytesPerFrame = 4;

  WavStreamWriter() = default;
  ~WavStreamWriter();  // closes, header up to date
  WavStreamWriter(const WavStreamWriter&) = delete;
  WavStreamWriter& operator=(const WavStreamWriter&) = delete;

  // Creates (or truncates) path and writes a header for no data yet. Only a
  // regular file is taken; on failure Error() says why.
  bool Open(const std::string& path, std::uint32_t rate);
  const std::string& Error() const { return error; }
  // Appends frames; false on a write error or when the data would grow past
  // kMaxDataBytes (then nothing of this call is written).
  bool Write(const std::int16_t* stereo, std::uint32_t frames);
  bool UpdateHeader();
  // Header, flush, close; false when any write since Open failed.
  bool Close();

  bool IsOpen() const { return file != nullptr; }
  std::uint64_t DataBytes() const { return dataBytes; }

 private:
  std::FILE* file = nullptr;
  std::uint32_t rate = 0;
  std::uint64_t dataBytes = 0;
  bool failed = false;
  std::string error;
};

}  // namespace tessarine
