// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <thread>

#include "platform/Clock.h"
#include "platform/TickSource.h"

namespace tessarine {

class TimeSource;

// Rounds a cycle count to whole thousands by three single-precision tenth
// steps, each rounding an exact half down. 2400123 -> 2400000.
std::int32_t RoundCyclesToThousands(std::int64_t perMs);

// When the time-stamp counter is calibrated: during construction, or on a
// thread of its own while the program goes on (the first reading of the
// clock waits for it).
enum class Calibration { AtOnce, InBackground };

// The program's heartbeat and clock. Now() counts milliseconds from the
// time-stamp counter (calibrated at construction) or, when that is off,
// missing or calibrated to 0 (or less), from the monotonic counter. The two have
// different origins. GUI thread.
class HighResTimer : public Clock {
 public:
  // tickSource may be null (no heartbeat, e.g. when the caller ticks by hand).
  HighResTimer(TimeSource& timeSource, TickSource* tickSource, Calibration when = Calibration::AtOnce);
  ~HighResTimer() override;
  HighResTimer(const HighResTimer&) = delete;
  HighResTimer& operator=(const HighResTimer&) = delete;

  void Configure(std::uint32_t delayMs, TickSink& sink);
  void StartTicks();
  void StopTicks();
  // Forwarded to the tick source: no ticks are delivered while false.
  void SetTicksNeeded(bool needed);
  // Forwarded to the tick source (see TickSource); -1 and nothing without one.
  std::int64_t TickNow() const;
  void ScheduleTick(std::int64_t tick);
  void Nudge();  // any thread
  // Waits for a calibration running in the background; cyclesPerMs is final
  // afterwards.
  void FinishCalibration();

  std::int64_t Now() override;
  void SetUseTsc(bool flag) { useTsc = flag; }

  // Cycles of the time-stamp counter per millisecond, measured over 100 ms.
  std::int32_t Calibrate();
  void BusyWait(std::int64_t ms);
  void OverheadWait(std::int64_t ms);

  std::uint32_t period = 1;
  std::int32_t cyclesPerMs = 0;
  TickSink* sink = nullptr;
  std::uint32_t resolution = 2;
  bool running = false;
  TickCaps caps;
  std::uint32_t delay = 1;
  bool hasTsc = false;
  bool useTsc = true;
  std::int64_t counterFrequency = 0;

 private:
  TimeSource& time;
  TickSource* ticks;
  std::thread calibration;
  std::int32_t calibrated = 0;  // written by the calibration thread before it ends
};

}  // namespace tessarine
