// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessarine {

class SoundBuffer;

// Play-mode codes; the panel's four-position selector writes the idle code.
namespace play_mode {
inline constexpr std::int16_t kRepeatWhileHeld = 991;
inline constexpr std::int16_t kGate = 992;
inline constexpr std::int16_t kToggleLatched = 993;
inline constexpr std::int16_t kToggle = 994;
inline constexpr std::int16_t kLoopToggleLatched = 995;
inline constexpr std::int16_t kLoopToggle = 996;
}  // namespace play_mode

// The ranges of a key's settings, to which they are held when they come
// from outside the program (a setup file, another program's clipboard
// block), so that no later use indexes a table, shifts out of range or
// shows a value no control can hold.
namespace key_range {
inline constexpr std::int16_t kMaxNote = 127;
inline constexpr std::int16_t kMinFineTune = -100;
inline constexpr std::int16_t kMaxFineTune = 100;
inline constexpr std::int16_t kMaxVolume = 100;
inline constexpr std::int16_t kMinPan = 1;
inline constexpr std::int16_t kMaxPan = 200;
inline constexpr std::int16_t kCentrePan = 100;
inline constexpr std::int16_t kMinBendShift = 1;
inline constexpr std::int16_t kMaxBendShift = 20;
inline constexpr std::int16_t kMaxBendRange = 48;
}  // namespace key_range

// One key's persistent settings (reserved through spare) and the run-time
// state of its voice, which the sound engine keeps in the same record.
struct KeySlot {
  std::uint8_t voiceReady = 0;
  std::uint8_t pad = 0;
  std::int16_t reserved = 0;
  std::int16_t note = 60;
  std::int16_t fineTune = 0;
  std::int16_t volume = 70;
  std::int16_t playMode = play_mode::kToggle;
  std::int16_t sampleIndex = 0;
  std::int16_t pan = 100;
  std::int16_t muted = 0;
  std::int16_t bendRange = 0;
  std::int16_t bendShift = 8;
  std::int16_t spare = 1;
  std::uint32_t heldFrequency = 0;
  std::int32_t startFrequency = 0;
  std::int32_t fadeOutLevel = 0;
  std::int32_t fadeInRemaining = 0;
};

// What a setup file read holds a key to: the note and the bend settings
// clamped (they index and shift), a pan outside its range centred, a latched
// play mode made idle. The rest is kept as the file has it, as it always was.
void HoldKeySettingsAsRead(KeySlot& slot);
// What a pasted key is held to, since clipboard bytes may be anything: the
// file's rule, and also fine tune and volume clamped, an unknown play mode
// the toggle, mute 0 or 1. reserved, sampleIndex (outside the list: no
// sound) and spare may be anything.
void HoldKeySettingsInRange(KeySlot& slot);

// The 44-byte little-endian record that travels on the clipboard: voiceReady,
// pad, the eleven settings, then 20 bytes of run-time state (zero on encode).
inline constexpr std::size_t kKeySlotRecordSize = 44;
std::array<std::uint8_t, kKeySlotRecordSize> EncodeKeySlotRecord(const KeySlot& slot);
// Reads the settings group of a record into target (as CopyKeySettings does);
// false, and target untouched, unless the block is exactly 44 bytes.
bool DecodeKeySlotRecord(std::span<const std::uint8_t> block, KeySlot& target);

}  // namespace tessarine
