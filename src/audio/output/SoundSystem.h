#pragma once
#include <memory>
#include <string>

#include "audio/mixer/MixerDevice.h"
#include "audio/output/AudioOptions.h"
#include "audio/output/OfflineOutput.h"
#include "audio/output/OutputBackend.h"
#include "audio/output/OutputWatchdog.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

// An open output with the sound device that plays through it. Destroying it
// stops the output before the device goes; buffers may outlive both.
class SoundSystem {
 public:
  // Opens the back end the options ask for among `backends` (without a
  // table, the program's own outputs only). Null when the output cannot be
  // opened (the program then runs silent).  // GUI thread
  static std::unique_ptr<SoundSystem> Open(const AudioOptions& options, const OutputBackends* backends,
                                           std::string* error);
  // A running output that fails, or whose calls stop for `stallLimit`, is
  // replaced by a silent real-time clock (the program's own clocked and
  // offline outputs are not watched).
  SoundSystem(std::unique_ptr<SoundOutput> output,
              std::chrono::milliseconds stallLimit = output_watch::kStallLimit);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  MixerDevice& Device() { return device; }
  SoundOutput& Output() { return *output; }
  // Starts the output on the device, watched.  // GUI thread
  bool Start();
  // True once the output failed and the silent clock took over.
  bool FailedOver() const { return watchdog && watchdog->FailedOver(); }
  // The offline output, when that is the kind opened; else null.
  OfflineOutput* Offline() { return output->Offline(); }

 private:
  std::unique_ptr<SoundOutput> output;
  MixerDevice device;
  std::unique_ptr<OutputWatchdog> watchdog;  // null for the offline output
};

}  // namespace tessarine
