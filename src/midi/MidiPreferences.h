// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string_view>

#include "midi/MidiMapping.h"
#include "platform/SettingsStore.h"

namespace tessarine {

// The MIDI settings in the settings store, beside the default colours.
namespace midi_pref {
inline constexpr std::string_view kKey = "Tessarine\\data\\8";
inline constexpr std::string_view kBaseNote = "midiBaseNote";
inline constexpr std::string_view kChannel = "midiChannel";
inline constexpr std::string_view kInput = "midiInput";
}  // namespace midi_pref

// Missing or unreadable values yield their defaults.  // GUI thread
MidiSettings LoadMidiSettings(SettingsStore& store);
void SaveMidiSettings(SettingsStore& store, const MidiSettings& settings);

}  // namespace tessarine
