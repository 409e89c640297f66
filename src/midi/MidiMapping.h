// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "midi/MidiParser.h"

namespace tessarine {

namespace midi_setting {
inline constexpr int kDefaultBaseNote = 36;  // C2: notes 36..82 play the 47 keys
inline constexpr int kAllChannels = 0;
inline constexpr const char* kNoInput = "none";
}  // namespace midi_setting

// What the user chose in "MIDI Input...": the note of key 0, the channel
// listened to (0 = all, else 1..16) and the source (empty = every hardware
// source, a name or a number, or "none").
struct MidiSettings {
  int baseNote = midi_setting::kDefaultBaseNote;
  int channel = midi_setting::kAllChannels;
  std::string source;
  bool operator==(const MidiSettings&) const = default;
};

// What one MIDI message asks of the program.
struct MidiAction {
  enum class Kind { None, KeyDown, KeyUp, Bend, BendEnd, MasterVolume, KillAll };
  Kind kind = Kind::None;
  int value = 0;  // the key; the strip's value for Bend; 0..100 for MasterVolume
  bool operator==(const MidiAction&) const = default;
};

namespace midi_cc {
inline constexpr int kVolume = 7;
inline constexpr int kAllSoundOff = 120;
inline constexpr int kAllNotesOff = 123;
}  // namespace midi_cc

// The mapping from messages to the program's actions. Velocity is not used:
// a key has one loudness, its volume setting. bendHalfWidth is half the
// width of the pitch-bend strip in pixels: full bend is a drag from the
// strip's centre to its edge.
MidiAction MapMidiEvent(const MidiEvent& event, const MidiSettings& settings, int bendHalfWidth);

// A stored or typed setting made valid: base note 0..127, channel 0..16.
MidiSettings ClampMidiSettings(MidiSettings settings);

}  // namespace tessarine
