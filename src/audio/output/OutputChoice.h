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

// The options a choice made while the program runs asks for: the choice
// itself, over whatever the command line said (it is the latest word), with
// the command line's other settings.
AudioOptions ChosenOptions(const AudioOptions& commandLine, const SoundOutputChoice& choice);

// Puts a choice made while the program runs into effect: the output it asks
// for takes the place of the one that plays, unless that one already is
// what it asks for and plays. False, with the reason in `why`, when it does
// not open; the output that played before plays on.  // GUI thread
bool UseChoiceNow(SoundSystem& sound, const AudioOptions& commandLine, const SoundOutputChoice& choice,
                  const OutputBackends& backends, std::string* why);

// Whether a back end plays in blocks of the size asked for: JACK runs at its
// server's period whatever a client asks.
bool HonoursFrames(const OutputBackend& backend);

// The dialog's lists from the back-end table (every sound server with the
// devices it lists now), the running output's figures from `readStatus`, and
// a choice put into effect by `useChoice`.
class BackendSoundOutputInfo : public SoundOutputInfo {
 public:
  using UseFunction = std::function<bool(const SoundOutputChoice&, std::string* why)>;
  BackendSoundOutputInfo(const OutputBackends& table, std::function<SoundOutputStatus()> readStatus,
                         UseFunction useChoice)
      : backends(table), status(std::move(readStatus)), use(std::move(useChoice)) {}
  std::vector<SoundApiEntry> Apis() override;
  SoundOutputStatus Status() override { return status(); }
  bool Use(const SoundOutputChoice& choice, std::string* why) override { return use(choice, why); }

 private:
  const OutputBackends& backends;
  std::function<SoundOutputStatus()> status;
  UseFunction use;
};

}  // namespace tessarine
