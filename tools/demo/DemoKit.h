// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarine::demo {

// One synthesised demo sample: mono 16-bit at 44100 Hz.
struct DemoSound {
  std::string fileName;          // e.g. "kick.wav"
  std::vector<std::int16_t> pcm;
  bool loops = false;            // meant for a loop-toggle key
};

// The whole demo kit: drums, bass, plucked tones and pads, all made here.
std::vector<DemoSound> MakeDemoKit();

// Writes a canonical PCM WAV file; false when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& pcm, int rate);

}  // namespace tessarine::demo
