// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "midi/MidiInput.h"
#include "midi/MidiOptions.h"

namespace tessarine {

// The MIDI input that goes where the sound goes. It opens the API the options
// and the sound's output choose and, at each poll, opens another one when the
// sound has since moved to (or first found) a JACK server, or its own JACK
// server went away and may be back. While the sound is away it waits for it,
// so that on a JACK server it joins the sound's client, as at the start.
// What fails is tried again at the next poll, silently; a move that
// succeeds is told once. While the source is "none" nothing is opened; a
// source chosen later opens the input then. An input let go (moved, lost) and
// a change of source let go of what their sources held: the next drain hands
// over what was still queued and then a SourceGone chunk for each source.
// GUI thread.
class FollowingMidiInput final : public MidiInput {
 public:
  // Null with the reason in `error`.
  using Opener = std::function<std::unique_ptr<MidiInput>(const std::string& api, std::string* error)>;
  // The API of the sound's output (empty for none) and whether it plays now.
  struct Sound {
    std::string api;
    bool playing = true;
  };
  using SoundApi = std::function<Sound()>;
  using Teller = std::function<void(const std::string& line)>;

  // All three callbacks are needed. drainWaker, when given, is woken when
  // there is something to drain that no MIDI thread brought (a source let go).
  FollowingMidiInput(MidiOptions midiOptions, std::string firstSource, Opener opener, SoundApi soundNow, Teller teller,
                     MidiWaker* drainWaker = nullptr);

  // Opens the first input; false (the reason in `error`) when none opened,
  // which later polls may still mend. With the source "none", opens nothing.
  bool Open(std::string* error);

  void Drain(MidiChunkSink& sink) override;
  void Poll() override;
  std::vector<std::string> Sources() override;
  void SelectSource(const std::string& newSource) override;
  std::string ApiName() const override;  // without an input, the one last asked for
  bool Lost() const override { return !current || current->Lost(); }
  // Also those of the inputs let go before. The first loss is told once.
  std::uint64_t Dropped() const override;
  std::string Problem() const override;

 private:
  struct Pending {
    int source;
    MidiChunk chunk;
  };
  std::string Wanted(const Sound& sound) const;
  bool Replace(const std::string& api, std::string* error);
  // What the current input's sources hold is let go: its queued chunks and a
  // SourceGone for each source into pending.
  void LetGoOfSources();
  // The current input closed, after LetGoOfSources.
  void Retire();

  MidiOptions options;
  std::string source;
  Opener open;
  SoundApi soundApi;
  Teller tell;
  MidiWaker* waker;
  std::string wanted;   // the API asked of the last open
  std::string problem;  // why the last open failed
  std::unique_ptr<MidiInput> current;
  std::set<int> seen;  // the current input's sources that have brought anything
  std::vector<Pending> pending;
  std::uint64_t droppedBefore = 0;
  bool droppedTold = false;
  bool openOwed = false;  // a source was chosen while off, not opened yet
};

}  // namespace tessarine
