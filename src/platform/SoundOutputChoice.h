// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

namespace tessarine {

// The user's choice of sound output, kept in the settings: it takes effect
// when made and is used from the next start on; the command line overrides
// it at a start. Empty fields mean the program's own choice.
struct SoundOutputChoice {
  std::string api;          // as --audio-api takes it; empty: the best one there
  std::string device;       // a device's name as the API lists it; empty: its default
  std::uint32_t frames = 0;  // block size asked for; 0: the program's default
  bool operator==(const SoundOutputChoice&) const = default;
  // The block sizes that may be asked for.
  static constexpr std::uint32_t kMinFrames = 16;
  static constexpr std::uint32_t kMaxFrames = 8192;
};

}  // namespace tessarine
