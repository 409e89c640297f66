#include "audio/output/OutputWatchdog.h"

#include <algorithm>
#include <cstdio>

#include "audio/output/ClockedOutput.h"

namespace tessarine {

OutputWatchdog::OutputWatchdog(SoundOutput& out, AudioSource& m, std::chrono::milliseconds limit)
    : output(out), mix(m), stallLimit(limit) {}

OutputWatchdog::~OutputWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
  }
  wake.notify_all();
  if (watcher.joinable()) watcher.join();
  if (fallback) fallback->Stop();
}

void OutputWatchdog::Start() {
  if (watcher.joinable()) return;
  watcher = std::thread([this] { Watch(); });
}

// The output's thread and the watcher agree, Dekker fashion, that the mix is
// rendered by one of them only: the output enters unless the watcher has cut
// it off, and the watcher waits for it to leave before its clock takes over.
bool OutputWatchdog::Enter() noexcept {
  if (failed.load(std::memory_order_acquire)) return false;
  inside.store(true, std::memory_order_seq_cst);
  if (failed.load(std::memory_order_seq_cst)) {
    inside.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void OutputWatchdog::Leave() noexcept {
  inside.store(false, std::memory_order_release);
  calls.fetch_add(1, std::memory_order_relaxed);
}

void OutputWatchdog::Render(float* stereo, std::uint32_t frames) noexcept {
  if (!Enter()) {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    return;
  }
  mix.Render(stereo, frames);
  Leave();
}

void OutputWatchdog::RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept {
  if (!Enter()) {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), std::int16_t{0});
    return;
  }
  mix.RenderInt16(stereo, frames);
  Leave();
}

void OutputWatchdog::Watch() {
  using Clock = std::chrono::steady_clock;
  std::uint64_t seen = calls.load(std::memory_order_relaxed);
  auto lastProgress = Clock::now();
  std::unique_lock<std::mutex> lock(mutex);
  while (!quit) {
    wake.wait_for(lock, output_watch::kPollPeriod, [this] { return quit; });
    if (quit) break;
    const std::uint64_t now = calls.load(std::memory_order_relaxed);
    if (now != seen) {
      seen = now;
      lastProgress = Clock::now();
    }
    if (output.Failed() || Clock::now() - lastProgress > stallLimit) {
      FailOver();
      break;
    }
  }
}

void OutputWatchdog::FailOver() {
  failed.store(true, std::memory_order_seq_cst);
  // The output's thread is at most inside one render, which never waits.
  while (inside.load(std::memory_order_seq_cst)) std::this_thread::yield();
  std::fputs(output_watch::kFailedMessage, stderr);
  fallback = std::make_unique<NullOutput>(output.SampleRate());
  fallback->Start(mix);
}

}  // namespace tessarine
