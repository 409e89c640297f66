// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/OutputWatchdog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "audio/output/ClockedOutput.h"

namespace tessarine {

OutputWatchdog::OutputWatchdog(std::unique_ptr<SoundOutput> output, AudioSource& m, std::chrono::milliseconds limit,
                               OutputReopener reopener, std::string outputName)
    : OutputWatchdog(output->SampleRate(), m, limit, std::move(reopener), std::move(outputName)) {
  neverOpened = false;
  current.output = std::move(output);
  owner.store(current.gate.get());
}

OutputWatchdog::OutputWatchdog(std::uint32_t outputRate, AudioSource& m, std::chrono::milliseconds limit,
                               OutputReopener reopener, std::string outputName)
    : mix(m),
      startLimit(limit),
      runningLimit(std::min(limit, output_watch::kRunningStallLimit)),
      reopen(std::move(reopener)),
      name(std::move(outputName)),
      rate(outputRate),
      neverOpened(true) {
  current.gate = std::make_unique<Gate>(*this);
}

OutputWatchdog::~OutputWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
  }
  wake.notify_all();
  if (watcher.joinable()) watcher.join();
  if (companion != nullptr) companion->Detach();
  if (current.output) current.output->Stop();
  if (fallback.output) fallback.output->Stop();
}

bool OutputWatchdog::Start() {
  if (!current.output)
    FailOver(output_watch::kWaitingNote);
  else if (!current.output->Start(*current.gate))
    return false;
  else if (companion != nullptr)
    companion->Attach(*current.output);
  if (!watcher.joinable()) watcher = std::thread([this] { Watch(); });
  return true;
}

void OutputWatchdog::SetListener(OutputListener l) {
  std::lock_guard<std::mutex> lock(listenerMutex);
  listener = std::move(l);
}

OutputWatchdog::Snapshot OutputWatchdog::Status() const {
  std::lock_guard<std::mutex> lock(mutex);
  Snapshot s;
  s.playing = !failed.load(std::memory_order_acquire);
  if (current.output) {
    s.api = current.output->ApiName();
    s.xruns = current.output->Xruns();
    s.blockFrames = current.output->BlockFrames();
    s.latencyFrames = current.output->LatencyFrames();
  }
  return s;
}

bool OutputWatchdog::Gate::Enter() noexcept {
  if (watchdog.owner.load(std::memory_order_acquire) != this) return false;
  inside.store(true, std::memory_order_seq_cst);
  if (watchdog.owner.load(std::memory_order_seq_cst) != this) {
    inside.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void OutputWatchdog::Gate::Render(float* stereo, std::uint32_t frames) noexcept {
  calls.fetch_add(1, std::memory_order_relaxed);
  if (!Enter()) {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    return;
  }
  watchdog.mix.Render(stereo, frames);
  inside.store(false, std::memory_order_release);
}

void OutputWatchdog::Gate::RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept {
  calls.fetch_add(1, std::memory_order_relaxed);
  if (!Enter()) {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), std::int16_t{0});
    return;
  }
  watchdog.mix.RenderInt16(stereo, frames);
  inside.store(false, std::memory_order_release);
}

void OutputWatchdog::HandOver(Gate* to) {
  // Nobody renders until the old owner has left its render, which never
  // waits; then the new one may.
  Gate* from = owner.exchange(nullptr, std::memory_order_seq_cst);
  if (from != nullptr)
    while (from->inside.load(std::memory_order_seq_cst)) std::this_thread::yield();
  owner.store(to, std::memory_order_seq_cst);
}

void OutputWatchdog::Watch() {
  using Clock = std::chrono::steady_clock;
  std::uint64_t seen = current.gate->calls.load(std::memory_order_relaxed);
  auto lastProgress = Clock::now();
  Clock::time_point firstProgress{};  // none yet
  auto nextTry = Clock::now();
  std::string lastError;
  std::unique_lock<std::mutex> lock(mutex);
  while (!quit) {
    wake.wait_for(lock, output_watch::kPollPeriod, [this] { return quit; });
    if (quit) break;
    lock.unlock();
    const auto now = Clock::now();
    if (!failed.load(std::memory_order_acquire)) {
      const std::uint64_t calls = current.gate->calls.load(std::memory_order_relaxed);
      if (calls != seen) {
        if (firstProgress == Clock::time_point{}) firstProgress = now;
        seen = calls;
        lastProgress = now;
      }
      const bool settled = firstProgress != Clock::time_point{} && now - firstProgress >= output_watch::kSettleTime;
      if (current.output->Failed() || now - lastProgress > (settled ? runningLimit : startLimit)) {
        FailOver("no sound: " + name + " was lost" + (reopen ? "; trying again" : ""));
        nextTry = now + output_watch::kRetryPeriod;
      }
    } else if (current.output && current.output->TellsLoss() && !current.output->Failed()) {
      // Its server stalls but has not let it go: it plays again as soon as
      // it calls again, on the same connections.
      const std::uint64_t calls = current.gate->calls.load(std::memory_order_relaxed);
      if (calls != seen) {
        Resume();
        seen = calls;
        lastProgress = Clock::now();
        firstProgress = {};
      }
    } else if (reopen && now >= nextTry) {
      std::string error;
      if (TryReopen(&error)) {
        seen = current.gate->calls.load(std::memory_order_relaxed);
        lastProgress = Clock::now();
        firstProgress = {};
        lastError.clear();
      } else {
        nextTry = Clock::now() + output_watch::kRetryPeriod;
        // Said when the reason changes, not at every try (nor the first
        // reason when nothing opened at the start: that was said then).
        const bool saidAtStart = neverOpened && lastError.empty();
        if (error != lastError && !saidAtStart)
          std::fprintf(stderr, "Tessarine: still no sound output (%s).\n", error.c_str());
        lastError = error;
      }
    }
    lock.lock();
  }
}

void OutputWatchdog::FailOver(const std::string& message) {
  if (companion != nullptr) companion->Detach();
  fallback.gate = std::make_unique<Gate>(*this);
  fallback.output = std::make_unique<NullOutput>(rate);
  fallback.output->Start(*fallback.gate);
  HandOver(fallback.gate.get());
  failed.store(true, std::memory_order_release);
  // At the start the program has said already why there is no sound.
  if (!neverOpened) std::fputs(output_watch::kFailedMessage, stderr);
  Tell(true, message);
}

void OutputWatchdog::Resume() {
  HandOver(current.gate.get());
  {
    std::lock_guard<std::mutex> lock(mutex);
    failed.store(false, std::memory_order_release);
  }
  fallback.output.reset();
  fallback.gate.reset();
  if (companion != nullptr) companion->Attach(*current.output);  // detached at the failover
  std::fputs(output_watch::kBackMessage, stderr);
  Tell(false, "sound is back: " + name);
}

namespace {

// One try at opening the output again, on a thread of its own: a sound
// server that hangs while starting must not hang the watch (nor, at the end,
// the program waiting for it).
struct ReopenAttempt {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::unique_ptr<SoundOutput> output;
  std::string error;
};

}  // namespace

bool OutputWatchdog::TryReopen(std::string* error) {
  // A try that never came back is not piled upon.
  if (auto previous = pendingAttempt.lock()) {
    *error = "the sound server does not answer";
    return false;
  }
  // The lost output goes first, so that its server connection and its name
  // are free for the new one; it goes on the try's thread, since closing it
  // may wait on the server too.
  std::shared_ptr<SoundOutput> lost;
  if (companion != nullptr) companion->Detach();
  {
    std::lock_guard<std::mutex> lock(mutex);
    lost = std::move(current.output);
  }
  auto attempt = std::make_shared<ReopenAttempt>();
  pendingAttempt = attempt;
  std::thread([attempt, lost = std::move(lost), open = reopen]() mutable {
    lost.reset();
    std::string why;
    std::unique_ptr<SoundOutput> out = open(&why);
    std::lock_guard<std::mutex> lock(attempt->mutex);
    attempt->output = std::move(out);
    attempt->error = std::move(why);
    attempt->done = true;
    attempt->finished.notify_all();
  }).detach();
  std::unique_ptr<SoundOutput> out;
  {
    std::unique_lock<std::mutex> lock(attempt->mutex);
    if (!attempt->finished.wait_for(lock, output_watch::kReopenLimit, [&] { return attempt->done; })) {
      *error = "the sound server does not answer";
      return false;  // the try's thread finishes by itself and frees what it opened
    }
    out = std::move(attempt->output);
    *error = attempt->error;
  }
  if (!out) return false;
  // The mix runs at the rate it was made for.
  if (out->SampleRate() != rate) {
    *error = "it plays at " + std::to_string(out->SampleRate()) + " Hz where the mix runs at " +
             std::to_string(rate) + " Hz; start Tessarine again to play through it";
    return false;
  }
  auto gate = std::make_unique<Gate>(*this);
  if (!out->Start(*gate)) return false;
  HandOver(gate.get());
  std::unique_ptr<Gate> lostGate;  // its output is gone already
  {
    std::lock_guard<std::mutex> lock(mutex);
    lostGate = std::move(current.gate);
    current.gate = std::move(gate);
    current.output = std::move(out);
    failed.store(false, std::memory_order_release);
  }
  fallback.output.reset();
  fallback.gate.reset();
  if (companion != nullptr) companion->Attach(*current.output);
  if (neverOpened) {
    neverOpened = false;
    const std::string api = current.output->ApiName();
    std::fprintf(stderr, "Tessarine: found a sound output (%s); playing.\n", api.c_str());
    Tell(false, "sound: playing through " + api);
    return true;
  }
  std::fputs(output_watch::kBackMessage, stderr);
  Tell(false, "sound is back: " + name);
  return true;
}

void OutputWatchdog::Tell(bool lost, const std::string& message) {
  std::lock_guard<std::mutex> lock(listenerMutex);
  if (listener) listener(lost, message);
}

}  // namespace tessarine
