// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace tessarine {

// The program's millisecond clock. Its origin is arbitrary and may change when
// the clock switches source, so only differences between readings mean
// anything. 64 bits wide: it never wraps (32 bits of milliseconds would after
// 24.8 days of uptime). GUI thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t Now() = 0;
};

}  // namespace tessarine
