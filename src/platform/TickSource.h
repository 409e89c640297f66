// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <limits>

namespace tessarine {

// No tick is wanted until told otherwise.
inline constexpr std::int64_t kNoTick = std::numeric_limits<std::int64_t>::max();

// Receives the periodic tick on the GUI thread.
class TickSink {
 public:
  virtual ~TickSink() = default;
  // A tick is due. From a counting source (TickNow() >= 0) it stands for all
  // the ticks up to TickNow().
  virtual void OnTick() = 0;
  // A due tick was held back (a dialog runs its own loop): the ticks up to
  // now pass without counting, so what they would have advanced pauses.
  virtual void OnTicksHeld() {}
  // Something outside the GUI thread changed (a sound ended by itself).
  virtual void OnNudge() {}
};

// Shortest and longest period a tick source can keep, in milliseconds.
struct TickCaps {
  std::uint32_t minPeriod = 1;
  std::uint32_t maxPeriod = 1000000;
};

// The program's heartbeat: calls TickSink::OnTick on the GUI thread about
// every period milliseconds. At most one tick is ever waiting to be handled,
// and while ticks are not needed none is delivered (and nothing wakes up), so
// an idle program costs no CPU. All operations: GUI thread.
class TickSource {
 public:
  virtual ~TickSource() = default;
  virtual TickCaps Caps() const = 0;
  // Starts (or restarts) ticking into sink. False when the system refuses.
  virtual bool Start(std::uint32_t periodMs, TickSink& sink) = 0;
  virtual void Stop() = 0;
  // Whether anything needs ticks now (a key sounding, playing, recording).
  // Cheap when the value does not change; call it as often as convenient.
  virtual void SetTicksNeeded(bool needed) = 0;

  // A counting source numbers its deadlines from Start, one per period, and
  // wakes the sink only for the tick it was last told is due; -1: this source
  // does not count, and every OnTick is one tick.
  virtual std::int64_t TickNow() const { return -1; }
  // While ticks are needed, the next OnTick comes at deadline `tick` (or at
  // once when that has passed); kNoTick: none until told again. Until the
  // first call every deadline is due.
  virtual void ScheduleTick(std::int64_t tick) { (void)tick; }
  // Any thread, also the audio thread: never blocks, locks or allocates.
  // The sink's OnNudge follows soon on the GUI thread.
  virtual void Nudge() {}
};

// Wakes the GUI thread from the tick thread; the GUI side answers by calling
// TickThread::Deliver. Called at most once per delivered tick.
class TickWaker {
 public:
  virtual ~TickWaker() = default;
  virtual void Wake() = 0;  // tick thread
};

}  // namespace tessarine
