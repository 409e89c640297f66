// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/FollowingMidiInput.h"

#include <utility>

namespace tessarine {

// Holds one current input and swaps it for another when the sound's API changes or the input is
// lost. Open and Poll both go through Replace, while the other calls pass to the current input if
// there is one. The source text is kept here as well, so that each newly opened input gets the
// same selection.
FollowingMidiInput::FollowingMidiInput(MidiOptions options, std::string source, Opener open, SoundApi soundApi,
                                       Teller tell)
    : options_(std::move(options)),
      source_(std::move(source)),
      open_(std::move(open)),
      soundApi_(std::move(soundApi)),
      tell_(std::move(tell)) {}

std::string FollowingMidiInput::Wanted(const Sound& sound) const { return ChooseMidiApi(options_, sound.api); }

bool FollowingMidiInput::Open(std::string* error) {
  wanted_ = Wanted(soundApi_());
  return Replace(wanted_, error);
}

bool FollowingMidiInput::Replace(const std::string& api, std::string* error) {
  // A lost JACK client still holds its name until it is closed.
  if (current_ && current_->Lost()) current_.reset();
  // A working input stays in place while the next one opens, so a failed open does not cost it.
  std::unique_ptr<MidiInput> next = open_(api, error);
  if (!next) return false;
  next->SelectSource(source_);
  current_ = std::move(next);
  return true;
}

void FollowingMidiInput::Drain(MidiChunkSink& sink) {
  if (current_) current_->Drain(sink);
}

void FollowingMidiInput::Poll() {
  if (current_ && !current_->Lost()) current_->Poll();
  const Sound sound = soundApi_();
  if (!sound.playing) return;
  const std::string api = Wanted(sound);
  // Without an input, the comparison is with the API last asked for, so a failed ALSA open is not
  // repeated at each poll. With one, a failed move still counts as moved next time and is tried
  // again.
  const bool moved = current_ ? current_->ApiName() != api : api != wanted_;
  // An ALSA sequencer missing at the start does not come later; a JACK
  // server does, and one that stopped may start again.
  const bool retry = current_ ? current_->Lost() : api == midi_option::kJack;
  if (!moved && !retry) return;
  wanted_ = api;
  std::string error;
  if (Replace(api, &error)) tell_("tessarine: MIDI input on " + api + " now");
}

std::vector<std::string> FollowingMidiInput::Sources() {
  return current_ ? current_->Sources() : std::vector<std::string>{};
}

void FollowingMidiInput::SelectSource(const std::string& source) {
  source_ = source;
  if (current_) current_->SelectSource(source);
}

std::string FollowingMidiInput::ApiName() const { return current_ ? current_->ApiName() : wanted_; }

}  // namespace tessarine
