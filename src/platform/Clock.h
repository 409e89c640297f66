#pragma once
#include <cstdint>

namespace tessarine {

// The program's millisecond clock. Its origin is arbitrary and may change when
// the clock switches source, so only differences between readings mean
// anything. GUI thread.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int32_t Now() = 0;
};

}  // namespace tessarine
