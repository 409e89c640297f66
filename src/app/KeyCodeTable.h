// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace tessarine {

// Maps keys to key indexes 0..46 (the order of the layout string), or -1.
namespace key_codes {

// Windows virtual-key codes of the keys that are not letters or digits.
inline constexpr int kVkOem1 = 186;       // ;
inline constexpr int kVkOemPlus = 187;    // =
inline constexpr int kVkOemComma = 188;   // ,
inline constexpr int kVkOemMinus = 189;   // -
inline constexpr int kVkOemPeriod = 190;  // .
inline constexpr int kVkOem2 = 191;       // /
inline constexpr int kVkOem3 = 192;       // `
inline constexpr int kVkOem4 = 219;       // [
inline constexpr int kVkOem5 = 220;       // backslash
inline constexpr int kVkOem6 = 221;       // ]
inline constexpr int kVkOem7 = 222;       // '

// Letters and digits use their upper-case ASCII code.
int KeyIndexFromVirtualKey(int virtualKey);

// The virtual key at a physical position: an X11/Wayland native scan code
// (evdev code + 8) read as the key at that place on a US keyboard, so the
// picture of the keyboard matches the keys under the player's fingers on any
// layout. 0 when the position holds none of the 47 keys.
int VirtualKeyFromNativeScanCode(std::uint32_t nativeScanCode);

// The virtual key for a toolkit key code where no scan code is reported; the
// toolkit codes of these keys are their (upper-case) ASCII characters.
int VirtualKeyFromCharacterCode(int keyCode);

}  // namespace key_codes
}  // namespace tessarine
