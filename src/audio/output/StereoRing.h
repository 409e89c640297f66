// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

namespace tessarine {

// Stereo frames handed from one thread to another whose calls come on their
// own beat: one writer, one reader, no lock. The writer never waits and
// never fails: frames the reader has not taken are overwritten once the
// ring is full. The reader keeps as little behind the writer as the two
// beats allow. Behind by more than two blocks of each (two clocks drifting
// apart, a reader that was away), it drops the oldest frames; given less
// than a whole block, it hands out silence and takes nothing, so the frames
// wait for the next call. Met on one clock, in any order within a cycle,
// neither ever happens after the first call.
class StereoRing {
 public:
  // Rounded up to a power of two.
  explicit StereoRing(std::uint32_t capacityFrames);

  // Writer thread.
  void Write(const float* stereo, std::uint32_t frames) noexcept;
  // Fills `frames` frames; false (and silence) when the ring holds fewer.  // reader thread
  bool Read(float* stereo, std::uint32_t frames) noexcept;
  // The next read starts at the writer's newest block, forgetting what is older.  // any thread
  void Restart() noexcept {
    restartAt.store(writePos.load(std::memory_order_acquire), std::memory_order_relaxed);
    restart.store(true, std::memory_order_release);
  }

  std::uint32_t Capacity() const { return capacity; }
  // Frames the reader dropped, and reads it answered with silence while frames were due.  // any thread
  std::uint64_t Dropped() const { return dropped.load(std::memory_order_relaxed); }
  std::uint64_t HeldBack() const { return heldBack.load(std::memory_order_relaxed); }
  // Frames written so far.  // any thread
  std::uint64_t Written() const { return writePos.load(std::memory_order_relaxed); }

 private:
  std::uint32_t capacity;
  std::uint32_t mask;
  std::vector<float> samples;
  std::atomic<std::uint64_t> writePos{0};
  std::atomic<std::uint32_t> writeBlock{0};  // the writer's last block
  std::atomic<bool> restart{true};
  std::atomic<std::uint64_t> restartAt{0};  // nothing older than this is read after a restart
  std::uint64_t readPos = 0;                // reader only
  bool started = false;                     // reader only: frames have been read since the restart
  std::atomic<std::uint64_t> dropped{0};
  std::atomic<std::uint64_t> heldBack{0};
};

}  // namespace tessarine
