// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace tessarine {

// A canvas that is a pixel buffer, for checking what widgets paint: every
// pixel has its colour, whether it is still inside the clip region and how
// often it was painted. Text is not rasterised; each call is recorded.
class PixelCanvas : public Canvas {
 public:
  struct TextCall {
    std::string text;
    Rect rect;
    unsigned format = 0;
    ColorRef color = 0;
    std::string fontName;
    int pointSize = 0;
    bool visible = false;  // whether any of rect was inside the clip region
  };

  PixelCanvas(int width, int height, ColorRef fill = 0);

  bool RectVisible(const Rect& r) const override;
  void FillSolidRect(const Rect& r, ColorRef color) override;
  void DrawText(std::string_view text, const Rect& r, unsigned format, ColorRef color,
                std::string_view fontName, int pointSize) override;
  void DrawMonoImage(const MonoImage& image, int x, int y, ColorRef textColor,
                     ColorRef backColor) override;
  void ExcludeClipRect(const Rect& r) override;

  // Starts a new pass: the clip region becomes r (the whole buffer when
  // omitted), paint counts and recorded text are cleared; pixels stay.
  void BeginPass();
  void BeginPass(const Rect& r);

  int Width() const { return width; }
  int Height() const { return height; }
  ColorRef At(int x, int y) const { return pixels[Index(x, y)]; }
  int PaintCount(int x, int y) const { return paintCounts[Index(x, y)]; }
  bool InClip(int x, int y) const { return clip[Index(x, y)] != 0; }
  // The largest paint count of any pixel since the pass began.
  int MaxPaintCount() const;
  // Whether every pixel of r (clipped to the buffer) has the colour.
  bool AllOf(const Rect& r, ColorRef color) const;
  const std::vector<TextCall>& Texts() const { return texts; }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width + x; }
  Rect Clamp(const Rect& r) const;
  void Put(int x, int y, ColorRef color);

  int width;
  int height;
  std::vector<ColorRef> pixels;
  std::vector<int> paintCounts;
  std::vector<unsigned char> clip;
  std::vector<TextCall> texts;
};

}  // namespace tessarine
