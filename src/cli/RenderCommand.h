// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/OptionResult.h"

namespace tessarine {

class Performance;

// "Start Sounds at Once" for this run, for the window as for a render.
inline constexpr std::string_view kStartAtOnceOption = "--start-at-once";

// The window's --start-at-once, wherever it stands. Meant to be the last of
// the option parsers: it sees every argument the others leave, and the first
// of those names the mode; under --render it takes nothing, the render reads
// the option among its own.
class StartAtOnceOption {
 public:
  OptionResult Parse(std::string_view arg);
  bool On() const { return on; }

 private:
  std::optional<bool> rendering;  // known from the first argument left to the mode
  bool on = false;
};

// tessarine --render SETUP.tsn OUT.wav [--sounds DIR] [--rate HZ] [--tail-ms MS] [--start-at-once]
// Plays the setup's recorded performance through the engine in virtual time
// and streams the mix to a 16-bit stereo PCM WAV file as it goes. A render
// that could outgrow a WAV file is refused before anything is written. Notes
// go to stderr. Returns the exit code: 0 on success, 1 when the setup cannot
// be read, the render would not fit or the output cannot be written, 2 for bad
// arguments.
int RunRender(int argc, char** argv);

// The millisecond tick on which playback, started at 0 ms, stops.
std::int64_t PlaybackEndMs(const Performance& performance);
// Frames of the longest render the performance can make: playback, then the
// whole tail (a voice that never stops).
std::uint64_t LongestRenderFrames(const Performance& performance, std::uint32_t rate, std::int64_t tailMs);

}  // namespace tessarine
