#pragma once
#include <cstdint>

namespace tessarine {

// Receives the periodic tick on the GUI thread.
class TickSink {
 public:
  virtual ~TickSink() = default;
  virtual void OnTick() = 0;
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
};

// Wakes the GUI thread from the tick thread; the GUI side answers by calling
// TickThread::Deliver. Called at most once per delivered tick.
class TickWaker {
 public:
  virtual ~TickWaker() = default;
  virtual void Wake() = 0;  // tick thread
};

}  // namespace tessarine
