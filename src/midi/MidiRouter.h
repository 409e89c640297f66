// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>

#include "keyboard/KeyLayout.h"
#include "midi/MidiInput.h"
#include "midi/MidiMapping.h"
#include "midi/MidiParser.h"

namespace tessarine {

// Where the MIDI actions land: the same paths the keyboard, the pitch-bend
// strip, the master dial and the kill button take. GUI thread.
class MidiTarget {
 public:
  virtual ~MidiTarget() = default;
  virtual void MidiKeyDown(int key) = 0;
  virtual void MidiKeyUp(int key) = 0;
  // A key whose source went away while holding it: let go as a plain
  // release, whatever modifier keys are held at the PC keyboard.
  virtual void MidiKeyLetGo(int key) { MidiKeyUp(key); }
  // value: the strip's value for the same fraction of its half-width.
  virtual void MidiBend(int value) = 0;
  virtual void MidiBendEnd() = 0;
  virtual void MidiMasterVolume(int value) = 0;
  virtual void MidiKillAll() = 0;
};

// Drains an input's chunks through one parser per source and the mapping
// into the target. While learning, the next note-on (on a channel the
// filter lets through) becomes the note of key 0 instead of playing. It
// keeps which keys each source holds down, so that a source that goes away
// (MidiChunk::SourceGone) lets its keys go. GUI thread.
class MidiRouter : public MidiChunkSink {
 public:
  explicit MidiRouter(MidiTarget& actions, int stripHalfWidth = kDefaultBendHalfWidth)
      : target(actions), bendHalfWidth(stripHalfWidth) {}
  // Half the width of the window's pitch-bend strip.
  static constexpr int kDefaultBendHalfWidth = 223;
  void SetBendHalfWidth(int halfWidth) { bendHalfWidth = halfWidth; }

  void SetSettings(const MidiSettings& newSettings) { settings = ClampMidiSettings(newSettings); }
  const MidiSettings& Settings() const { return settings; }

  // Everything that has arrived on input, handled now.
  void DrainFrom(MidiInput& input) { input.Drain(*this); }
  void OnChunk(int source, const MidiChunk& chunk) override;
  void Handle(int source, const MidiEvent& event);

  // The keys the source holds down now.
  std::bitset<kKeyCount> HeldBy(int source) const;

  // The next note-on is handed to onLearned (and becomes the base note).
  void StartLearn(std::function<void(int note)> onLearned) { learned = std::move(onLearned); }
  void CancelLearn() { learned = nullptr; }
  bool Learning() const { return static_cast<bool>(learned); }

  // Arrival time of the last chunk handled, microseconds; 0 before any.
  std::int64_t LastArrivalUs() const { return lastArrivalUs; }

 private:
  MidiTarget& target;
  int bendHalfWidth;
  MidiSettings settings;
  void LetGoOf(int source);

  std::map<int, MidiParser> parsers;
  std::map<int, std::bitset<kKeyCount>> held;
  std::function<void(int)> learned;
  std::int64_t lastArrivalUs = 0;
};

}  // namespace tessarine
