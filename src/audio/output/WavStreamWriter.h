// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tessarine {

class ReplacementFile;

// A 16-bit stereo PCM WAV file written as it goes, so what it costs in memory
// does not grow with its length. The header's sizes are brought up to date by
// UpdateHeader and Close.
class WavStreamWriter {
 public:
  // The RIFF size field (data + 36 header bytes) is 32 bits wide.
  static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
  static constexpr std::uint32_t kBytesPerFrame = 4;

  // InPlace creates (or empties) the file at once and keeps its header up
  // to date, so a recording stopped hard is still readable. Replace writes
  // beside it and puts the file in place only when Close succeeds: until
  // then an existing file keeps its bytes, and a failed write leaves it so.
  // A successful Replace removes what killed renders of the file left.
  enum class Mode { InPlace, Replace };

  WavStreamWriter();
  // InPlace: closes, header up to date. Replace: an unclosed file is abandoned.
  ~WavStreamWriter();
  WavStreamWriter(const WavStreamWriter&) = delete;
  WavStreamWriter& operator=(const WavStreamWriter&) = delete;

  // Writes a header for no data yet. Only a regular file (or a new name) is
  // taken; on failure Error() says why.
  bool Open(const std::string& path, std::uint32_t rate, Mode mode = Mode::InPlace);
  // Why the last Open, Write or Close failed, in the system's words.
  const std::string& Error() const { return error; }
  // Appends frames; false on a write error or when the data would grow past
  // kMaxDataBytes (then nothing of this call is written).
  bool Write(const std::int16_t* stereo, std::uint32_t frames);
  bool UpdateHeader();
  // Header, flush, close (Replace: and the rename into place); false when
  // any write since Open failed, and then a Replace leaves the old file.
  bool Close();
  // Replace: removes what was written, the old file stays. InPlace: Close.
  void Abandon();

  bool IsOpen() const { return fd >= 0; }
  std::uint64_t DataBytes() const { return dataBytes; }

 private:
  void Fail();

  int fd = -1;
  std::unique_ptr<ReplacementFile> replacement;
  mode_t finalMode = 0;
  std::uint32_t rate = 0;
  std::uint64_t dataBytes = 0;
  bool failed = false;
  std::string error;
};

}  // namespace tessarine
