// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A MIDI input whose arrivals the test queues by hand, source by source.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "midi/MidiInput.h"

namespace tessarine::fakes {

class ScriptedMidiInput : public MidiInput {
 public:
  // Indexing the map makes a source's queue on first use, so no setup is needed. The bytes wait
  // there until Drain is called.
  void Queue(std::vector<std::uint8_t> bytes, int source = 0, std::int64_t at = 0) {
    queues[source].PushBytes(bytes.data(), bytes.size(), at);
  }
  void Drain(MidiChunkSink& sink) override {
    // Sources are emptied one after another in ascending number, not in order of arrival: bytes
    // queued for source 1 and then for source 0 reach the sink with source 0 first.
    for (auto& [source, queue] : queues) {
      MidiChunk chunk;
      while (queue.Pop(&chunk)) sink.OnChunk(source, chunk);
    }
  }
  void Poll() override { ++polls; }
  std::vector<std::string> Sources() override { return sources; }
  void SelectSource(const std::string& source) override { selected.push_back(source); }
  std::string ApiName() const override { return "scripted"; }

  std::map<int, MidiQueue> queues;
  std::vector<std::string> sources;
  std::vector<std::string> selected;
  int polls = 0;
};

}  // namespace tessarine::fakes
