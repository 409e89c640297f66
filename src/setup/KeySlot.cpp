// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/KeySlot.h"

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
// The eleven 16-bit settings fill offsets 2 to 23, so kKeySlotRecordSize must be at least 24.
constexpr std::size_t kSettingsOffset = 2;

}  // namespace

// Bytes outside the settings group stay zero. Each value is stored low byte first, whatever the
// machine's byte order; the cast to unsigned keeps negative values intact, so -2 is written as FE
// FF.
std::array<std::uint8_t, kKeySlotRecordSize> EncodeKeySlotRecord(const KeySlot& slot) {
  std::array<std::uint8_t, kKeySlotRecordSize> record{};
  std::size_t at = kSettingsOffset;
  for (auto field : kSettingsInRecordOrder) {
    const auto value = static_cast<std::uint16_t>(slot.*field);
    record[at++] = static_cast<std::uint8_t>(value & 0xFF);
    record[at++] = static_cast<std::uint8_t>(value >> 8);
  }
  return record;
}

bool DecodeKeySlotRecord(std::span<const std::uint8_t> block, KeySlot& target) {
  if (block.size() != kKeySlotRecordSize) return false;
  // Starting from a copy of target gives the fields outside the table their current values. Target
  // itself changes only through CopyKeySettings, and not at all when the block has the wrong size.
  KeySlot decoded = target;
  std::size_t at = kSettingsOffset;
  for (auto field : kSettingsInRecordOrder) {
    const auto value = static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
    decoded.*field = static_cast<std::int16_t>(value);
    at += 2;
  }
  Setup::CopyKeySettings(decoded, target);
  return true;
}

}  // namespace tessarine
