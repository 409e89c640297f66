// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "platform/TickSource.h"

namespace tessarine {

class Performance;
class SoundEngine;

// The program's ticks: the engine's fades and ended voices, the playback
// step and the recording's blink, one tick per millisecond. A tick at which
// none of them would do anything only moves the fade clock, so such ticks
// are counted rather than run, and the GUI thread need only wake for the due
// ones; what is heard and shown is the same as when every tick runs. Ticks
// are numbered by the caller (the tick source's deadlines, or the render's
// milliseconds). GUI thread.
class Heartbeat {
 public:
  Heartbeat(SoundEngine& soundEngine, Performance& recorder);

  // One tick, as every tick has always been run.
  void RunTick();
  // On to tick `tick`: the due ticks on the way run, the others are counted.
  void AdvanceTo(std::int64_t tick);
  // Something changed outside the ticks (input, a voice that ended by
  // itself): the next tick runs.
  void NoteChange() { changed = true; }
  // The ticks up to `tick` pass without counting (a pause).
  void HoldTo(std::int64_t tick);
  // The next tick that must run, given that the current one is `nowTick`
  // (at or after the last tick); kNoTick when none.
  std::int64_t NextDue(std::int64_t nowTick);
  std::int64_t LastTick() const { return last; }

 private:
  void Count(std::int64_t ticks);

  SoundEngine& engine;
  Performance& performance;
  std::int64_t last = 0;
  bool changed = false;
};

}  // namespace tessarine
