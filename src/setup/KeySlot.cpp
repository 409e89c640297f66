// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/KeySlot.h"

#include <algorithm>

#include "setup/Setup.h"

namespace tessarine {

namespace {

// The settings group in record order, from offset 2; one table keeps the
// encoder and the decoder in step.
constexpr std::int16_t KeySlot::* kSettingsInRecordOrder[] = {
    &KeySlot::reserved, &KeySlot::note,      &KeySlot::fineTune,  &KeySlot::volume,
    &KeySlot::playMode, &KeySlot::sampleIndex, &KeySlot::pan,     &KeySlot::muted,
    &KeySlot::bendRange, &KeySlot::bendShift, &KeySlot::spare,
};
// The first two bytes of a record are not settings, so the table's eleven 16-bit fields fill
// offsets 2 to 23.
constexpr std::size_t kSettingsOffset = 2;

}  // namespace

void HoldKeySettingsAsRead(KeySlot& slot) {
  slot.note = std::clamp<std::int16_t>(slot.note, 0, key_range::kMaxNote);
  // A latched code drops to its idle partner, 993 to 994 here and 995 to 996 below, so looping is
  // kept.
  if (slot.playMode == play_mode::kToggleLatched) slot.playMode = play_mode::kToggle;
  if (slot.playMode == play_mode::kLoopToggleLatched) slot.playMode = play_mode::kLoopToggle;
  // Unlike its neighbours, pan is not clamped to the nearest end: 250 becomes 100, not 200.
  if (slot.pan < key_range::kMinPan || slot.pan > key_range::kMaxPan) slot.pan = key_range::kCentrePan;
  slot.bendShift = std::clamp(slot.bendShift, key_range::kMinBendShift, key_range::kMaxBendShift);
  slot.bendRange = std::clamp<std::int16_t>(slot.bendRange, 0, key_range::kMaxBendRange);
}

void HoldKeySettingsInRange(KeySlot& slot) {
  HoldKeySettingsAsRead(slot);
  slot.fineTune = std::clamp(slot.fineTune, key_range::kMinFineTune, key_range::kMaxFineTune);
  slot.volume = std::clamp<std::int16_t>(slot.volume, 0, key_range::kMaxVolume);
  // The codes run from 991 to 996 without gaps and the latched two are already gone, so testing
  // both ends is enough; 0 or 1000 becomes 994.
  if (slot.playMode < play_mode::kRepeatWhileHeld || slot.playMode > play_mode::kLoopToggle)
    slot.playMode = play_mode::kToggle;
  slot.muted = slot.muted != 0 ? 1 : 0;
}

std::array<std::uint8_t, kKeySlotRecordSize> EncodeKeySlotRecord(const KeySlot& slot) {
  // Zero-filled because the loop writes the settings alone; bytes 0, 1 and 24 to 43 stay zero
  // whatever the slot holds.
  std::array<std::uint8_t, kKeySlotRecordSize> record{};
  std::size_t at = kSettingsOffset;
  for (auto field : kSettingsInRecordOrder) {
    // Going through unsigned keeps the two's complement bits of a negative setting: a fineTune of
    // -100 is 0xFF9C, stored as 9C FF.
    const auto value = static_cast<std::uint16_t>(slot.*field);
    record[at++] = static_cast<std::uint8_t>(value & 0xFF);
    record[at++] = static_cast<std::uint8_t>(value >> 8);
  }
  return record;
}

bool DecodeKeySlotRecord(std::span<const std::uint8_t> block, KeySlot& target) {
  // This check also keeps the unchecked indexing below within the block.
  if (block.size() != kKeySlotRecordSize) return false;
  // Starting from target's own values leaves fields outside the table as they were.
  KeySlot decoded = target;
  std::size_t at = kSettingsOffset;
  for (auto field : kSettingsInRecordOrder) {
    const auto value = static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
    decoded.*field = static_cast<std::int16_t>(value);
    at += 2;
  }
  // No range is checked in this function, so the caller has to hold the values, as
  // HoldKeySettingsInRange does for a pasted key.
  Setup::CopyKeySettings(decoded, target);
  return true;
}

}  // namespace tessarine
