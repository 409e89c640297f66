// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SoundOutputChoice.h"

namespace tessarine {

// One way of playing that the dialog offers.
struct SoundApiEntry {
  std::string name;                  // as --audio-api takes it
  std::string caption;               // what the user reads
  std::vector<std::string> devices;  // output devices' names: what is stored and --audio-device takes
  bool honoursFrames = false;        // false where the server sets the block size itself
  // The same devices as --list-audio-devices writes them ("1: Speakers
  // (default)"), for showing; where missing, the name is shown.
  std::vector<std::string> deviceLabels;
};

// How the running output plays, as it reports it.
struct SoundOutputStatus {
  std::string description;         // which output, e.g. "JACK"; "no sound" when none
  std::uint32_t rate = 0;          // frames per second; 0 unknown
  std::uint32_t frames = 0;        // frames per block; 0 unknown
  std::int64_t latencyFrames = -1;  // the back end's own latency figure; -1 when it has none
  std::int64_t xruns = -1;          // underruns counted so far; -1 when not counted
  bool failed = false;              // the output went away and the program plays on silently
  // The name this copy has on the sound server (its JACK client's), which
  // tells two copies apart; empty when it has none.
  std::string clientName;
};

// Where the dialog's lists and figures come from, and who puts a choice into
// effect.  // GUI thread
class SoundOutputInfo {
 public:
  virtual ~SoundOutputInfo() = default;
  virtual std::vector<SoundApiEntry> Apis() = 0;
  virtual SoundOutputStatus Status() = 0;
  // Plays through `choice` from now on, the voices going on as they were.
  // False, with the reason in `why`, when it does not open: the output that
  // played before plays on.
  virtual bool Use(const SoundOutputChoice& choice, std::string* why) = 0;
};

// The "Sound Output..." dialog: shows the offered outputs with `choice`
// selected and the running output's figures; true with the new choice in
// `choice` when the user accepts.  // GUI thread
class SoundOutputDialog {
 public:
  virtual ~SoundOutputDialog() = default;
  virtual bool Ask(const std::vector<SoundApiEntry>& apis, const SoundOutputStatus& now,
                   SoundOutputChoice& choice) = 0;
};

}  // namespace tessarine
