#pragma once
#include <cstdint>
#include <vector>

#include "recorder/PerformanceEvent.h"

namespace tessarine {

// The recorded event list and the record/play state. GUI thread only.
class Performance {
 public:
  Performance();

  // Fresh storage of 50 events; count and lastIndex are left as they are.
  void Reset();
  // Enlarges the storage to newCapacity events, keeping the events; never shrinks.
  void Grow(double newCapacity);

  bool recording = false;
  bool playing = false;
  std::int32_t recordStart = 0;
  std::int32_t playStart = 0;
  std::int16_t lastIndex = -1;
  std::int16_t playCursor = 0;
  std::int16_t count = 0;
  std::vector<PerformanceEvent> events;  // size() == capacity
  double capacity = 0;
};

}  // namespace tessarine
