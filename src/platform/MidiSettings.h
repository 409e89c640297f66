// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

namespace midi_setting {
inline constexpr int kDefaultBaseNote = 36;  // C2: notes 36..82 play the 47 keys
inline constexpr int kAllChannels = 0;
inline constexpr const char* kNoInput = "none";
}  // namespace midi_setting

// What the user chose in "MIDI Input...", kept in the settings: the note of
// key 0, the channel listened to (0 = all, else 1..16) and the source (empty
// = every hardware source, a name or a number, or "none").
struct MidiSettings {
  int baseNote = midi_setting::kDefaultBaseNote;
  int channel = midi_setting::kAllChannels;
  std::string source;
  bool operator==(const MidiSettings&) const = default;
};

}  // namespace tessarine
