// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>

#include "keyboard/KeyLayout.h"

namespace tessarine {

// The evdev code of each key index on a US keyboard: where the key sits,
// whatever the layout prints on it. X11 key codes are these plus 8.
inline constexpr std::array<int, kKeyCount> kEvdevCodes = {
    41, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
    16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 43,
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53};

// Backspace, the key that silences everything while the background chord is held.
inline constexpr int kEvdevBackspace = 14;

}  // namespace tessarine
