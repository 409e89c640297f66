// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "audio/output/SoundOutput.h"

namespace tessarine {

// How long a clocked output sleeps at most while its source is idle.
inline constexpr std::chrono::milliseconds kClockedIdleWait{500};

// An output that consumes blocks in real time on its own thread, on absolute
// deadlines so that it neither drifts nor piles up. What becomes of each block
// is up to the subclass. While the source is idle (nothing sounds) the thread
// sleeps until something changes instead of rendering silence block by
// block; on waking it hands on the blocks of silence whose time has passed
// and goes on from there on the same clock, so sounds still start when asked
// and passes end on time.
class ClockedOutput : public SoundOutput {
 public:
  ClockedOutput(std::uint32_t rate, std::uint32_t blockFrames);
  ~ClockedOutput() override;
  std::uint32_t SampleRate() const override { return rate; }
  bool Start(AudioSource& source) override;
  void Stop() override;
  bool OwnClock() const override { return true; }
  std::uint32_t BlockFrames() const override { return blockFrames; }

 protected:
  // Called on the output's thread with each block of 16-bit stereo frames.
  virtual void Consume(const std::int16_t* stereo, std::uint32_t frames) = 0;

 private:
  void Run(AudioSource* source);
  const std::uint32_t rate;
  std::atomic<AudioSource*> started{nullptr};
  const std::uint32_t blockFrames;
  std::vector<std::int16_t> block;
  std::atomic<bool> running{false};
  std::thread thread;
};

// No sound: blocks are rendered and dropped, in real time.
class NullOutput final : public ClockedOutput {
 public:
  explicit NullOutput(std::uint32_t sampleRate = 44100, std::uint32_t framesPerBlock = 256)
      : ClockedOutput(sampleRate, framesPerBlock) {}
  ~NullOutput() override { Stop(); }

 protected:
  void Consume(const std::int16_t*, std::uint32_t) override {}
};

}  // namespace tessarine
