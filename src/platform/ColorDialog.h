// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>

namespace tessarine {

// The system colour picker. Colours are 0x00BBGGRR.
class ColorDialog {
 public:
  virtual ~ColorDialog() = default;
  // Opens the picker fully expanded on initial with the sixteen custom
  // colours, which the user may edit in place. Returns true and sets chosen
  // when the user accepts; false on cancel.
  virtual bool Choose(std::uint32_t initial, std::array<std::uint32_t, 16>& customColors,
                      std::uint32_t& chosen) = 0;
};

}  // namespace tessarine
