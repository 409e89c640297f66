// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiRouter.h"

namespace tessarine {

// Turns the chunks of each source into calls on the target. The bytes run through that source's
// own parser, made on its first chunk, so interleaved sources cannot mix their half-received
// messages. Each finished message then either ends learning or is mapped to one action.
void MidiRouter::OnChunk(int source, const MidiChunk& chunk) {
  lastArrivalUs_ = chunk.arrivalUs;
  MidiParser& parser = parsers_[source];
  MidiEvent event;
  for (std::uint8_t i = 0; i < chunk.size && i < chunk.bytes.size(); ++i)
    if (parser.Feed(chunk.bytes[i], &event)) Handle(event);
}

void MidiRouter::Handle(const MidiEvent& event) {
  if (learned_ && event.kind == MidiEvent::Kind::NoteOn &&
      (settings_.channel == midi_setting::kAllChannels || event.channel == settings_.channel)) {
    settings_.baseNote = event.data1;
    // Moved out and cleared before the call, so the callback may start learning again without its
    // new function being wiped afterwards.
    auto learned = std::move(learned_);
    learned_ = nullptr;
    learned(event.data1);
    return;
  }
  const MidiAction action = MapMidiEvent(event, settings_, bendHalfWidth_);
  switch (action.kind) {
    case MidiAction::Kind::KeyDown:
      target_.MidiKeyDown(action.value);
      break;
    case MidiAction::Kind::KeyUp:
      target_.MidiKeyUp(action.value);
      break;
    case MidiAction::Kind::Bend:
      target_.MidiBend(action.value);
      break;
    case MidiAction::Kind::BendEnd:
      target_.MidiBendEnd();
      break;
    case MidiAction::Kind::MasterVolume:
      target_.MidiMasterVolume(action.value);
      break;
    case MidiAction::Kind::KillAll:
      target_.MidiKillAll();
      break;
    case MidiAction::Kind::None:
      break;
  }
}

}  // namespace tessarine
