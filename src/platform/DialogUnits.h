// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

// Dialog layouts are given in dialog units of an 8-point "MS Sans Serif"
// dialog, whose base units are 6 x 13 pixels: a horizontal unit is a quarter
// of the base width, a vertical one an eighth of the base height.
struct DialogUnits {
  static constexpr int kBaseX = 6;
  static constexpr int kBaseY = 13;
  // Rounded to the nearest pixel, halves away from zero.
  static constexpr int ToPixelsX(int units) { return Scale(units, kBaseX, 4); }
  static constexpr int ToPixelsY(int units) { return Scale(units, kBaseY, 8); }

 private:
  static constexpr int Scale(int value, int num, int den) {
    const int product = value * num;
    return product >= 0 ? (product + den / 2) / den : -((-product + den / 2) / den);
  }
};

}  // namespace tessarine
