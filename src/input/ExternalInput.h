// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "input/InputSettings.h"

namespace tessarine {

// What the sources beside the window's keyboard can do at the moment, for
// the "Background Keys..." dialog.
struct InputStatus {
  // How the keys are taken from other windows ("X11 key grabs", "the desktop
  // portal's global shortcuts"); empty when no way is open.
  std::string backgroundMethod;
  // Why keys cannot be taken from other windows here at all; empty when they can.
  std::string backgroundUnavailable;
  // What could not be bound, and why: one line per key (or for Kill All).
  std::vector<std::string> problems;
  // The session-bus name the remote control answers on; empty when none.
  std::string remoteName;
  std::string remoteProblem;
  // OSC: where it listens (empty: not listening), why it could not, and
  // how many messages it ignored as malformed or unknown.
  std::string oscListening;
  std::string oscProblem;
  std::uint64_t oscIgnored = 0;
};

// Every source of keys beside the window's keyboard and MIDI, behind one
// face: the background keys (X11 or the portal), the D-Bus remote control,
// OSC. Their actions reach the window's InputSink. GUI thread.
class ExternalInput {
 public:
  virtual ~ExternalInput() = default;
  // Takes or lets go of the keys, binds them with the chord, opens or
  // closes the OSC port, as the settings say.
  virtual void Apply(const InputSettings& settings) = 0;
  virtual InputStatus Status() const = 0;
};

}  // namespace tessarine
