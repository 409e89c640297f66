// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace tessarine {

// One recorded action on a voice; time in 1/60 s since the first action.
struct PerformanceEvent {
  std::int32_t time = 0;
  std::int16_t key = 0;
  std::uint8_t type = 0;
  std::int32_t value = 0;
};

namespace event_type {
inline constexpr std::uint8_t kKeyUp = 0;
inline constexpr std::uint8_t kKeyDown = 1;
inline constexpr std::uint8_t kMute = 2;
inline constexpr std::uint8_t kUnmute = 3;
inline constexpr std::uint8_t kPitchBend = 4;
inline constexpr std::uint8_t kHoldPitch = 5;
inline constexpr std::uint8_t kPan = 6;
inline constexpr std::uint8_t kLevel = 7;
inline constexpr std::uint8_t kMasterVolume = 8;
inline constexpr std::uint8_t kKillAllSounds = 9;
inline constexpr std::uint8_t kStopKey = 10;
}  // namespace event_type

// count, lastIndex and playCursor are 16-bit: a performance holds at most this.
inline constexpr int kMaxPerformanceEvents = 32767;
// Recorded keys are key indexes 0..46, as the setup's key slots.
inline constexpr int kEventKeyCount = 47;

}  // namespace tessarine
