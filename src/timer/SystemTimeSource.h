// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/TimeSource.h"

namespace tessarine {

// The real counters: RDTSC where CPUID reports a time-stamp counter (x86
// only) and CLOCK_MONOTONIC in nanoseconds.
class SystemTimeSource : public TimeSource {
 public:
  bool HasTsc() override;
  std::int64_t ReadTsc() override;
  std::int64_t CounterFrequency() override;
  std::int64_t ReadCounter() override;
  bool RaisePriority() override;
  void RestorePriority() override;

 private:
  bool threadRaised = false;
  int oldPolicy = 0;
  int oldThreadPriority = 0;
  bool processRaised = false;
  int oldNice = 0;
};

}  // namespace tessarine
