// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Two hand-drawn pixel fonts for the 1-bit pictures: a proportional one with
// capitals 7 pixels high (lower case with 2-pixel descenders) and a 3 x 5 one
// for the tight spots. Each glyph is rows of '#' (ink) and '.'; the glyph's
// width is its row length.
#include <map>
#include <string>
#include <vector>

namespace tessarine::pictures {

struct PixelFont {
  int height = 0;    // rows per glyph, descenders included
  int baseline = 0;  // rows above the baseline
  int spacing = 1;   // blank columns between glyphs
  std::map<char, std::vector<std::string>> glyphs;
};

const PixelFont& RegularFont();  // 7-pixel capitals
const PixelFont& TinyFont();     // 3 x 5 capitals and digits

}  // namespace tessarine::pictures
