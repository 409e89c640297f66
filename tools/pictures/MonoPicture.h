// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 1-bit picture being drawn: pixel values as the program uses them
// (0 = the widget's text colour, 1 = its back colour).
#include <cstdint>
#include <string>
#include <vector>

#include "PixelFont.h"

namespace tessarine::pictures {

class MonoPicture {
 public:
  MonoPicture(int pictureWidth, int pictureHeight, int fill);
  int Width() const { return width; }
  int Height() const { return height; }
  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

  void Set(int x, int y, int v);
  void Fill(int x, int y, int w, int h, int v);
  void Frame(int x, int y, int w, int h, int v);
  // A frame with its four corner pixels left out.
  void RoundFrame(int x, int y, int w, int h, int v);
  void RoundFill(int x, int y, int w, int h, int v);
  void HLine(int x0, int x1, int y, int v);
  void VLine(int x, int y0, int y1, int v);
  void Invert(int x, int y, int w, int h);
  // Rows of '#' set to v; other characters leave the pixel alone.
  void Art(int x, int y, const std::vector<std::string>& rows, int v);
  // Text with its top-left corner (top of the capitals) at (x, y).
  void Text(const PixelFont& font, int x, int y, const std::string& text, int v, int scale = 1);
  // Text turned a quarter left (reads bottom to top); (x, y) is its top-left.
  void TextUp(const PixelFont& font, int x, int y, const std::string& text, int v);
  static int TextWidth(const PixelFont& font, const std::string& text);
  void TextCentered(const PixelFont& font, int centerX, int y, const std::string& text, int v);

  // Plain PBM, one text row per picture row (black = pixel value 0).
  bool WritePbm(const std::string& path, const std::string& comment) const;

 private:
  int width, height;
  std::vector<std::uint8_t> pixels;
};

}  // namespace tessarine::pictures
