// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tunable numbers of the software sound device, each in one place.
#include <cstdint>

namespace tessarine::mixer {

// Volume and pan changes glide over this long, so a step in level never clicks.
inline constexpr double kRampSeconds = 0.002;
// A pass started with mixer::kPlayRampIn rises from silence over this long:
// enough to take the click off a sample that does not begin at zero, short
// beside the time a key takes to sound.
inline constexpr double kStartRampSeconds = 0.0005;
// A stop, a rewind or a restart of a sounding voice fades the old sound out
// over this long instead of cutting it.
inline constexpr double kStopFadeSeconds = 0.002;
// Voices that have ever played at the same time (slots the audio thread scans).
inline constexpr std::uint32_t kMaxVoices = 1024;
// Largest static buffer accepted, as the original device allowed.
inline constexpr std::uint32_t kMaxBufferBytes = 0x0FFFFFFF;
// All sample buffers together may take this share of physical memory at
// most (a quarter), so a folder of huge files cannot push the machine into
// swap; the environment variable overrides it in megabytes.
inline constexpr std::uint64_t kSampleMemoryShare = 4;
inline constexpr const char* kSampleMemoryVariable = "TESSARINE_SAMPLE_MEMORY_MB";
// Loading stops this far short of the process's own limits (address space,
// data), so the window and the note that says some sounds failed still
// find memory.
inline constexpr std::uint64_t kMemoryReserve = std::uint64_t{64} << 20;
// The ceiling when physical memory cannot be asked.
inline constexpr std::uint64_t kFallbackSampleMemory = std::uint64_t{1} << 30;
// Frames rendered per step when the output wants 16-bit samples.
inline constexpr std::uint32_t kScratchFrames = 512;
// Play positions are fixed point: frame index above, fraction below.
inline constexpr int kFractionBits = 32;
// Output rates the device can be opened at.
inline constexpr std::uint32_t kMinOutputRate = 8000;
inline constexpr std::uint32_t kMaxOutputRate = 384000;

}  // namespace tessarine::mixer
