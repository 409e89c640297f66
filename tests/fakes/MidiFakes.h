// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A MIDI input whose arrivals the test queues by hand, source by source. It
// can carry an API's name, be lost, and log its polls, choices and closing
// into a log the test keeps (which outlives the input).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "midi/MidiInput.h"

namespace tessarine::fakes {

class ScriptedMidiInput : public MidiInput {
 public:
  ScriptedMidiInput() = default;
  ScriptedMidiInput(std::string apiName, std::vector<std::string>* sharedLog) : api(std::move(apiName)), log(sharedLog) {}
  ~ScriptedMidiInput() override { Log("close " + api); }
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
  void Poll() override {
    ++polls;
    Log("poll " + api);
  }
  std::vector<std::string> Sources() override { return sources; }
  void SelectSource(const std::string& source) override {
    selected.push_back(source);
    Log("select " + source);
    if (onSelect) onSelect();
  }
  std::string ApiName() const override { return api; }
  bool Lost() const override { return lost; }
  std::uint64_t Dropped() const override { return dropped; }
  std::string Problem() const override { return problem; }

  std::string api = "scripted";
  std::vector<std::string>* log = nullptr;
  bool lost = false;
  std::map<int, MidiQueue> queues;
  std::vector<std::string> sources;
  std::vector<std::string> selected;
  int polls = 0;
  std::function<void()> onSelect;
  std::uint64_t dropped = 0;
  std::string problem;

 private:
  void Log(const std::string& line) {
    if (log) log->push_back(line);
  }
};

}  // namespace tessarine::fakes
