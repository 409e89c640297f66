// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/Canvas.h"

namespace tessarine {

// The desktop's highlight and button-face colours, which widgets and fields
// start with until the panel gives them the scheme's colours.
inline constexpr ColorRef kSystemHighlightColor = 0x00D77800;   // (0, 120, 215)
inline constexpr ColorRef kSystemButtonFaceColor = 0x00F0F0F0;  // (240, 240, 240)

}  // namespace tessarine
