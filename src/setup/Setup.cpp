// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/Setup.h"

namespace tessarine {

// Starts key k on sample k, so key 5 plays sample 5, and copies one key's settings onto another.
Setup::Setup() {
  for (int k = 0; k < kKeyCount; ++k) keys[k].sampleIndex = static_cast<std::int16_t>(k);
}

Setup::~Setup() = default;

void Setup::CopyKeySettings(const KeySlot& source, KeySlot& target) {
  target.voiceReady = 0;
  target.pad = 0;
  // Assigned field by field, since assigning the whole struct would also overwrite the target's
  // heldFrequency and fade state.
  target.reserved = source.reserved;
  target.note = source.note;
  target.fineTune = source.fineTune;
  target.volume = source.volume;
  target.playMode = source.playMode;
  target.sampleIndex = source.sampleIndex;
  target.pan = source.pan;
  target.muted = source.muted;
  target.bendRange = source.bendRange;
  target.bendShift = source.bendShift;
  target.spare = source.spare;
}

}  // namespace tessarine
