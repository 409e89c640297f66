// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "midi/MidiParser.h"
#include "platform/MidiSettings.h"

namespace tessarine {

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
