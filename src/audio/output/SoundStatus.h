// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

#include "audio/output/SoundOutput.h"

namespace tessarine {

// What the window and the sound-output settings show of the output.
struct SoundStatus {
  std::string backend;   // the back end's display name
  std::string api;       // the sound server's API as the output names it; empty for the program's own
  bool playing = false;  // false while the output is lost and the silent clock plays
  std::uint32_t rate = 0;
  std::uint64_t xruns = 0;
  std::uint32_t blockFrames = 0;    // 0: varies or not known
  std::uint32_t latencyFrames = 0;  // as the back end reports it; 0: not known

  // What `output` itself reports (api, xruns, block and latency).
  void TakeFrom(const SoundOutput& output) {
    api = output.ApiName();
    xruns = output.Xruns();
    blockFrames = output.BlockFrames();
    latencyFrames = output.LatencyFrames();
  }
};

}  // namespace tessarine
