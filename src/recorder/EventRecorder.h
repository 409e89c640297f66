// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace tessarine {

// Where the sound engine appends the events of the voice operations it runs.
class EventRecorder {
 public:
  virtual ~EventRecorder() = default;
  virtual bool IsRecording() const = 0;
  virtual void Record(std::int16_t key, std::uint8_t type, std::int32_t value) = 0;
};

}  // namespace tessarine
