// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/mixer/AudioSource.h"
#include "audio/output/OutputCompanion.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

namespace output_watch {
// A new output that has not asked for sound for this long is taken as gone.
// Long enough for a sound server that stalls a new stream for a while.
inline constexpr std::chrono::milliseconds kStallLimit{2500};
// Once an output has played steadily for kSettleTime, a gap of this long in
// its calls means the server went away: noticed well within a second.
inline constexpr std::chrono::milliseconds kRunningStallLimit{700};
inline constexpr std::chrono::milliseconds kSettleTime{3000};
inline constexpr std::chrono::milliseconds kPollPeriod{50};
// How often a lost output is opened again.
inline constexpr std::chrono::milliseconds kRetryPeriod{1500};
// A try at opening it that takes longer is given up (its thread goes on).
inline constexpr std::chrono::milliseconds kReopenLimit{5000};
inline constexpr const char* kFailedMessage = "Tessarine: the sound output stopped; playing on silently.\n";
inline constexpr const char* kBackMessage = "Tessarine: the sound output is back.\n";
// Told while no output has opened since the start.
inline constexpr const char* kWaitingNote = "no sound: no sound server or card yet; looking for one";
}  // namespace output_watch

// Opens the lost output again; null while it cannot be (the reason in
// `error`).  // watch thread
using OutputReopener = std::function<std::unique_ptr<SoundOutput>(std::string* error)>;
// Told, in words for the window, when the output is lost (`lost`) and when
// it is back.  // watch thread
using OutputListener = std::function<void(bool lost, const std::string& message)>;

// Stands between the outputs and the mix. While the output works, its calls
// go straight through. When it fails (it says so, or its calls stop coming)
// it is cut off, the failure is told once on stderr and to the listener, and
// a null clock takes over pulling the mix, so voices keep advancing in real
// time and passes still end. With a reopener, the output is opened again
// every kRetryPeriod off the audio thread, and sound resumes by itself once
// it opens. An output that tells its loss itself (TellsLoss) and has not is
// only stalled: it is not opened again but takes the mix back when it calls.
class OutputWatchdog final {
 public:
  // `name` names the output in what the listener is told.
  OutputWatchdog(std::unique_ptr<SoundOutput> output, AudioSource& mix, std::chrono::milliseconds stallLimit,
                 OutputReopener reopen = {}, std::string name = "the sound output");  // GUI thread
  // With no output yet (none could be opened): the silent clock plays at
  // `rate` from the start, and `reopen` is tried until an output opens.
  OutputWatchdog(std::uint32_t rate, AudioSource& mix, std::chrono::milliseconds stallLimit, OutputReopener reopen,
                 std::string name);  // GUI thread
  ~OutputWatchdog();  // stops every output and the watcher
  OutputWatchdog(const OutputWatchdog&) = delete;
  OutputWatchdog& operator=(const OutputWatchdog&) = delete;

  // Starts the output and begins watching it.  // GUI thread
  bool Start();
  // Once this returns, the listener it replaced is not called any more.  // any thread
  void SetListener(OutputListener listener);
  // Attached to each output once it plays, detached before it goes; must
  // outlive the watchdog. Set before Start.  // GUI thread
  void SetCompanion(OutputCompanion* newCompanion) { companion = newCompanion; }
  bool FailedOver() const { return failed.load(std::memory_order_acquire); }

  struct Snapshot {
    bool playing = false;  // the output is working (not failed over)
    std::string api;
    std::uint64_t xruns = 0;
    std::uint32_t blockFrames = 0;
    std::uint32_t latencyFrames = 0;
  };
  Snapshot Status() const;  // any thread

 private:
  // What an output pulls: the mix while it is the one allowed to render,
  // else silence. The outputs' threads and the watcher agree, Dekker
  // fashion, that the mix is rendered by one of them only.
  class Gate final : public AudioSource {
   public:
    Gate(OutputWatchdog& w) : watchdog(w) {}
    void Render(float* stereo, std::uint32_t frames) noexcept override;
    void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept override;
    bool Idle() const noexcept override { return watchdog.mix.Idle(); }
    void WaitWhileIdle(std::chrono::milliseconds limit) override { watchdog.mix.WaitWhileIdle(limit); }
    void Wake() override { watchdog.mix.Wake(); }
    std::atomic<bool> inside{false};
    std::atomic<std::uint64_t> calls{0};

   private:
    bool Enter() noexcept;
    OutputWatchdog& watchdog;
  };
  struct Path {
    std::unique_ptr<Gate> gate;
    std::unique_ptr<SoundOutput> output;  // declared after the gate: stopped before it goes
  };

  void Watch();
  void FailOver(const std::string& message);
  bool TryReopen(std::string* error);
  void Resume();  // the stalled output calls again: it takes the mix back
  void HandOver(Gate* to);
  void Tell(bool lost, const std::string& message);

  AudioSource& mix;
  const std::chrono::milliseconds startLimit;
  const std::chrono::milliseconds runningLimit;
  const OutputReopener reopen;
  const std::string name;
  const std::uint32_t rate;
  std::atomic<Gate*> owner{nullptr};
  std::atomic<bool> failed{false};
  Path current;   // the server's output; swapped by the watcher only
  Path fallback;  // the silent clock while the output is lost
  mutable std::mutex mutex;  // the paths' swapping, quit
  std::condition_variable wake;
  std::mutex listenerMutex;  // held while the listener is called: unhooking waits for it
  OutputListener listener;
  bool quit = false;
  bool neverOpened = false;  // no output has played yet: told as found, not as back
  OutputCompanion* companion = nullptr;
  std::weak_ptr<void> pendingAttempt;  // the try at reopening still under way, if any
  std::thread watcher;
};

}  // namespace tessarine
