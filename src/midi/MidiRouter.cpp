// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiRouter.h"

namespace tessarine {

void MidiRouter::OnChunk(int source, const MidiChunk& chunk) {
  if (chunk.SourceGone()) {
    LetGoOf(source);
    return;
  }
  lastArrivalUs_ = chunk.arrivalUs;
  MidiParser& parser = parsers_[source];
  MidiEvent event;
  for (std::uint8_t i = 0; i < chunk.size && i < chunk.bytes.size(); ++i)
    if (parser.Feed(chunk.bytes[i], &event)) Handle(source, event);
}

std::bitset<kKeyCount> MidiRouter::HeldBy(int source) const {
  const auto it = held_.find(source);
  return it != held_.end() ? it->second : std::bitset<kKeyCount>{};
}

void MidiRouter::LetGoOf(int source) {
  // A message cut off by the source's end must not run on into the bytes of
  // the next source that gets its number.
  parsers_.erase(source);
  const auto it = held_.find(source);
  if (it == held_.end()) return;
  const std::bitset<kKeyCount> keys = it->second;
  held_.erase(it);
  for (int key = 0; key < kKeyCount; ++key)
    if (keys.test(static_cast<std::size_t>(key))) target_.MidiKeyLetGo(key);
}

void MidiRouter::Handle(int source, const MidiEvent& event) {
  if (learned_ && event.kind == MidiEvent::Kind::NoteOn &&
      (settings_.channel == midi_setting::kAllChannels || event.channel == settings_.channel)) {
    settings_.baseNote = event.data1;
    auto learned = std::move(learned_);
    learned_ = nullptr;
    learned(event.data1);
    return;
  }
  const MidiAction action = MapMidiEvent(event, settings_, bendHalfWidth_);
  switch (action.kind) {
    case MidiAction::Kind::KeyDown:
      held_[source].set(static_cast<std::size_t>(action.value));
      target_.MidiKeyDown(action.value);
      break;
    case MidiAction::Kind::KeyUp:
      if (const auto it = held_.find(source); it != held_.end())
        it->second.reset(static_cast<std::size_t>(action.value));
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
      // Every key is stopped: nothing is held any more, from any source.
      held_.clear();
      target_.MidiKillAll();
      break;
    case MidiAction::Kind::None:
      break;
  }
}

}  // namespace tessarine
