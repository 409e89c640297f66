// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace tessarine {

// One channel message, complete. channel is 1..16.
struct MidiEvent {
  enum class Kind { NoteOff, NoteOn, ControlChange, PitchBend, Other };
  Kind kind = Kind::Other;
  int channel = 1;
  int data1 = 0;  // note or controller number
  int data2 = 0;  // velocity or controller value; for PitchBend the 14-bit value -8192..8191
};

// Turns one source's byte stream into channel messages: running status,
// real-time bytes in the middle of a message, SysEx and the other system
// messages skipped, stray data bytes dropped. Note-on with velocity 0 is
// reported as a note-off. GUI thread; one parser per source.
class MidiParser {
 public:
  // Feeds one byte; true when it completes a message, then stored in *event.
  bool Feed(std::uint8_t byte, MidiEvent* event);

 private:
  std::uint8_t status = 0;  // running status; 0 = none
  bool inSysex = false;
  int skip = 0;             // data bytes of a system common message still to skip
  int count = 0;            // data bytes received of the current message
  std::uint8_t data[2] = {0, 0};
};

}  // namespace tessarine
