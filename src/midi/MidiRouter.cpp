// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiRouter.h"

namespace tessarine {

// Turns the bytes of each source into calls on the target. OnChunk feeds a chunk byte by byte to
// that source's own parser, so interleaved sources cannot garble each other's messages, and passes
// each finished event to Handle. Handle gives a note-on to a waiting learner or maps the event and
// calls the target, keeping the held keys per source on the way. An empty chunk goes to LetGoOf
// instead, which releases those keys.
void MidiRouter::OnChunk(int source, const MidiChunk& chunk) {
  if (chunk.SourceGone()) {
    LetGoOf(source);
    return;
  }
  lastArrivalUs = chunk.arrivalUs;
  MidiParser& parser = parsers[source];
  MidiEvent event;
  for (std::uint8_t i = 0; i < chunk.size && i < chunk.bytes.size(); ++i)
    if (parser.Feed(chunk.bytes[i], &event)) Handle(source, event);
}

std::bitset<kKeyCount> MidiRouter::HeldBy(int source) const {
  const auto it = held.find(source);
  return it != held.end() ? it->second : std::bitset<kKeyCount>{};
}

void MidiRouter::LetGoOf(int source) {
  // A message cut off by the source's end must not run on into the bytes of
  // the next source that gets its number.
  parsers.erase(source);
  const auto it = held.find(source);
  if (it == held.end()) return;
  // Copied and erased before the target is called, so that HeldBy already reports nothing for this
  // source during the callbacks.
  const std::bitset<kKeyCount> keys = it->second;
  held.erase(it);
  for (int key = 0; key < kKeyCount; ++key)
    if (keys.test(static_cast<std::size_t>(key))) target.MidiKeyLetGo(key);
}

void MidiRouter::Handle(int source, const MidiEvent& event) {
  // A note-on on a channel the filter stops is handled as usual, and the learner goes on waiting.
  if (learned && event.kind == MidiEvent::Kind::NoteOn &&
      (settings.channel == midi_setting::kAllChannels || event.channel == settings.channel)) {
    settings.baseNote = event.data1;
    // Taken out and cleared before the call: the callback may start another learn, which clearing
    // afterwards would wipe out.
    auto handOver = std::move(learned);
    learned = nullptr;
    handOver(event.data1);
    return;
  }
  const MidiAction action = MapMidiEvent(event, settings, bendHalfWidth);
  switch (action.kind) {
    case MidiAction::Kind::KeyDown:
      held[source].set(static_cast<std::size_t>(action.value));
      target.MidiKeyDown(action.value);
      break;
    case MidiAction::Kind::KeyUp:
      // Looked up with find, since operator[] would add an entry for a source that holds nothing.
      if (const auto it = held.find(source); it != held.end()) it->second.reset(static_cast<std::size_t>(action.value));
      target.MidiKeyUp(action.value);
      break;
    case MidiAction::Kind::Bend:
      target.MidiBend(action.value);
      break;
    case MidiAction::Kind::BendEnd:
      target.MidiBendEnd();
      break;
    case MidiAction::Kind::MasterVolume:
      target.MidiMasterVolume(action.value);
      break;
    case MidiAction::Kind::KillAll:
      // Every key is stopped: nothing is held any more, from any source.
      held.clear();
      target.MidiKillAll();
      break;
    case MidiAction::Kind::None:
      break;
  }
}

}  // namespace tessarine
