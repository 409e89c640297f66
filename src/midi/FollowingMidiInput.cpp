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
  SeenSink(MidiChunkSink& next, std::set<int>& present) : sink(next), seen(present) {}
  void OnChunk(int source, const MidiChunk& chunk) override {
    if (chunk.SourceGone())
      seen.erase(source);
    else
      seen.insert(source);
    sink.OnChunk(source, chunk);
  }

 private:
  MidiChunkSink& sink;
  std::set<int>& seen;
};

}  // namespace

FollowingMidiInput::FollowingMidiInput(MidiOptions midiOptions, std::string firstSource, Opener opener,
                                       SoundApi soundNow, Teller teller, MidiWaker* drainWaker)
    : options(std::move(midiOptions)),
      source(std::move(firstSource)),
      open(std::move(opener)),
      soundApi(std::move(soundNow)),
      tell(std::move(teller)),
      waker(drainWaker) {}

std::string FollowingMidiInput::Wanted(const Sound& sound) const { return ChooseMidiApi(options, sound.api); }

bool FollowingMidiInput::Open(std::string* error) {
  wanted = Wanted(soundApi());
  if (source == midi_setting::kNoInput) return true;
  return Replace(wanted, error);
}

bool FollowingMidiInput::Replace(const std::string& api, std::string* error) {
  // A lost JACK client still holds its name until it is closed.
  if (current && current->Lost()) Retire();
  openOwed = false;
  std::unique_ptr<MidiInput> next = open(api, error);
  if (!next) {
    problem = *error;
    return false;
  }
  next->SelectSource(source);
  Retire();
  current = std::move(next);
  problem.clear();
  return true;
}

void FollowingMidiInput::LetGoOfSources() {
  if (!current) return;
  class Keep final : public MidiChunkSink {
   public:
    explicit Keep(std::vector<Pending>& kept) : into(kept) {}
    void OnChunk(int source, const MidiChunk& chunk) override { into.push_back({source, chunk}); }

   private:
    std::vector<Pending>& into;
  } keep(pending);
  SeenSink tracked(keep, seen);
  current->Drain(tracked);
  const std::int64_t now = MidiNowUs();
  for (int gone : seen) pending.push_back({gone, MidiChunk::Gone(now)});
  seen.clear();
  if (waker != nullptr && !pending.empty()) waker->Wake();
}

void FollowingMidiInput::Retire() {
  if (!current) return;
  LetGoOfSources();
  droppedBefore += current->Dropped();
  current.reset();
}

void FollowingMidiInput::Drain(MidiChunkSink& sink) {
  std::vector<Pending> before;
  before.swap(pending);
  for (const Pending& p : before) sink.OnChunk(p.source, p.chunk);
  if (current) {
    SeenSink tracked(sink, seen);
    current->Drain(tracked);
  }
  const std::uint64_t dropped = Dropped();
  if (dropped > 0 && !droppedTold) {
    droppedTold = true;
    tell("tessarine: " + std::to_string(dropped) +
         " MIDI messages were lost: more came at once than could be taken in (MIDI Input... shows the count)");
  }
}

void FollowingMidiInput::Poll() {
  // Let go at once, with the notes its sources hold, and not only once the
  // sound is back: by then they would sound again.
  if (current && current->Lost()) Retire();
  if (current) current->Poll();
  if (!current && source == midi_setting::kNoInput) return;
  const Sound sound = soundApi();
  if (!sound.playing) return;
  const std::string api = Wanted(sound);
  const bool moved = current ? current->ApiName() != api : api != wanted;
  // An ALSA sequencer missing at the start does not come later; a JACK
  // server does, and one that stopped may start again.
  const bool retry = !current && (api == midi_option::kJack || openOwed);
  if (!moved && !retry) return;
  wanted = api;
  std::string error;
  if (Replace(api, &error)) tell("tessarine: MIDI input on " + api + " now");
}

std::vector<std::string> FollowingMidiInput::Sources() {
  return current ? current->Sources() : std::vector<std::string>{};
}

void FollowingMidiInput::SelectSource(const std::string& newSource) {
  const bool wasOff = source == midi_setting::kNoInput;
  source = newSource;
  if (current) {
    // The sources chosen so far may go with the change.
    LetGoOfSources();
    current->SelectSource(newSource);
    return;
  }
  // Without an input for want of a MIDI system, the polls go on trying.
  if (!wasOff || source == midi_setting::kNoInput) return;
  // Off until now: opened on the sound's API, once the sound plays.
  openOwed = true;
  const Sound sound = soundApi();
  wanted = Wanted(sound);
  std::string error;
  if (sound.playing) Replace(wanted, &error);
}

std::string FollowingMidiInput::ApiName() const { return current ? current->ApiName() : wanted; }

std::uint64_t FollowingMidiInput::Dropped() const { return droppedBefore + (current ? current->Dropped() : 0); }

std::string FollowingMidiInput::Problem() const {
  if (current && current->Lost())
    return current->ApiName() == midi_option::kJack ? "the JACK server stopped" : "the MIDI system went away";
  if (current) return {};
  if (source == midi_setting::kNoInput) return {};
  return problem;
}

}  // namespace tessarine
