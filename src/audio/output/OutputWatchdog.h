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
// How long a switch waits for the running output's last, fading block.
inline constexpr std::chrono::milliseconds kSwitchFadeLimit{250};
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
// Whichever output takes the mix, the mix follows its rate. Another output
// may be put in the place of the running one while it plays (Switch).
class OutputWatchdog final {
 public:
  // `name` names the output in what the listener is told.
  OutputWatchdog(std::unique_ptr<SoundOutput> output, AudioSource& mix, std::chrono::milliseconds stallLimit,
                 OutputReopener reopen = {}, std::string name = "the sound output");  // GUI thread
  // With no output yet (none could be opened): the silent clock plays at
  // `rate` from the start, and `reopen` is tried until an output opens, at
  // whatever rate it opens.
  OutputWatchdog(std::uint32_t rate, AudioSource& mix, std::chrono::milliseconds stallLimit, OutputReopener reopen,
                 std::string name);  // GUI thread
  ~OutputWatchdog();  // stops every output and the watcher
  OutputWatchdog(const OutputWatchdog&) = delete;
  OutputWatchdog& operator=(const OutputWatchdog&) = delete;

  // Starts the output and begins watching it.  // GUI thread
  bool Start();
  // Once this returns, the listener it replaced is not called any more.  // any thread
  void SetListener(OutputListener listener);
  // Puts `output` in the place of the running one, or of the silent clock
  // while that one is lost or none has opened: it is started, the running
  // output's next block fades the mix out and hands it over, the new one's
  // next block fades it in again, so the voices go on without a gap longer
  // than a block and the mix follows the new rate; then the previous output
  // is stopped. From then on `reopen` opens it again when it is lost and
  // `name` names it. False when it does not start: the running one plays on.  // GUI thread
  bool Switch(std::unique_ptr<SoundOutput> output, OutputReopener reopen, std::string name);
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
    // The next block of the mix it renders fades in (a new owner) or out:
    // the last one before `successor` takes the mix over, at its rate,
    // handed over at the end of that block.
    enum Fade : int { kNone, kIn, kOut };
    std::atomic<int> fade{kNone};
    std::atomic<Gate*> successor{nullptr};
    std::atomic<std::uint32_t> successorRate{0};

   private:
    bool Enter() noexcept;
    template <typename Sample>
    void Faded(Sample* stereo, std::uint32_t frames) noexcept;
    OutputWatchdog& watchdog;
  };
  struct Path {
    std::unique_ptr<Gate> gate;
    std::unique_ptr<SoundOutput> output;  // declared after the gate: stopped before it goes
    // The output first, then its gate (a move-assignment would go the other way).
    void Clear() {
      output.reset();
      gate.reset();
    }
  };

  void Watch();
  // Under `mutex` and `changing`; the words for the listener are left in `message`.
  void FailOverLocked(const std::string& why, std::string* message);
  // Called and return with `lock` held; let it go while the output opens or
  // the companion is attached.
  bool TryReopen(std::unique_lock<std::mutex>& lock, std::string* error, std::string* message);
  // The stalled output calls again: it takes the mix back. False when
  // another output was switched in meanwhile.
  bool ResumeLocked(std::unique_lock<std::mutex>& lock, std::string* message);
  // Under `changing`, with `mutex` not held.
  void Attach();
  void Detach();
  // Under `mutex`. `rate`: the new owner's, which the mix takes up.
  void HandOver(Gate* to, std::uint32_t rate);
  void Tell(bool lost, const std::string& message);

  AudioSource& mix;
  const std::chrono::milliseconds startLimit;
  const std::chrono::milliseconds runningLimit;
  std::atomic<Gate*> owner{nullptr};
  std::atomic<bool> failed{false};
  // Held by whoever changes which output plays (a switch, a failover, a
  // reopened output taking over) from before the companion is detached to
  // after it is attached again: the two never meet. Taken before `mutex`.
  std::mutex changing;
  mutable std::mutex mutex;  // the reopener, name, rate, paths, generation, quit, neverOpened
  OutputReopener reopen;
  std::string name;
  std::uint32_t rate;            // the mix's, as last handed over
  Path current;                  // the server's output; empty while a lost one is being reopened
  Path fallback;                 // the silent clock while the output is lost
  std::uint64_t generation = 0;  // counts switches: what a reopen found meanwhile is not wanted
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
