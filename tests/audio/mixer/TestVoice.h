// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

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
  EXPECT_EQ(device.CreateSoundBuffer(desc, sample), ds::kOk);
  if (!*sample) return nullptr;
  void* mem = nullptr;
  std::uint32_t bytes = 0;
  (*sample)->Lock(&mem, &bytes);
  for (int i = 0; i < frames; ++i) static_cast<std::int16_t*>(mem)[i] = value(i);
  (*sample)->Unlock(mem, bytes);
  std::unique_ptr<SoundBuffer> voice;
  EXPECT_EQ(device.DuplicateSoundBuffer(**sample, &voice), ds::kOk);
  return voice;
}

inline std::int16_t HalfScaleDc(int) { return 16384; }

}  // namespace tessarine::test
