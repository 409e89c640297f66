// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/WavFileOutput.h"

namespace tessarine {

WavFileOutput::WavFileOutput(std::uint32_t sampleRate, std::uint32_t framesPerBlock)
    : ClockedOutput(sampleRate, framesPerBlock) {}

WavFileOutput::~WavFileOutput() {
  Stop();
  writer.Close();
}

bool WavFileOutput::Open(const std::string& path) { return writer.Open(path, SampleRate()); }

void WavFileOutput::Consume(const std::int16_t* stereo, std::uint32_t frames) {
  // Past what a WAV file can hold, the rest is dropped.
  if (!writer.Write(stereo, frames)) return;
  framesSinceHeader += frames;
  if (framesSinceHeader >= SampleRate()) {
    framesSinceHeader = 0;
    writer.UpdateHeader();
  }
}

}  // namespace tessarine
