// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiMapping.h"

#include <algorithm>
#include <cmath>

#include "keyboard/KeyLayout.h"

namespace tessarine {

namespace {

// Translates one parsed message into one action and brings settings into range. MapMidiEvent keeps
// no state: it filters by channel first, then goes by the kind of message, and whatever it does
// not map comes back as the default action, None.
constexpr int kBendDown = 8192;  // the 14-bit value's reach below and above centre
constexpr int kBendUp = 8191;
constexpr int kMaxCcValue = 127;
constexpr int kMaxMasterVolume = 100;

}  // namespace

MidiAction MapMidiEvent(const MidiEvent& event, const MidiSettings& settings, int bendHalfWidth) {
  using Kind = MidiAction::Kind;
  if (settings.channel != midi_setting::kAllChannels && event.channel != settings.channel) return {};
  switch (event.kind) {
    case MidiEvent::Kind::NoteOn:
    case MidiEvent::Kind::NoteOff: {
      const int key = event.data1 - settings.baseNote;
      // With base note 36, note 82 is key 46, the last one, and notes 35 and 83 are dropped.
      if (key < 0 || key >= kKeyCount) return {};
      return {event.kind == MidiEvent::Kind::NoteOn ? Kind::KeyDown : Kind::KeyUp, key};
    }
    case MidiEvent::Kind::PitchBend: {
      // Back at the centre is letting go of the strip.
      if (event.data2 == 0) return {Kind::BendEnd, 0};
      // Each side has its own divisor because the range is uneven: -8192 and 8191 both reach
      // exactly the full half width.
      const double fraction = static_cast<double>(event.data2) / (event.data2 < 0 ? kBendDown : kBendUp);
      return {Kind::Bend, static_cast<int>(std::lround(fraction * bendHalfWidth))};
    }
    case MidiEvent::Kind::ControlChange:
      if (event.data1 == midi_cc::kVolume) {
        const int value = std::clamp(event.data2, 0, kMaxCcValue);
        // Scales 0..127 to 0..100 with rounding: 64 gives 50.39, so 50.
        return {Kind::MasterVolume, static_cast<int>(std::lround(value * double{kMaxMasterVolume} / kMaxCcValue))};
      }
      if (event.data1 == midi_cc::kAllSoundOff || event.data1 == midi_cc::kAllNotesOff) return {Kind::KillAll, 0};
      return {};
    case MidiEvent::Kind::Other:
      return {};
  }
  return {};
}

MidiSettings ClampMidiSettings(MidiSettings settings) {
  settings.baseNote = std::clamp(settings.baseNote, 0, 127);
  // A bad channel falls back to all channels and not to the nearest one: 17 becomes 0, not 16.
  if (settings.channel < 0 || settings.channel > 16) settings.channel = midi_setting::kAllChannels;
  return settings;
}

}  // namespace tessarine
