// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "audio/output/ClockedOutput.h"
#include "audio/output/WavStreamWriter.h"

namespace tessarine {

// Writes exactly what would be played, in real time, to a 16-bit stereo WAV
// file. The header is brought up to date now and then and when the output
// ends, so the file stays readable even if the program is stopped hard.
class WavFileOutput final : public ClockedOutput {
 public:
  WavFileOutput(std::uint32_t sampleRate, std::uint32_t framesPerBlock);
  ~WavFileOutput() override;
  bool Open(const std::string& path);  // GUI thread
  const std::string& OpenError() const { return writer.Error(); }

 protected:
  void Consume(const std::int16_t* stereo, std::uint32_t frames) override;

 private:
  WavStreamWriter writer;
  std::uint32_t framesSinceHeader = 0;
};

}  // namespace tessarine
