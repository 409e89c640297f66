// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/FollowingMidiInput.h"

#include <utility>

#include "midi/AdapterSupport.h"
#include "midi/MidiMapping.h"

namespace tessarine {

namespace {

// Passes chunks on and keeps which sources are there.
class SeenSink final : public MidiChunkSink {
 public:
  SeenSink(MidiChunkSink& sink, std::set<int>& seen) : sink_(sink), seen_(seen) {}
  void OnChunk(int source, const MidiChunk& chunk) override {
    if (chunk.SourceGone())
      seen_.erase(source);
    else
      seen_.insert(source);
    sink_.OnChunk(source, chunk);
  }

 private:
  MidiChunkSink& sink_;
  std::set<int>& seen_;
};

}  // namespace

FollowingMidiInput::FollowingMidiInput(MidiOptions options, std::string source, Opener open, SoundApi soundApi,
                                       Teller tell, MidiWaker* waker)
    : options_(std::move(options)),
      source_(std::move(source)),
      open_(std::move(open)),
      soundApi_(std::move(soundApi)),
      tell_(std::move(tell)),
      waker_(waker) {}

std::string FollowingMidiInput::Wanted(const Sound& sound) const { return ChooseMidiApi(options_, sound.api); }

bool FollowingMidiInput::Open(std::string* error) {
  wanted_ = Wanted(soundApi_());
  if (source_ == midi_setting::kNoInput) return true;
  return Replace(wanted_, error);
}

bool FollowingMidiInput::Replace(const std::string& api, std::string* error) {
  // A lost JACK client still holds its name until it is closed.
  if (current_ && current_->Lost()) Retire();
  openOwed_ = false;
  std::unique_ptr<MidiInput> next = open_(api, error);
  if (!next) {
    problem_ = *error;
    return false;
  }
  next->SelectSource(source_);
  Retire();
  current_ = std::move(next);
  problem_.clear();
  return true;
}

void FollowingMidiInput::LetGoOfSources() {
  if (!current_) return;
  class Keep final : public MidiChunkSink {
   public:
    explicit Keep(std::vector<Pending>& into) : into_(into) {}
    void OnChunk(int source, const MidiChunk& chunk) override { into_.push_back({source, chunk}); }

   private:
    std::vector<Pending>& into_;
  } keep(pending_);
  SeenSink seen(keep, seen_);
  current_->Drain(seen);
  const std::int64_t now = MidiNowUs();
  for (int source : seen_) pending_.push_back({source, MidiChunk::Gone(now)});
  seen_.clear();
  if (waker_ != nullptr && !pending_.empty()) waker_->Wake();
}

void FollowingMidiInput::Retire() {
  if (!current_) return;
  LetGoOfSources();
  droppedBefore_ += current_->Dropped();
  current_.reset();
}

void FollowingMidiInput::Drain(MidiChunkSink& sink) {
  std::vector<Pending> before;
  before.swap(pending_);
  for (const Pending& p : before) sink.OnChunk(p.source, p.chunk);
  if (current_) {
    SeenSink seen(sink, seen_);
    current_->Drain(seen);
  }
  const std::uint64_t dropped = Dropped();
  if (dropped > 0 && !droppedTold_) {
    droppedTold_ = true;
    tell_("tessarine: " + std::to_string(dropped) +
          " MIDI messages were lost: more came at once than could be taken in (MIDI Input... shows the count)");
  }
}

void FollowingMidiInput::Poll() {
  // Let go at once, with the notes its sources hold, and not only once the
  // sound is back: by then they would sound again.
  if (current_ && current_->Lost()) Retire();
  if (current_) current_->Poll();
  if (!current_ && source_ == midi_setting::kNoInput) return;
  const Sound sound = soundApi_();
  if (!sound.playing) return;
  const std::string api = Wanted(sound);
  const bool moved = current_ ? current_->ApiName() != api : api != wanted_;
  // An ALSA sequencer missing at the start does not come later; a JACK
  // server does, and one that stopped may start again.
  const bool retry = !current_ && (api == midi_option::kJack || openOwed_);
  if (!moved && !retry) return;
  wanted_ = api;
  std::string error;
  if (Replace(api, &error)) tell_("tessarine: MIDI input on " + api + " now");
}

std::vector<std::string> FollowingMidiInput::Sources() {
  return current_ ? current_->Sources() : std::vector<std::string>{};
}

void FollowingMidiInput::SelectSource(const std::string& source) {
  const bool wasOff = source_ == midi_setting::kNoInput;
  source_ = source;
  if (current_) {
    // The sources chosen so far may go with the change.
    LetGoOfSources();
    current_->SelectSource(source);
    return;
  }
  // Without an input for want of a MIDI system, the polls go on trying.
  if (!wasOff || source_ == midi_setting::kNoInput) return;
  // Off until now: opened on the sound's API, once the sound plays.
  openOwed_ = true;
  const Sound sound = soundApi_();
  wanted_ = Wanted(sound);
  std::string error;
  if (sound.playing) Replace(wanted_, &error);
}

std::string FollowingMidiInput::ApiName() const { return current_ ? current_->ApiName() : wanted_; }

std::uint64_t FollowingMidiInput::Dropped() const { return droppedBefore_ + (current_ ? current_->Dropped() : 0); }

std::string FollowingMidiInput::Problem() const {
  if (current_ && current_->Lost())
    return current_->ApiName() == midi_option::kJack ? "the JACK server stopped" : "the MIDI system went away";
  if (current_) return {};
  if (source_ == midi_setting::kNoInput) return {};
  return problem_;
}

}  // namespace tessarine
