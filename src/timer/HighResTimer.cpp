// SPDX-License-Identifier: GPL-3.0-or-later
#include "timer/HighResTimer.h"

#include <pthread.h>

#include <algorithm>

#include "platform/TimeSource.h"

namespace tessarine {

namespace {

// Turns a raw cycle or monotonic counter into milliseconds and forwards tick requests to an
// optional tick source. The cycle rate is measured once, at construction or on a helper thread,
// and Now() joins that thread before choosing a counter. Configure has to come before StartTicks,
// which does nothing without a sink.
constexpr std::int64_t kCalibrationMs = 100;

// Integer part, plus one when the fraction exceeds one half.
double RoundHalfDown(double y) {
  const double whole = static_cast<double>(static_cast<std::int64_t>(y));
  return y - whole > 0.5 ? whole + 1 : whole;
}

}  // namespace

std::int32_t RoundCyclesToThousands(std::int64_t perMs) {
  // The factor is the single-precision tenth; products are kept wider.
  const double tenth = static_cast<double>(0.1f);
  // Rounding at each step can carry upwards: 2399450 gives 239945, then 23995, then 2400, so the
  // result is 2400000 although 2399000 is nearer. The single-precision tenth lies slightly above
  // 0.1, which tips these halves up.
  const double x1 = RoundHalfDown(static_cast<double>(perMs) * tenth);
  const double x2 = RoundHalfDown(x1 * tenth);
  const double x3 = RoundHalfDown(x2 * tenth);
  return static_cast<std::int32_t>(x3 * 1000);
}

HighResTimer::HighResTimer(TimeSource& timeSource, TickSource* tickSource, Calibration when)
    : time(timeSource), ticks(tickSource) {
  hasTsc = time.HasTsc();
  counterFrequency = time.CounterFrequency();
  if (hasTsc && when == Calibration::InBackground) {
    // The calibration's 100 ms busy wait would otherwise delay the window.
    try {
      // The helper writes only calibrated; cyclesPerMs is left to FinishCalibration, so the two
      // threads never share it.
      calibration = std::thread([this] {
        pthread_setname_np(pthread_self(), "tess-calibrate");
        calibrated = Calibrate();
      });
    } catch (...) {
      cyclesPerMs = Calibrate();
    }
  } else {
    cyclesPerMs = hasTsc ? Calibrate() : 0;
  }
  if (ticks) caps = ticks->Caps();
  if (period < caps.minPeriod) period = caps.minPeriod;
  // Linux timers keep their own precision: there is no system resolution to begin or end.
}

HighResTimer::~HighResTimer() {
  // Joined first, because destroying a joinable std::thread ends the program.
  FinishCalibration();
  StopTicks();
}

void HighResTimer::FinishCalibration() {
  if (!calibration.joinable()) return;
  // The join also makes the helper's write to calibrated visible here.
  calibration.join();
  cyclesPerMs = calibrated;
}

void HighResTimer::Configure(std::uint32_t delayMs, TickSink& tickSink) {
  // The inner max keeps the bounds in order, as std::clamp is undefined when the upper one is
  // below the lower.
  delay = std::clamp(delayMs, caps.minPeriod, std::max(caps.minPeriod, caps.maxPeriod));
  sink = &tickSink;
}

void HighResTimer::StartTicks() {
  StopTicks();
  if (!ticks || !sink) return;
  // A refusal leaves the program without ticks; nothing is reported.
  running = ticks->Start(delay, *sink);
}

void HighResTimer::StopTicks() {
  if (running && ticks) ticks->Stop();
  running = false;
}

void HighResTimer::SetTicksNeeded(bool needed) {
  if (ticks) ticks->SetTicksNeeded(needed);
}

std::int64_t HighResTimer::TickNow() const { return ticks ? ticks->TickNow() : -1; }

void HighResTimer::ScheduleTick(std::int64_t tick) {
  if (ticks) ticks->ScheduleTick(tick);
}

void HighResTimer::Nudge() {
  if (ticks) ticks->Nudge();
}

std::int64_t HighResTimer::Now() {
  FinishCalibration();
  std::int64_t quotient = 0;
  if (hasTsc && useTsc && cyclesPerMs > 0) {
    quotient = time.ReadTsc() / cyclesPerMs;
  } else {
    const std::int64_t perMs = counterFrequency / 1000;
    // A frequency below 1000 gives 0 here and would otherwise divide by zero.
    if (perMs == 0) return 0;
    quotient = time.ReadCounter() / perMs;
  }
  return quotient;
}

std::int32_t HighResTimer::Calibrate() {
  time.RaisePriority();
  const std::int64_t t0 = time.ReadTsc();
  BusyWait(kCalibrationMs);
  const std::int64_t t1 = time.ReadTsc();
  const std::int64_t t2 = time.ReadTsc();
  OverheadWait(kCalibrationMs);
  const std::int64_t t3 = time.ReadTsc();
  time.RestorePriority();
  // The second wait measures the fixed cost of the calls, which is taken off before averaging over
  // the 100 ms.
  const std::int64_t perMs = ((t1 - t0) - (t3 - t2)) / kCalibrationMs;
  return RoundCyclesToThousands(perMs);
}

void HighResTimer::BusyWait(std::int64_t ms) {
  const std::int64_t frequency = time.CounterFrequency();
  if (frequency <= 0) return;
  // At 1000000000 counts per second, 100 ms makes a target of 100000000.
  const std::int64_t target = (frequency / 1000) * ms;
  const std::int64_t start = time.ReadCounter();
  while (time.ReadCounter() - start < target) {
  }
}

void HighResTimer::OverheadWait(std::int64_t ms) {
  const std::int64_t frequency = time.CounterFrequency();
  if (frequency <= 0) return;
  const std::int64_t target = (frequency / 1000) * ms;
  const std::int64_t start = time.ReadCounter();
  // Leaves as soon as the elapsed count differs from the target, normally at the first reading, so
  // it costs the setup without the wait.
  while (time.ReadCounter() - start == target) {
  }
}

}  // namespace tessarine
