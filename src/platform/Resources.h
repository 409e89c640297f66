// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace tessarine {

// A 1-bit picture: one byte per pixel, row-major, each 0 or 1. Pixel value 0
// is painted in a widget's text colour, 1 in its back colour.
struct MonoImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A cursor: a 1-bit image with a mask and a hot spot, or the name of the
// desktop's themed shape that fits it ("hand", "ibeam", "sizehor", "sizever",
// "arrow", "pointing"...); themedShape empty means draw the image.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint8_t> image;  // 0 black, 1 white (where mask is 1)
  std::vector<std::uint8_t> mask;   // 1 opaque, 0 transparent
  std::string_view themedShape;
};

// Embedded resources, found by their resource name ("GLOBALBMP", "PUSHCUR").
// Null when the resource set holds no such name.
const MonoImage* FindBitmap(std::string_view name);
const CursorImage* FindCursor(std::string_view name);

// A colour picture (the About box) as 0x00RRGGBB pixels, row-major.
struct ColorImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
const ColorImage* FindColorImage(std::string_view name);

}  // namespace tessarine
