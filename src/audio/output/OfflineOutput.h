// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "audio/output/SoundOutput.h"

namespace tessarine {

// No thread and no clock: the caller pulls blocks as fast as it likes (the
// renderer to a file).
class OfflineOutput final : public SoundOutput {
 public:
  explicit OfflineOutput(std::uint32_t sampleRate) : rate(sampleRate) {}
  std::uint32_t SampleRate() const override { return rate; }
  bool Start(AudioSource& s) override {
    source = &s;
    return true;
  }
  void Stop() override { source = nullptr; }
  OfflineOutput* Offline() override { return this; }
  // Silence when not started.
  void Pull(float* stereo, std::uint32_t frames);
  void PullInt16(std::int16_t* stereo, std::uint32_t frames);

 private:
  std::uint32_t rate;
  AudioSource* source = nullptr;
};

}  // namespace tessarine
