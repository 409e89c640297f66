#include "audio/output/ClockedOutput.h"

#include <chrono>

namespace tessarine {

ClockedOutput::ClockedOutput(std::uint32_t r, std::uint32_t frames)
    : rate(r), blockFrames(frames == 0 ? 256 : frames), block(static_cast<std::size_t>(blockFrames) * 2) {}

ClockedOutput::~ClockedOutput() { Stop(); }

bool ClockedOutput::Start(AudioSource& source) {
  if (running.exchange(true)) return true;
  thread = std::thread([this, &source] { Run(&source); });
  return true;
}

void ClockedOutput::Stop() {
  running.store(false);
  if (thread.joinable()) thread.join();
}

void ClockedOutput::Run(AudioSource* source) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::uint64_t framesDone = 0;
  while (running.load(std::memory_order_relaxed)) {
    source->RenderInt16(block.data(), blockFrames);
    Consume(block.data(), blockFrames);
    framesDone += blockFrames;
    const auto due = start + std::chrono::nanoseconds(framesDone * 1000000000ull / rate);
    std::this_thread::sleep_until(due);
  }
}

}  // namespace tessarine
