// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/OutputWatchdog.h"

#include <algorithm>
#include <cmath>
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
  mix.FollowRate(rate);  // nothing renders yet
}

OutputWatchdog::~OutputWatchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
  }
  wake.notify_all();
  if (watcher.joinable()) watcher.join();
  {
    std::lock_guard<std::mutex> change(changing);
    Detach();
  }
  if (current.output) current.output->Stop();
  if (fallback.output) fallback.output->Stop();
}

bool OutputWatchdog::Start() {
  std::string message;
  {
    std::lock_guard<std::mutex> change(changing);
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!current.output)
        FailOverLocked(output_watch::kWaitingNote, &message);
      else if (!current.output->Start(*current.gate))
        return false;
    }
    if (message.empty()) Attach();
  }
  if (!message.empty()) Tell(true, message);
  if (!watcher.joinable()) watcher = std::thread([this] { Watch(); });
  return true;
}

void OutputWatchdog::Attach() {
  if (companion != nullptr && current.output) companion->Attach(*current.output);
}

void OutputWatchdog::Detach() {
  if (companion != nullptr) companion->Detach();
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

namespace {

inline void Scale(float* x, float gain) noexcept { *x *= gain; }
inline void Scale(std::int16_t* x, float gain) noexcept {
  *x = static_cast<std::int16_t>(std::lrint(static_cast<float>(*x) * gain));
}

}  // namespace

// A block that fades the mix in or out over its whole length: the two
// outputs of a switch need not sound at the same moment, and a step between
// them would click. After the last block of the old output the successor
// takes the mix at once, so that it renders the very next block of it.
template <typename Sample>
void OutputWatchdog::Gate::Faded(Sample* stereo, std::uint32_t frames) noexcept {
  const int f = fade.load(std::memory_order_acquire);
  if (f != kIn && f != kOut) return;
  const float step = 1.0f / static_cast<float>(std::max<std::uint32_t>(frames, 1));
  for (std::uint32_t i = 0; i < frames; ++i) {
    const float gain = f == kIn ? static_cast<float>(i + 1) * step : static_cast<float>(frames - 1 - i) * step;
    Scale(stereo + 2 * i, gain);
    Scale(stereo + 2 * i + 1, gain);
  }
  fade.store(kNone, std::memory_order_release);
  if (f == kOut) {
    // Still inside this render: whoever hands over otherwise waits for it.
    watchdog.mix.FollowRate(successorRate.load(std::memory_order_acquire));
    Gate* self = this;
    watchdog.owner.compare_exchange_strong(self, successor.load(std::memory_order_acquire), std::memory_order_seq_cst);
  }
}

void OutputWatchdog::Gate::Render(float* stereo, std::uint32_t frames) noexcept {
  calls.fetch_add(1, std::memory_order_relaxed);
  if (!Enter()) {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    return;
  }
  watchdog.mix.Render(stereo, frames);
  Faded(stereo, frames);
  inside.store(false, std::memory_order_release);
}

void OutputWatchdog::Gate::RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept {
  calls.fetch_add(1, std::memory_order_relaxed);
  if (!Enter()) {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), std::int16_t{0});
    return;
  }
  watchdog.mix.RenderInt16(stereo, frames);
  Faded(stereo, frames);
  inside.store(false, std::memory_order_release);
}

void OutputWatchdog::HandOver(Gate* to, std::uint32_t toRate) {
  // Nobody renders until the old owner has left its render, which never
  // waits; then the mix takes the new owner's rate, and the new one may.
  Gate* from = owner.exchange(nullptr, std::memory_order_seq_cst);
  if (from != nullptr)
    while (from->inside.load(std::memory_order_seq_cst)) std::this_thread::yield();
  if (toRate != 0 && toRate != rate) {
    rate = toRate;
    mix.FollowRate(rate);
  }
  owner.store(to, std::memory_order_seq_cst);
}

void OutputWatchdog::Watch() {
  using Clock = std::chrono::steady_clock;
  std::uint64_t seen = 0;
  std::uint64_t watching = ~std::uint64_t{0};  // the generation whose output is watched
  Clock::time_point lastProgress{};
  Clock::time_point firstProgress{};  // none yet
  Clock::time_point nextTry{};
  std::string lastError;
  std::unique_lock<std::mutex> lock(mutex);
  while (!quit) {
    wake.wait_for(lock, output_watch::kPollPeriod, [this] { return quit; });
    if (quit) break;
    const auto now = Clock::now();
    if (watching != generation) {
      // Just started, or another output was switched in: watched afresh.
      watching = generation;
      seen = current.gate ? current.gate->calls.load(std::memory_order_relaxed) : 0;
      lastProgress = now;
      firstProgress = {};
      nextTry = now;
      lastError.clear();
    }
    std::string message;
    bool lost = false;
    if (!failed.load(std::memory_order_acquire)) {
      const std::uint64_t calls = current.gate->calls.load(std::memory_order_relaxed);
      if (calls != seen) {
        if (firstProgress == Clock::time_point{}) firstProgress = now;
        seen = calls;
        lastProgress = now;
      }
      const bool settled = firstProgress != Clock::time_point{} && now - firstProgress >= output_watch::kSettleTime;
      if (current.output->Failed() || now - lastProgress > (settled ? runningLimit : startLimit)) {
        // The companion goes first, outside `mutex`; a switch made
        // meanwhile is watched afresh instead.
        lock.unlock();
        std::lock_guard<std::mutex> change(changing);
        lock.lock();
        if (watching == generation && !failed.load(std::memory_order_acquire)) {
          lock.unlock();
          Detach();
          lock.lock();
          FailOverLocked("no sound: " + name + " was lost" + (reopen ? "; trying again" : ""), &message);
          lost = true;
          nextTry = now + output_watch::kRetryPeriod;
        }
      }
    } else if (current.output && current.output->TellsLoss() && !current.output->Failed()) {
      // Its server stalls but has not let it go: it plays again as soon as
      // it calls again, on the same connections.
      const std::uint64_t calls = current.gate->calls.load(std::memory_order_relaxed);
      if (calls != seen && ResumeLocked(lock, &message)) {
        seen = calls;
        lastProgress = Clock::now();
        firstProgress = {};
      }
    } else if (reopen && now >= nextTry) {
      std::string error;
      if (TryReopen(lock, &error, &message)) {
        seen = current.gate->calls.load(std::memory_order_relaxed);
        lastProgress = Clock::now();
        firstProgress = {};
        lastError.clear();
      } else {
        nextTry = Clock::now() + output_watch::kRetryPeriod;
        // Said when the reason changes, not at every try (nor the first
        // reason when nothing opened at the start: that was said then). No
        // reason: another output was switched in meanwhile.
        const bool saidAtStart = neverOpened && lastError.empty();
        if (!error.empty() && error != lastError && !saidAtStart)
          std::fprintf(stderr, "Tessarine: still no sound output (%s).\n", error.c_str());
        if (!error.empty()) lastError = error;
      }
    }
    if (!message.empty()) {
      lock.unlock();
      Tell(lost, message);
      lock.lock();
    }
  }
}

void OutputWatchdog::FailOverLocked(const std::string& why, std::string* message) {
  fallback.gate = std::make_unique<Gate>(*this);
  fallback.output = std::make_unique<NullOutput>(rate);
  fallback.output->Start(*fallback.gate);
  HandOver(fallback.gate.get(), rate);
  failed.store(true, std::memory_order_release);
  // At the start the program has said already why there is no sound.
  if (!neverOpened) std::fputs(output_watch::kFailedMessage, stderr);
  *message = why;
}

bool OutputWatchdog::ResumeLocked(std::unique_lock<std::mutex>& lock, std::string* message) {
  const std::uint64_t startedIn = generation;
  lock.unlock();
  std::unique_lock<std::mutex> change(changing);
  lock.lock();
  // A switch made meanwhile has put another output in its place.
  if (generation != startedIn || !failed.load(std::memory_order_acquire) || !current.output) return false;
  current.gate->fade.store(Gate::kIn, std::memory_order_release);
  HandOver(current.gate.get(), current.output->SampleRate());
  failed.store(false, std::memory_order_release);
  Path clock = std::move(fallback);
  lock.unlock();
  clock.Clear();
  Attach();  // detached at the failover
  change.unlock();
  lock.lock();
  std::fputs(output_watch::kBackMessage, stderr);
  *message = "sound is back: " + name;
  return true;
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

bool OutputWatchdog::TryReopen(std::unique_lock<std::mutex>& lock, std::string* error, std::string* message) {
  // A try that never came back is not piled upon.
  if (auto previous = pendingAttempt.lock()) {
    *error = "the sound server does not answer";
    return false;
  }
  const std::uint64_t startedIn = generation;
  // The lost output goes first, so that its server connection and its name
  // are free for the new one; it goes on the try's thread, since closing it
  // may wait on the server too. Its gate goes with it, for any late call.
  auto lost = std::make_shared<Path>(std::move(current));
  OutputReopener open = reopen;
  auto attempt = std::make_shared<ReopenAttempt>();
  pendingAttempt = attempt;
  lock.unlock();
  std::thread([attempt, lost = std::move(lost), open = std::move(open)]() mutable {
    lost->Clear();
    std::string why;
    std::unique_ptr<SoundOutput> out = open(&why);
    std::lock_guard<std::mutex> attemptLock(attempt->mutex);
    attempt->output = std::move(out);
    attempt->error = std::move(why);
    attempt->done = true;
    attempt->finished.notify_all();
  }).detach();
  Path fresh;
  {
    std::unique_lock<std::mutex> attemptLock(attempt->mutex);
    if (!attempt->finished.wait_for(attemptLock, output_watch::kReopenLimit, [&] { return attempt->done; })) {
      *error = "the sound server does not answer";
      attemptLock.unlock();
      lock.lock();
      return false;  // the try's thread finishes by itself and frees what it opened
    }
    fresh.output = std::move(attempt->output);
    *error = attempt->error;
  }
  if (fresh.output) {
    fresh.gate = std::make_unique<Gate>(*this);
    if (!fresh.output->Start(*fresh.gate)) fresh.Clear();
  }
  std::unique_lock<std::mutex> change(changing);
  lock.lock();
  if (!fresh.output || generation != startedIn || quit) {
    if (fresh.output) error->clear();  // another output was switched in meanwhile: this one is not wanted
    lock.unlock();
    change.unlock();
    fresh.Clear();
    lock.lock();
    return false;
  }
  // The mix resumes from silence rather than with a step.
  fresh.gate->fade.store(Gate::kIn, std::memory_order_release);
  HandOver(fresh.gate.get(), fresh.output->SampleRate());
  current = std::move(fresh);  // empty since the loss
  failed.store(false, std::memory_order_release);
  Path clock = std::move(fallback);
  const bool found = neverOpened;
  neverOpened = false;
  const std::string api = current.output->ApiName();
  const std::string shown = name;
  lock.unlock();
  clock.Clear();
  Attach();
  change.unlock();
  lock.lock();
  if (found) {
    std::fprintf(stderr, "Tessarine: found a sound output (%s); playing.\n", api.c_str());
    *message = "sound: playing through " + api;
    return true;
  }
  std::fputs(output_watch::kBackMessage, stderr);
  *message = "sound is back: " + shown;
  return true;
}

bool OutputWatchdog::Switch(std::unique_ptr<SoundOutput> output, OutputReopener newReopen, std::string newName) {
  Path fresh;
  fresh.gate = std::make_unique<Gate>(*this);
  fresh.output = std::move(output);
  if (!fresh.output || !fresh.output->Start(*fresh.gate)) {
    fresh.Clear();
    return false;
  }
  Path old;
  Path clock;
  bool oldLost = false;
  std::string shown;
  std::lock_guard<std::mutex> change(changing);
  // What the companion made on the old output's server goes before it.
  Detach();
  {
    std::lock_guard<std::mutex> lock(mutex);
    // The running output's next block fades the mix out (silence needs no
    // fade) and hands it to the new output, whose first block fades it in.
    // One that does not call in time is handed over from here.
    const std::uint32_t toRate = fresh.output->SampleRate();
    Gate* to = fresh.gate.get();
    to->fade.store(Gate::kIn, std::memory_order_release);
    Gate* from = owner.load(std::memory_order_acquire);
    if (from != nullptr && !mix.Idle()) {
      from->successor.store(to, std::memory_order_release);
      from->successorRate.store(toRate, std::memory_order_release);
      from->fade.store(Gate::kOut, std::memory_order_release);
      const auto end = std::chrono::steady_clock::now() + output_watch::kSwitchFadeLimit;
      while (owner.load(std::memory_order_acquire) == from && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (owner.load(std::memory_order_acquire) == to)
      rate = toRate;  // the mix follows it already
    else
      HandOver(to, toRate);
    oldLost = failed.load(std::memory_order_acquire);
    old = std::move(current);
    current = std::move(fresh);
    clock = std::move(fallback);
    failed.store(false, std::memory_order_release);
    reopen = std::move(newReopen);
    name = std::move(newName);
    ++generation;
    neverOpened = false;
    shown = name;
  }
  clock.Clear();
  if (oldLost && old.output) {
    // Closing a lost output may wait on its server: on a thread of its own.
    std::thread([lost = std::make_shared<Path>(std::move(old))] { lost->Clear(); }).detach();
  } else {
    if (old.output) old.output->Stop();
    old.Clear();
  }
  Attach();
  Tell(false, "sound: playing through " + shown);
  return true;
}

void OutputWatchdog::Tell(bool lost, const std::string& message) {
  std::lock_guard<std::mutex> lock(listenerMutex);
  if (listener) listener(lost, message);
}

}  // namespace tessarine
