// SPDX-License-Identifier: GPL-3.0-or-later
#include "timer/HighResTimer.h"

#include <pthread.h>

#include <algorithm>

#include "platform/TimeSource.h"

namespace tessarine {

namespace {

// Keeps the program's millisecond clock and passes heartbeat calls on to an optional tick source.
// Construction measures the time-stamp counter's rate, at once or on a thread, and Now divides
// readings by it. A background result reaches cyclesPerMs only through FinishCalibration, which
// joins the thread. Configure must come before StartTicks.
constexpr std::int64_t kCalibrationMs = 100;

// Integer part, plus one when the fraction exceeds one half.
double RoundHalfDown(double y) {
  // The cast cuts towards zero: 2.5 gives 2 and 2.6 gives 3.
  const double whole = static_cast<double>(static_cast<std::int64_t>(y));
  return y - whole > 0.5 ? whole + 1 : whole;
}

}  // namespace

std::int32_t RoundCyclesToThousands(std::int64_t perMs) {
  // The factor is the single-precision tenth; products are kept wider.
  const double tenth = static_cast<double>(0.1f);
  const double x1 = RoundHalfDown(static_cast<double>(perMs) * tenth);
  const double x2 = RoundHalfDown(x1 * tenth);
  const double x3 = RoundHalfDown(x2 * tenth);
  return static_cast<std::int32_t>(x3 * 1000);
}

HighResTimer::HighResTimer(TimeSource& time, TickSource* ticks, Calibration calibration)
    : time_(time), ticks_(ticks) {
  hasTsc = time_.HasTsc();
  counterFrequency = time_.CounterFrequency();
  if (hasTsc && calibration == Calibration::InBackground) {
    // The calibration's 100 ms busy wait would otherwise delay the window.
    try {
      // The thread writes calibrated_, not cyclesPerMs; the join makes it visible to the reader
      // without a lock.
      calibration_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "tess-calibrate");
        calibrated_ = Calibrate();
      });
    } catch (...) {
      // If no thread can be started, the wait is taken here instead.
      cyclesPerMs = Calibrate();
    }
  } else {
    cyclesPerMs = hasTsc ? Calibrate() : 0;
  }
  if (ticks_) caps = ticks_->Caps();
  if (period < caps.minPeriod) period = caps.minPeriod;
  // Linux timers keep their own precision: there is no system resolution to begin or end.
}

HighResTimer::~HighResTimer() {
  // Destroying a std::thread that is still joinable would end the program.
  FinishCalibration();
  StopTicks();
}

void HighResTimer::FinishCalibration() {
  if (!calibration_.joinable()) return;
  calibration_.join();
  cyclesPerMs = calibrated_;
}

void HighResTimer::Configure(std::uint32_t delayMs, TickSink& tickSink) {
  // The inner max keeps the bounds in order, as std::clamp requires. A running heartbeat keeps its
  // old delay until StartTicks.
  delay = std::clamp(delayMs, caps.minPeriod, std::max(caps.minPeriod, caps.maxPeriod));
  sink = &tickSink;
}

void HighResTimer::StartTicks() {
  StopTicks();
  if (!ticks_ || !sink) return;
  // A refusal leaves the program without ticks; nothing is reported.
  running = ticks_->Start(delay, *sink);
}

void HighResTimer::StopTicks() {
  if (running && ticks_) ticks_->Stop();
  running = false;
}

void HighResTimer::SetTicksNeeded(bool needed) {
  if (ticks_) ticks_->SetTicksNeeded(needed);
}

std::int64_t HighResTimer::TickNow() const { return ticks_ ? ticks_->TickNow() : -1; }

void HighResTimer::ScheduleTick(std::int64_t tick) {
  if (ticks_) ticks_->ScheduleTick(tick);
}

void HighResTimer::Nudge() {
  if (ticks_) ticks_->Nudge();
}

std::int64_t HighResTimer::Now() {
  FinishCalibration();
  std::int64_t quotient = 0;
  if (hasTsc && useTsc && cyclesPerMs > 0) {
    quotient = time_.ReadTsc() / cyclesPerMs;
  } else {
    // A counter below 1000 Hz gives 0 per millisecond, which must not be divided by.
    const std::int64_t perMs = counterFrequency / 1000;
    if (perMs == 0) return 0;
    quotient = time_.ReadCounter() / perMs;
  }
  return quotient;
}

std::int32_t HighResTimer::Calibrate() {
  time_.RaisePriority();
  const std::int64_t t0 = time_.ReadTsc();
  BusyWait(kCalibrationMs);
  const std::int64_t t1 = time_.ReadTsc();
  const std::int64_t t2 = time_.ReadTsc();
  OverheadWait(kCalibrationMs);
  const std::int64_t t3 = time_.ReadTsc();
  time_.RestorePriority();
  // The second pair of readings measures the cost of the calls themselves. With 240012500 and 200
  // cycles this gives 2400123 per millisecond.
  const std::int64_t perMs = ((t1 - t0) - (t3 - t2)) / kCalibrationMs;
  return RoundCyclesToThousands(perMs);
}

void HighResTimer::BusyWait(std::int64_t ms) {
  const std::int64_t frequency = time_.CounterFrequency();
  if (frequency <= 0) return;
  // At 1000000 Hz, 100 ms is 100000 counts.
  const std::int64_t target = (frequency / 1000) * ms;
  const std::int64_t start = time_.ReadCounter();
  while (time_.ReadCounter() - start < target) {
  }
}

void HighResTimer::OverheadWait(std::int64_t ms) {
  const std::int64_t frequency = time_.CounterFrequency();
  if (frequency <= 0) return;
  const std::int64_t target = (frequency / 1000) * ms;
  const std::int64_t start = time_.ReadCounter();
  // Same steps as BusyWait, but the test normally fails at the first reading, leaving just the
  // overhead.
  while (time_.ReadCounter() - start == target) {
  }
}

}  // namespace tessarine
