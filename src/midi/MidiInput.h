// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "midi/MidiQueue.h"

namespace tessarine {

// Wakes the GUI thread from a MIDI library's thread; the GUI side answers by
// draining the input. May be called for every message; the waker folds them.
class MidiWaker {
 public:
  virtual ~MidiWaker() = default;
  virtual void Wake() = 0;  // MIDI thread
};

// Receives the drained chunks, each with the number of the source it came
// from (so that running status never crosses from one source to another).
// A source that goes away ends with a MidiChunk::SourceGone chunk.
class MidiChunkSink {
 public:
  virtual ~MidiChunkSink() = default;
  virtual void OnChunk(int source, const MidiChunk& chunk) = 0;  // GUI thread
};

// A second input beside the keyboard: the MIDI system's ports. The library's
// threads only queue what arrives and wake the GUI thread; everything else
// runs on the GUI thread.
class MidiInput {
 public:
  virtual ~MidiInput() = default;
  // Hands every chunk that has arrived to sink, in arrival order per source.  // GUI thread
  virtual void Drain(MidiChunkSink& sink) = 0;
  // Connects to sources that appeared since the last call (hot-plug) and lets
  // go of vanished ones. About once a second.  // GUI thread
  virtual void Poll() = 0;
  // The sources a controller can be connected from, by name.  // GUI thread
  virtual std::vector<std::string> Sources() = 0;
  // Which sources feed the program: empty = every hardware source, a name
  // or number as --midi-input takes it, or "none".  // GUI thread
  virtual void SelectSource(const std::string& source) = 0;
  // "alsa" or "jack".
  virtual std::string ApiName() const = 0;
  // The MIDI system went away under the input (a JACK server that stopped):
  // nothing arrives any more until one is opened again.  // any thread
  virtual bool Lost() const { return false; }
  // Messages lost so far: more came at once than the queues hold, or the
  // MIDI system itself could not pass them on.  // GUI thread
  virtual std::uint64_t Dropped() const { return 0; }
  // Why nothing can arrive now (no MIDI system, its server gone), in words
  // for the user; empty while the input works.  // GUI thread
  virtual std::string Problem() const { return {}; }
};

}  // namespace tessarine
