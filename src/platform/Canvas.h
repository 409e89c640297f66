// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Rect.h"

namespace tessarine {

struct MonoImage;

// A colour as 0x00BBGGRR: red in the low byte.
using ColorRef = std::uint32_t;

inline constexpr std::uint8_t RedOf(ColorRef c) { return c & 0xFF; }
inline constexpr std::uint8_t GreenOf(ColorRef c) { return (c >> 8) & 0xFF; }
inline constexpr std::uint8_t BlueOf(ColorRef c) { return (c >> 16) & 0xFF; }
inline constexpr ColorRef MakeColorRef(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return ColorRef{r} | (ColorRef{g} << 8) | (ColorRef{b} << 16);
}

// Text layout flags, with the values the widgets store and combine.
namespace text_format {
inline constexpr unsigned kLeft = 0;
inline constexpr unsigned kCenter = 1;
inline constexpr unsigned kRight = 2;
inline constexpr unsigned kTop = 0;
inline constexpr unsigned kVCenter = 4;
inline constexpr unsigned kBottom = 8;
inline constexpr unsigned kSingleLine = 0x20;
inline constexpr unsigned kHorizontalMask = 3;
inline constexpr unsigned kVerticalMask = 12;
}  // namespace text_format

// The face and size widgets draw text in when they name none.
inline constexpr std::string_view kDefaultFontName = "System";
inline constexpr int kDefaultPointSize = 90;  // tenths of a point

// Where widgets paint. The clip region starts as the area being painted and
// only ever shrinks: every widget excludes what it has painted, so a later
// (older) widget cannot paint over it in the same pass. GUI thread.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Whether any part of r lies inside the clip region.
  virtual bool RectVisible(const Rect& r) const = 0;
  virtual void FillSolidRect(const Rect& r, ColorRef color) = 0;
  // One line of text in r, clipped to r, placed by the text_format flags,
  // in the face fontName at pointSize tenths of a point (96 dots per inch).
  // Only the glyphs are painted.
  virtual void DrawText(std::string_view text, const Rect& r, unsigned format, ColorRef color,
                        std::string_view fontName, int pointSize) = 0;
  // Copies the image unscaled with its top-left corner at (x, y): pixel value
  // 0 in textColor, 1 in backColor.
  virtual void DrawMonoImage(const MonoImage& image, int x, int y, ColorRef textColor,
                             ColorRef backColor) = 0;
  virtual void ExcludeClipRect(const Rect& r) = 0;
};

}  // namespace tessarine
