#include "recorder/Performance.h"

#include <cstddef>

namespace tessarine {

namespace {
constexpr double kInitialCapacity = 50;
}

Performance::Performance() { Reset(); }

void Performance::Reset() {
  events.assign(static_cast<std::size_t>(kInitialCapacity), PerformanceEvent{});
  capacity = kInitialCapacity;
}

void Performance::Grow(double newCapacity) {
  if (newCapacity <= capacity) return;
  events.resize(static_cast<std::size_t>(newCapacity));
  capacity = newCapacity;
}

}  // namespace tessarine
