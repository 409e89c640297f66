// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KeyCodeTable.h"

#include <array>
#include <string_view>

#include "keyboard/KeyPositions.h"
#include "setup/Setup.h"

namespace tessarine::key_codes {

namespace {

// Virtual key of each key index, in layout-string order.
constexpr std::array<int, kKeyCount> kVirtualKeys = {
    kVkOem3, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', kVkOemMinus, kVkOemPlus,
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', kVkOem4, kVkOem6, kVkOem5,
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', kVkOem1, kVkOem7,
    'Z', 'X', 'C', 'V', 'B', 'N', 'M', kVkOemComma, kVkOemPeriod, kVkOem2};

constexpr std::uint32_t kX11Offset = 8;

}  // namespace

int KeyIndexFromVirtualKey(int virtualKey) {
  for (int k = 0; k < kKeyCount; ++k)
    if (kVirtualKeys[k] == virtualKey) return k;
  return -1;
}

int VirtualKeyFromNativeScanCode(std::uint32_t nativeScanCode) {
  // A smaller code would wrap round to a huge number in the unsigned subtraction below.
  if (nativeScanCode < kX11Offset) return 0;
  const int evdev = static_cast<int>(nativeScanCode - kX11Offset);
  // One index serves both tables, so kEvdevCodes and kVirtualKeys must list the keys in the same
  // order.
  for (int k = 0; k < kKeyCount; ++k)
    if (kEvdevCodes[k] == evdev) return kVirtualKeys[k];
  return 0;
}

int VirtualKeyFromCharacterCode(int keyCode) {
  // Lower case moves down by 32: 'a' is 97 and becomes 65, 'A'.
  if (keyCode >= 'a' && keyCode <= 'z') keyCode -= 'a' - 'A';
  if ((keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z')) return keyCode;
  // The characters and kKeys run in parallel: '[' is at position 3, and kKeys[3] is kVkOem4. A new
  // character needs its key at the same place.
  constexpr std::string_view kChars = "`-=[]\\;',./";
  constexpr std::array<int, 11> kKeys = {kVkOem3, kVkOemMinus, kVkOemPlus, kVkOem4, kVkOem6, kVkOem5,
                                         kVkOem1, kVkOem7, kVkOemComma, kVkOemPeriod, kVkOem2};
  const auto pos = kChars.find(static_cast<char>(keyCode));
  // The range test is needed because the cast above drops high bits: 301 would become 45, which is
  // '-'.
  if (keyCode > 0 && keyCode < 128 && pos != std::string_view::npos) return kKeys[pos];
  return 0;
}

}  // namespace tessarine::key_codes
