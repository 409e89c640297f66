// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiParser.h"

namespace tessarine {

namespace {

// Data bytes a channel message takes, by its status' high nibble.
int DataLength(std::uint8_t status) {
  const int type = status >> 4;
  return type == 0xC || type == 0xD ? 1 : 2;
}

// Data bytes the system common messages carry (0xF1..0xF6); they are skipped.
int SystemCommonLength(std::uint8_t status) {
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

bool MidiParser::Feed(std::uint8_t byte, MidiEvent* event) {
  if (byte >= 0xF8) return false;  // real time: may come anywhere, changes nothing
  if (byte == 0xF0) {
    inSysex = true;
    status = 0;
    return false;
  }
  if (byte >= 0xF1) {
    // End of SysEx or a system common message: both cancel running status.
    inSysex = false;
    status = 0;
    skip = SystemCommonLength(byte);
    return false;
  }
  if (byte >= 0x80) {
    inSysex = false;
    skip = 0;
    status = byte;
    count = 0;
    return false;
  }
  if (inSysex) return false;
  if (skip > 0) {
    --skip;
    return false;
  }
  if (status == 0) return false;  // a data byte with no status before it
  data[count++] = byte;
  if (count < DataLength(status)) return false;
  count = 0;

  event->channel = (status & 0x0F) + 1;
  event->data1 = data[0];
  event->data2 = data[1];
  switch (status >> 4) {
    case 0x8:
      event->kind = MidiEvent::Kind::NoteOff;
      break;
    case 0x9:
      event->kind = data[1] == 0 ? MidiEvent::Kind::NoteOff : MidiEvent::Kind::NoteOn;
      break;
    case 0xB:
      event->kind = MidiEvent::Kind::ControlChange;
      break;
    case 0xE:
      event->kind = MidiEvent::Kind::PitchBend;
      event->data1 = 0;
      event->data2 = (data[0] | (data[1] << 7)) - 8192;
      break;
    default:
      event->kind = MidiEvent::Kind::Other;
      event->data2 = DataLength(status) == 2 ? data[1] : 0;
      break;
  }
  return true;
}

}  // namespace tessarine
