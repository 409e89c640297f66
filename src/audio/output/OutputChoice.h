// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/output/AudioOptions.h"
#include "audio/output/OutputBackend.h"
#include "audio/output/SoundSystem.h"
#include "platform/SoundOutputDialog.h"

namespace tessarine {

// The options of a window's run: the stored choice wherever the command line
// said nothing. A block size equal to the default counts as not said.
AudioOptions WithStoredChoice(AudioOptions commandLine, const SoundOutputChoice& stored);

// Opens the sound system for a window's run: the stored choice under the
// command line first; when that fails and the stored choice made a
// difference (a server chosen then that is not running now), the command
// line's own choice, so a stale setting never silences the program. `used`
// gets the options that opened (or were tried last); `storedFailure` why the
// stored choice did not open, when the fallback was tried.  // GUI thread
using SoundSystemOpener = std::function<std::unique_ptr<SoundSystem>(const AudioOptions&, std::string*)>;
std::unique_ptr<SoundSystem> OpenWithStoredChoice(const AudioOptions& commandLine, const SoundOutputChoice& stored,
                                                  const SoundSystemOpener& open, AudioOptions* used,
                                                  std::string* storedFailure, std::string* error);

// Whether a back end plays in blocks of the size asked for: JACK runs at its
// server's period whatever a client asks.
bool HonoursFrames(const OutputBackend& backend);

// The dialog's lists from the back-end table (every sound server with the
// devices it lists now) and the running output's figures from `status`.
class BackendSoundOutputInfo : public SoundOutputInfo {
 public:
  BackendSoundOutputInfo(const OutputBackends& backends, std::function<SoundOutputStatus()> status)
      : backends_(backends), status_(std::move(status)) {}
  std::vector<SoundApiEntry> Apis() override;
  SoundOutputStatus Status() override { return status_(); }

 private:
  const OutputBackends& backends_;
  std::function<SoundOutputStatus()> status_;
};

}  // namespace tessarine
