// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace tessarine {

// The raw counters the millisecond clock is built from: the processor's
// time-stamp counter and a monotonic counter of known frequency. Tests
// replace it with scripted readings.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual bool HasTsc() = 0;
  // Only called when HasTsc() is true.
  virtual std::int64_t ReadTsc() = 0;
  // Monotonic counter ticks per second; 0 when there is no such counter.
  virtual std::int64_t CounterFrequency() = 0;
  virtual std::int64_t ReadCounter() = 0;
  // Best effort: raises the calling thread's and the process's scheduling
  // priority for a short measurement. Returns false when the system refuses,
  // which is normal for an ordinary user.
  virtual bool RaisePriority() = 0;
  // Undoes exactly what the last RaisePriority managed to raise.
  virtual void RestorePriority() = 0;
};

}  // namespace tessarine
