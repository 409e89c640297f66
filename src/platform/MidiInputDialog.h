// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MidiSettings.h"

namespace tessarine {

// What the dialog shows of the input as it is: the sources to pick from, why
// nothing can arrive (empty while the input works), and how many messages
// were lost so far.
struct MidiInputState {
  std::vector<std::string> sources;
  std::string problem;
  std::uint64_t dropped = 0;
};

// Serves the dialog's "Learn" button: the next note-on that arrives is
// handed to learned, on the GUI thread, while the dialog runs.
class MidiLearn {
 public:
  virtual ~MidiLearn() = default;
  virtual void StartLearn(std::function<void(int note)> learned) = 0;
  virtual void CancelLearn() = 0;
};

// The "MIDI Input..." dialog. GUI thread.
class MidiInputDialog {
 public:
  virtual ~MidiInputDialog() = default;
  // Shows choice with the input's state; true on OK, with choice updated.
  // No learning is left running when it returns.
  virtual bool Edit(MidiSettings& choice, const MidiInputState& state, MidiLearn& learn) = 0;
};

}  // namespace tessarine
