// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KeyCodeTable.h"

#include <gtest/gtest.h>

#include "setup/Setup.h"

namespace tessarine {
namespace {

using namespace key_codes;

TEST(KeyCodeTable, VirtualKeysFollowTheLayoutString) {
  const struct { int vk; int key; } cases[] = {
      {'1', 1},          {'0', 10},           {'Q', 13},         {'A', 26},       {'Z', 37},
      {kVkOem3, 0},      {kVkOemMinus, 11},   {kVkOemPlus, 12},  {kVkOem4, 23},   {kVkOem6, 24},
      {kVkOem5, 25},     {kVkOem1, 35},       {kVkOem7, 36},     {kVkOemComma, 44},
      {kVkOemPeriod, 45}, {kVkOem2, 46},      {'P', 22},         {'L', 34},       {'M', 43},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyIndexFromVirtualKey(c.vk), c.key) << c.vk;
}

TEST(KeyCodeTable, OtherKeysMapToNoKey) {
  for (int vk : {0, int{' '}, 13, 16, 17, 18, 112, 123, int{'a'}, 255}) EXPECT_EQ(KeyIndexFromVirtualKey(vk), -1) << vk;
}

TEST(KeyCodeTable, EveryKeyIsReachableByPositionAndByCharacter) {
  for (int k = 0; k < kKeyCount; ++k) {
    const int fromChar = VirtualKeyFromCharacterCode(kLayoutString[k]);
    EXPECT_EQ(KeyIndexFromVirtualKey(fromChar), k) << k;
  }
  int found = 0;
  for (std::uint32_t code = 0; code < 256; ++code)
    if (KeyIndexFromVirtualKey(VirtualKeyFromNativeScanCode(code)) >= 0) ++found;
  EXPECT_EQ(found, kKeyCount);  // each position maps to exactly one key
}

TEST(KeyCodeTable, ScanCodesNameUsKeyboardPositions) {
  // X11 key codes are evdev codes + 8: 10 is the "1" key, 24 the key right of
  // Tab (Q on a US keyboard, A on a French one), 49 the key left of "1".
  EXPECT_EQ(VirtualKeyFromNativeScanCode(10), '1');
  EXPECT_EQ(VirtualKeyFromNativeScanCode(24), 'Q');
  EXPECT_EQ(VirtualKeyFromNativeScanCode(49), kVkOem3);
  EXPECT_EQ(VirtualKeyFromNativeScanCode(61), kVkOem2);
  EXPECT_EQ(VirtualKeyFromNativeScanCode(65), 0);  // space bar
  EXPECT_EQ(VirtualKeyFromNativeScanCode(36), 0);  // Enter
  EXPECT_EQ(VirtualKeyFromNativeScanCode(3), 0);
}

TEST(KeyCodeTable, CharacterCodesIgnoreCase) {
  EXPECT_EQ(VirtualKeyFromCharacterCode('q'), 'Q');
  EXPECT_EQ(VirtualKeyFromCharacterCode('Q'), 'Q');
  EXPECT_EQ(VirtualKeyFromCharacterCode('!'), 0);
  EXPECT_EQ(VirtualKeyFromCharacterCode(0x01000004), 0);  // a toolkit code beyond ASCII
}

}  // namespace
}  // namespace tessarine
