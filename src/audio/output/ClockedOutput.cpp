// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/ClockedOutput.h"

#include <algorithm>
#include <chrono>

#include "audio/output/FlushToZero.h"

namespace tessarine {

ClockedOutput::ClockedOutput(std::uint32_t r, std::uint32_t frames)
    : rate(r), blockFrames(frames == 0 ? 256 : frames), block(static_cast<std::size_t>(blockFrames) * 2) {}

ClockedOutput::~ClockedOutput() { Stop(); }

bool ClockedOutput::Start(AudioSource& source) {
  if (running.exchange(true)) return true;
  started.store(&source, std::memory_order_release);
  thread = std::thread([this, &source] { Run(&source); });
  return true;
}

void ClockedOutput::Stop() {
  running.store(false);
  if (AudioSource* source = started.load(std::memory_order_acquire)) source->Wake();
  if (thread.joinable()) thread.join();
  started.store(nullptr, std::memory_order_release);
}

void ClockedOutput::Run(AudioSource* source) {
  SetFlushToZero();
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::uint64_t framesDone = 0;
  while (running.load(std::memory_order_relaxed)) {
    source->RenderInt16(block.data(), blockFrames);
    Consume(block.data(), blockFrames);
    framesDone += blockFrames;
    // In whole seconds and a remainder, so that days of running do not overflow.
    const auto due = start + std::chrono::seconds(framesDone / rate) +
                     std::chrono::nanoseconds((framesDone % rate) * 1000000000ull / rate);
    std::this_thread::sleep_until(due);
    if (!source->Idle()) continue;
    source->WaitWhileIdle(kClockedIdleWait);
    // The time that passed while waiting was silence; the clock goes on from
    // now, so what wakes it starts at once rather than a block in the past.
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    const std::uint64_t ns = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed, 0));
    const std::uint64_t framesNow = ns / 1000000000ull * rate + ns % 1000000000ull * rate / 1000000000ull;
    if (framesNow > framesDone) std::fill(block.begin(), block.end(), std::int16_t{0});
    while (framesNow > framesDone) {
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(framesNow - framesDone, blockFrames));
      Consume(block.data(), n);
      framesDone += n;
    }
  }
}

}  // namespace tessarine
