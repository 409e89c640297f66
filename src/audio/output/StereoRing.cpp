// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/StereoRing.h"

#include <algorithm>
#include <cstring>

namespace tessarine {

namespace {
std::uint32_t PowerOfTwoAtLeast(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p < n && p < (1u << 30)) p <<= 1;
  return p;
}
}  // namespace

StereoRing::StereoRing(std::uint32_t capacityFrames)
    : capacity(PowerOfTwoAtLeast(std::max(capacityFrames, 2u))), mask(capacity - 1), samples(2 * capacity, 0.0f) {}

void StereoRing::Write(const float* stereo, std::uint32_t frames) noexcept {
  std::uint64_t w = writePos.load(std::memory_order_relaxed);
  if (frames > capacity) {  // only the newest fit
    stereo += 2 * static_cast<std::size_t>(frames - capacity);
    w += frames - capacity;
    frames = capacity;
  }
  const std::uint32_t at = static_cast<std::uint32_t>(w & mask);
  const std::uint32_t first = std::min(frames, capacity - at);
  std::memcpy(&samples[2 * at], stereo, sizeof(float) * 2 * first);
  std::memcpy(&samples[0], stereo + 2 * first, sizeof(float) * 2 * (frames - first));
  writeBlock.store(frames, std::memory_order_relaxed);
  writePos.store(w + frames, std::memory_order_release);
}

bool StereoRing::Read(float* stereo, std::uint32_t frames) noexcept {
  const std::uint64_t w = writePos.load(std::memory_order_acquire);
  if (restart.exchange(false, std::memory_order_acq_rel)) {
    // From the writer's newest block: in a cycle where the writer came
    // first, that is this cycle's.
    readPos = std::max(restartAt.load(std::memory_order_relaxed),
                       w - std::min<std::uint64_t>(w, writeBlock.load(std::memory_order_relaxed)));
    started = false;
  }
  std::uint64_t lag = w - readPos;
  const std::uint64_t block = std::max(writeBlock.load(std::memory_order_relaxed), frames);
  if (frames > capacity / 2) lag = 0;  // cannot be met safely: silence
  if (lag > 2 * frames + 2 * block || lag > capacity / 2) {
    // Too far behind: keep one block of the writer's in hand, so that its
    // next call comes in time for the next read.
    const std::uint64_t keep = std::min<std::uint64_t>(frames + block, capacity / 2);
    dropped.fetch_add(lag - keep, std::memory_order_relaxed);
    readPos = w - keep;
    lag = keep;
  }
  if (lag < frames) {
    // A hold while frames were flowing is a slip of the two beats; before
    // the first frames it is only the start.
    if (started) heldBack.fetch_add(1, std::memory_order_relaxed);
    std::memset(stereo, 0, sizeof(float) * 2 * frames);
    return false;
  }
  const std::uint32_t at = static_cast<std::uint32_t>(readPos & mask);
  const std::uint32_t first = std::min(frames, capacity - at);
  std::memcpy(stereo, &samples[2 * at], sizeof(float) * 2 * first);
  std::memcpy(stereo + 2 * first, &samples[0], sizeof(float) * 2 * (frames - first));
  // The writer may have lapped a reader that stood still meanwhile (it was
  // preempted for a whole ring): then what was copied is not to be trusted.
  if (writePos.load(std::memory_order_acquire) - readPos > capacity) {
    std::memset(stereo, 0, sizeof(float) * 2 * frames);
    restartAt.store(0, std::memory_order_relaxed);
    restart.store(true, std::memory_order_relaxed);
    return false;
  }
  readPos += frames;
  started = true;
  return true;
}

}  // namespace tessarine
