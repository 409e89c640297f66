// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/mixer/SoundDevice.h"

namespace tessarine::test {

// A mono 16-bit sample of `frames` frames filled by value(i), in a buffer of
// 2 * frames + extraBytes bytes, and a voice duplicated from it. The sample
// must outlive the voice's use of its data, so the caller keeps it.
inline std::unique_ptr<SoundBuffer> MakeMonoVoice(SoundDevice& device, std::unique_ptr<SoundBuffer>* sample,
                                                  std::uint32_t rate, int frames,
                                                  const std::function<std::int16_t(int)>& value,
                                                  std::uint32_t extraBytes = 0) {
  WaveFormat f;
  f.formatTag = kWaveFormatPcm;
  f.channels = 1;
  f.samplesPerSec = rate;
  f.avgBytesPerSec = rate * 2;
  f.bitsPerSample = 16;
  f.blockAlign = 2;
  BufferDesc desc;
  desc.format = &f;
  desc.bufferBytes = static_cast<std::uint32_t>(2 * frames) + extraBytes;
  EXPECT_EQ(device.CreateSoundBuffer(desc, sample), mixer::kOk);
  if (!*sample) return nullptr;
  void* mem = nullptr;
  std::uint32_t bytes = 0;
  (*sample)->BeginFill(&mem, &bytes);
  for (int i = 0; i < frames; ++i) static_cast<std::int16_t*>(mem)[i] = value(i);
  (*sample)->EndFill(mem, bytes);
  std::unique_ptr<SoundBuffer> voice;
  EXPECT_EQ(device.DuplicateSoundBuffer(**sample, &voice), mixer::kOk);
  return voice;
}

inline std::int16_t HalfScaleDc(int) { return 16384; }

inline bool Playing(SoundBuffer& voice) {
  std::uint32_t status = 0;
  voice.GetStatus(&status);
  return (status & mixer::kStatusPlaying) != 0;
}

// Polls `done` every 5 ms; false when `limit` passes first.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A looping-ready voice of a 1 kHz sine at about half scale: 48 kHz data,
// 20 periods, so at its own rate of 48000 Hz it sounds 1 kHz.
inline std::unique_ptr<SoundBuffer> SineVoice(SoundDevice& device, std::unique_ptr<SoundBuffer>* sample) {
  return MakeMonoVoice(device, sample, 48000, 960,
                       [](int i) { return static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * i / 48.0)); });
}

// The pitch of a tone of `samples` played at `rate`: its positive-going zero
// crossings, placed between samples by linear interpolation. 0 with fewer
// than two.
inline double MeasuredHz(const std::vector<float>& samples, std::uint32_t rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const float a = samples[i - 1], b = samples[i];
    if (a < 0 && b >= 0) {
      const double at = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

}  // namespace tessarine::test
