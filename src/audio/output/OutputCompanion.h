// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

class SoundOutput;

// Something made and unmade with the output that plays the mix (a virtual
// microphone beside it): told of each output once it plays, and of its
// going before it goes, so it can unmake what it made on its server first.
// Calls come from the GUI thread or the output watch, never at once.
class OutputCompanion {
 public:
  virtual ~OutputCompanion() = default;
  virtual void Attach(SoundOutput& output) = 0;
  virtual void Detach() = 0;
};

}  // namespace tessarine
