#pragma once
#include <memory>
#include <string>

#include "audio/mixer/MixerDevice.h"
#include "audio/output/AudioOptions.h"
#include "audio/output/OfflineOutput.h"
#include "audio/output/OutputWatchdog.h"
#include "audio/output/SoundOutput.h"

namespace tessarine {

// Opens the output for the sound server; supplied by the RtAudio adapter so
// that the core never includes it. Null on failure, with a reason.
using ServerOutputOpener = std::unique_ptr<SoundOutput> (*)(const AudioOptions& options, std::string* error);

// An open output with the sound device that plays through it. Destroying it
// stops the output before the device goes; buffers may outlive both.
class SoundSystem {
 public:
  // Null when the output cannot be opened (the program then runs silent).
  // Without an opener, the rtaudio kind fails.  // GUI thread
  static std::unique_ptr<SoundSystem> Open(const AudioOptions& options, ServerOutputOpener serverOpener,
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
  OfflineOutput* Offline() { return dynamic_cast<OfflineOutput*>(output.get()); }

 private:
  std::unique_ptr<SoundOutput> output;
  MixerDevice device;
  std::unique_ptr<OutputWatchdog> watchdog;  // null for the offline output
};

}  // namespace tessarine
