// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stand-in for a sound server that keeps what it was given, block by
// block, in the order of all such outputs' blocks, for tests that look at
// what each output played: its pitch, where one ended and the next began.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/output/SoundOutput.h"

namespace tessarine::test {

// Numbers every block of every RecordingOutput in the order they began.
inline std::atomic<std::uint64_t> recordedBlocks{0};

struct RecordedBlock {
  std::uint64_t sequence = 0;
  std::vector<float> left;  // the block's left channel
  bool Loud() const {
    return std::any_of(left.begin(), left.end(), [](float x) { return x != 0.0f; });
  }
};

// What an output was given; shared, so that it can be read after the output
// is gone (a lost one is destroyed by the next try at reopening).
class Recording {
 public:
  void Add(RecordedBlock block) {
    std::lock_guard<std::mutex> lock(mutex);
    blocks.push_back(std::move(block));
  }
  std::vector<RecordedBlock> Blocks() const {
    std::lock_guard<std::mutex> lock(mutex);
    return blocks;
  }
  int LoudBlocks() const {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(std::count_if(blocks.begin(), blocks.end(), [](const auto& b) { return b.Loud(); }));
  }

 private:
  mutable std::mutex mutex;
  std::vector<RecordedBlock> blocks;
};

// Pulls blocks at `rate` on a thread of its own, about in real time (blocks
// of 250 frames: a tone's period seldom divides them, so their edges fall at
// any phase). After
// `goodBlocks` it says it failed and stops calling; with `startFails`, Start
// refuses.
class RecordingOutput final : public SoundOutput {
 public:
  explicit RecordingOutput(std::uint32_t sampleRate, int goodBlocks = 1 << 30, std::uint32_t frames = 250)
      : rate(sampleRate), blockFrames(frames), good(goodBlocks) {}
  ~RecordingOutput() override { Stop(); }
  std::uint32_t SampleRate() const override { return rate; }
  bool Start(AudioSource& source) override {
    if (startFails) return false;
    running = true;
    thread = std::thread([this, &source] { Run(source); });
    return true;
  }
  void Stop() override {
    running = false;
    if (thread.joinable()) thread.join();
  }
  bool Failed() const override { return failed.load(); }
  std::uint32_t BlockFrames() const override { return blockFrames; }

  bool startFails = false;
  const std::shared_ptr<Recording> record = std::make_shared<Recording>();

 private:
  void Run(AudioSource& source) {
    std::vector<float> stereo(2 * static_cast<std::size_t>(blockFrames));
    const auto period = std::chrono::microseconds(1000000ull * blockFrames / rate);
    auto due = std::chrono::steady_clock::now();
    for (int n = 0; running; ++n) {
      if (n == good) {
        failed = true;
        return;
      }
      RecordedBlock block;
      block.sequence = recordedBlocks.fetch_add(1);
      source.Render(stereo.data(), blockFrames);
      for (std::uint32_t i = 0; i < blockFrames; ++i) block.left.push_back(stereo[2 * i]);
      record->Add(std::move(block));
      due += period;
      std::this_thread::sleep_until(due);
    }
  }
  const std::uint32_t rate;
  const std::uint32_t blockFrames;
  const int good;
  std::atomic<bool> running{false};
  std::atomic<bool> failed{false};
  std::thread thread;
};

// The left channel of an output's loud blocks from the `skip`th on, one after
// the other.
inline std::vector<float> LoudSamples(const std::vector<RecordedBlock>& blocks, int skip = 0) {
  std::vector<float> all;
  for (const RecordedBlock& b : blocks) {
    if (!b.Loud()) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    all.insert(all.end(), b.left.begin(), b.left.end());
  }
  return all;
}

}  // namespace tessarine::test
