// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "audio/mixer/MixerDevice.h"
#include "audio/output/AudioOptions.h"
#include "audio/output/MicrophoneKeeper.h"
#include "audio/output/OfflineOutput.h"
#include "audio/output/OutputBackend.h"
#include "audio/output/OutputWatchdog.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

// What the window and the sound-output settings show of the output.
struct SoundStatus {
  std::string backend;  // the back end's display name
  std::string api;      // the sound server's API as the output names it; empty for the program's own
  bool playing = false;  // false while the output is lost and the silent clock plays
  std::uint32_t rate = 0;
  std::uint64_t xruns = 0;
  std::uint32_t blockFrames = 0;    // 0: varies or not known
  std::uint32_t latencyFrames = 0;  // as the back end reports it; 0: not known
};

// An open output with the sound device that plays through it. Destroying it
// stops the output before the device goes; buffers may outlive both.
class SoundSystem {
 public:
  // Opens the back end the options ask for among `backends` (without a
  // table, the program's own outputs only). Null when the output cannot be
  // opened (the program then runs silent). An output of a sound server that
  // is lost later is opened again, by the same back end, until it is back.  // GUI thread
  static std::unique_ptr<SoundSystem> Open(const AudioOptions& options, const OutputBackends* backends,
                                           std::string* error);
  // A running output that fails, or whose calls stop for `stallLimit`, is
  // replaced by a silent real-time clock (the program's own clocked and
  // offline outputs are not watched) and, with `reopen`, opened again until
  // that succeeds. `name` names it in what the listener is told.
  // When no sound server or card could be opened at the start: the silent
  // clock plays at `rate` while the output `options` ask for (or the best
  // one present, as Open chooses) is tried every second or two; it plays as
  // soon as it opens, at the rate it opens at. Not started: Start tells the
  // listener that there is no sound yet. Null when the options name one of
  // the program's own outputs or an API that is no sound server (ALSA),
  // which nothing can bring later.  // GUI thread
  static std::unique_ptr<SoundSystem> WaitFor(const AudioOptions& options, const OutputBackends& backends,
                                              std::uint32_t rate = kWaitingRate);
  // The silent clock's rate while waiting: the one PipeWire and most JACK
  // servers run at.
  static constexpr std::uint32_t kWaitingRate = 48000;

  explicit SoundSystem(std::unique_ptr<SoundOutput> output,
                       std::chrono::milliseconds stallLimit = output_watch::kStallLimit, OutputReopener reopen = {},
                       std::string name = "the sound output");
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  MixerDevice& Device() { return device; }
  // The virtual microphone beside whichever output plays.  // GUI thread
  MicrophoneKeeper& Microphone() { return *microphone; }
  // Starts the output on the device, watched.  // GUI thread
  bool Start();
  // True while the output is lost and the silent clock plays.
  bool FailedOver() const { return watchdog && watchdog->FailedOver(); }
  // The offline output, when that is the kind opened; else null.
  OfflineOutput* Offline() { return own ? own->Offline() : nullptr; }
  // Told when the output is lost, when it is back and when another one
  // was switched in (on the watch thread or the caller's: the window must
  // hand it to its own thread).  // any thread
  void SetListener(OutputListener listener);
  SoundStatus Status() const;  // any thread

  // The options the output that plays was opened for (empty for one handed
  // to the constructor).  // GUI thread
  const AudioOptions& Options() const { return options; }
  // Opens the output `options` ask for among `backends` and puts it in the
  // place of the one that plays, while the voices play on (see
  // OutputWatchdog::Switch); the mix follows its rate, and a lost one is
  // opened again by the same back end. False, with the reason in `error`,
  // when it does not open or start: what played before plays on.  // GUI thread
  bool Switch(const AudioOptions& options, const OutputBackends& backends, std::string* error);

 private:
  SoundSystem(std::uint32_t rate, OutputReopener reopen, std::string name);

  MixerDevice device;
  std::unique_ptr<MicrophoneKeeper> microphone;  // outlives the watchdog, which detaches it
  AudioOptions options;
  mutable std::mutex mutex;  // the name and which output, for Status on other threads
  std::string name;
  std::unique_ptr<SoundOutput> own;          // an output nothing can take away, not watched
  std::unique_ptr<OutputWatchdog> watchdog;  // the watched output otherwise
  OutputListener listener;                   // for a watchdog made by a switch
};

}  // namespace tessarine
