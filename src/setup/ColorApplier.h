// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>

namespace tessarine {

// Takes the five scheme colours (0x00BBGGRR) a setup file brought. In the
// window the panel applies them to every control; without one the colours
// are only stored in the Setup.
class ColorApplier {
 public:
  virtual ~ColorApplier() = default;
  virtual void ApplyColors(const std::array<std::uint32_t, 5>& colors) = 0;
};

}  // namespace tessarine
