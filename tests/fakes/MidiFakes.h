// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A MIDI input whose arrivals the test queues by hand, source by source.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "midi/MidiInput.h"

namespace tessarine::fakes {

class ScriptedMidiInput : public MidiInput {
 public:
  void Queue(std::vector<std::uint8_t> bytes, int source = 0, std::int64_t at = 0) {
    queues[source].PushBytes(bytes.data(), bytes.size(), at);
  }
  // The source goes away, after what it has queued.
  void Gone(int source) { queues[source].PushGone(0); }
  void Drain(MidiChunkSink& sink) override {
    for (auto& [source, queue] : queues) {
      MidiChunk chunk;
      while (queue.Pop(&chunk)) sink.OnChunk(source, chunk);
    }
  }
  void Poll() override { ++polls; }
  std::vector<std::string> Sources() override { return sources; }
  void SelectSource(const std::string& source) override {
    selected.push_back(source);
    if (onSelect) onSelect();
  }
  std::string ApiName() const override { return "scripted"; }
  std::uint64_t Dropped() const override { return dropped; }
  std::string Problem() const override { return problem; }

  std::map<int, MidiQueue> queues;
  std::vector<std::string> sources;
  std::vector<std::string> selected;
  int polls = 0;
  std::function<void()> onSelect;
  std::uint64_t dropped = 0;
  std::string problem;
};

}  // namespace tessarine::fakes
