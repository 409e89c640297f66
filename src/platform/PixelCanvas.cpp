// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PixelCanvas.h"

#include <algorithm>

#include "platform/Resources.h"

namespace tessarine {

// Paints into three parallel arrays (colour, paint count, clip flag) that share one row-major
// index. Fills and images go through Put, which drops pixels outside the buffer or the clip region
// and counts the rest, so overpainting shows as a count above 1. Within a pass ExcludeClipRect can
// only shrink the region; BeginPass sets it anew.
PixelCanvas::PixelCanvas(int w, int h, ColorRef fill)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      pixels(static_cast<size_t>(width) * height, fill),
      paintCounts(pixels.size(), 0),
      clip(pixels.size(), 1) {}

// Loops that index the arrays directly rely on these bounds. In a 10 x 10 buffer {8, 8, 12, 12}
// becomes {8, 8, 10, 10}, four pixels; a rectangle wholly outside becomes empty and its loops do
// not run.
Rect PixelCanvas::Clamp(const Rect& r) const { return Intersect(r, Rect{0, 0, width, height}); }

void PixelCanvas::Put(int x, int y, ColorRef color) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const size_t i = Index(x, y);
  if (!clip[i]) return;
  pixels[i] = color;
  ++paintCounts[i];
}

bool PixelCanvas::RectVisible(const Rect& r) const {
  const Rect c = Clamp(r);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x)
      if (clip[Index(x, y)]) return true;
  return false;
}

void PixelCanvas::FillSolidRect(const Rect& r, ColorRef color) {
  const Rect c = Clamp(r);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) Put(x, y, color);
}

void PixelCanvas::DrawText(std::string_view text, const Rect& r, unsigned format, ColorRef color,
                           std::string_view fontName, int pointSize) {
  // Visibility is settled now, because a later ExcludeClipRect may change the answer.
  texts.push_back({std::string(text), r, format, color, std::string(fontName), pointSize, RectVisible(r)});
}

void PixelCanvas::DrawMonoImage(const MonoImage& image, int x, int y, ColorRef textColor,
                                ColorRef backColor) {
  for (int iy = 0; iy < image.height; ++iy)
    for (int ix = 0; ix < image.width; ++ix)
      Put(x + ix, y + iy, image.At(ix, iy) ? backColor : textColor);
}

void PixelCanvas::ExcludeClipRect(const Rect& r) {
  const Rect c = Clamp(r);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) clip[Index(x, y)] = 0;
}

void PixelCanvas::BeginPass() { BeginPass(Rect{0, 0, width, height}); }

void PixelCanvas::BeginPass(const Rect& r) {
  // Cleared everywhere first, so r replaces the old region instead of adding to it.
  std::fill(clip.begin(), clip.end(), 0);
  const Rect c = Clamp(r);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) clip[Index(x, y)] = 1;
  std::fill(paintCounts.begin(), paintCounts.end(), 0);
  texts.clear();
}

int PixelCanvas::MaxPaintCount() const {
  // max_element of an empty range returns end(), which must not be dereferenced.
  return paintCounts.empty() ? 0 : *std::max_element(paintCounts.begin(), paintCounts.end());
}

// Ignores the clip region, and is true when r covers no pixel of the buffer.
bool PixelCanvas::AllOf(const Rect& r, ColorRef color) const {
  const Rect c = Clamp(r);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x)
      if (pixels[Index(x, y)] != color) return false;
  return true;
}

}  // namespace tessarine
