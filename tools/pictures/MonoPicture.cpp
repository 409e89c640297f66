// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonoPicture.h"

#include <fstream>

namespace tessarine::pictures {

// Draws 1-bit pictures in memory, one byte per pixel in row order, and writes them out as PBM
// text. Shapes, art and glyphs all end in Set, which drops pixels outside the picture, so a
// drawing may hang over an edge. Text placement rests on TextWidth, which skips the same unknown
// characters as the drawing loops do.
MonoPicture::MonoPicture(int pictureWidth, int pictureHeight, int fill)
    : width(pictureWidth),
      height(pictureHeight),
      pixels(static_cast<size_t>(pictureWidth) * pictureHeight, static_cast<std::uint8_t>(fill)) {}

void MonoPicture::Set(int x, int y, int v) {
  if (x >= 0 && y >= 0 && x < width && y < height)
    pixels[static_cast<size_t>(y) * width + x] = static_cast<std::uint8_t>(v);
}

void MonoPicture::Fill(int x, int y, int w, int h, int v) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, v);
}

// HLine and VLine include both end points, hence the - 1: x = 2 with w = 5 covers columns 2 to 6.
void MonoPicture::Frame(int x, int y, int w, int h, int v) {
  HLine(x, x + w - 1, y, v);
  HLine(x, x + w - 1, y + h - 1, v);
  VLine(x, y, y + h - 1, v);
  VLine(x + w - 1, y, y + h - 1, v);
}

void MonoPicture::RoundFrame(int x, int y, int w, int h, int v) {
  HLine(x + 1, x + w - 2, y, v);
  HLine(x + 1, x + w - 2, y + h - 1, v);
  VLine(x, y + 1, y + h - 2, v);
  VLine(x + w - 1, y + 1, y + h - 2, v);
}

// The middle block spans the full height; the two side columns start one row lower and end one row
// higher, which leaves the corners untouched.
void MonoPicture::RoundFill(int x, int y, int w, int h, int v) {
  Fill(x + 1, y, w - 2, h, v);
  Fill(x, y + 1, 1, h - 2, v);
  Fill(x + w - 1, y + 1, 1, h - 2, v);
}

void MonoPicture::HLine(int x0, int x1, int y, int v) {
  for (int i = x0; i <= x1; ++i) Set(i, y, v);
}

void MonoPicture::VLine(int x, int y0, int y1, int v) {
  for (int j = y0; j <= y1; ++j) Set(x, j, v);
}

void MonoPicture::Invert(int x, int y, int w, int h) {
  // At does no bounds check, so the test must come before the read; Set's own clipping would be
  // too late. 1 - At swaps only the values 0 and 1.
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (i >= 0 && j >= 0 && i < width && j < height) Set(i, j, 1 - At(i, j));
}

void MonoPicture::Art(int x, int y, const std::vector<std::string>& rows, int v) {
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t i = 0; i < rows[j].size(); ++i)
      if (rows[j][i] == '#') Set(x + static_cast<int>(i), y + static_cast<int>(j), v);
}

int MonoPicture::TextWidth(const PixelFont& font, const std::string& text) {
  int w = 0;
  for (char c : text) {
    auto it = font.glyphs.find(c);
    if (it == font.glyphs.end()) continue;
    w += static_cast<int>(it->second[0].size()) + font.spacing;
  }
  // Each glyph added a gap after it, so the last one is taken off: glyphs 5 and 3 wide with
  // spacing 1 give 6 + 4 - 1 = 9.
  return w > 0 ? w - font.spacing : 0;
}

void MonoPicture::Text(const PixelFont& font, int x, int y, const std::string& text, int v, int scale) {
  for (char c : text) {
    auto it = font.glyphs.find(c);
    if (it == font.glyphs.end()) continue;
    const auto& rows = it->second;
    for (size_t j = 0; j < rows.size(); ++j)
      for (size_t i = 0; i < rows[j].size(); ++i)
        if (rows[j][i] == '#') Fill(x + static_cast<int>(i) * scale, y + static_cast<int>(j) * scale, scale, scale, v);
    x += (static_cast<int>(rows[0].size()) + font.spacing) * scale;
  }
}

void MonoPicture::TextUp(const PixelFont& font, int x, int y, const std::string& text, int v) {
  // Glyph column i goes to row (bottom - i), glyph row j to column x + j.
  int bottom = y + TextWidth(font, text) - 1;
  for (char c : text) {
    auto it = font.glyphs.find(c);
    if (it == font.glyphs.end()) continue;
    const auto& rows = it->second;
    for (size_t j = 0; j < rows.size(); ++j)
      for (size_t i = 0; i < rows[j].size(); ++i)
        if (rows[j][i] == '#') Set(x + static_cast<int>(j), bottom - static_cast<int>(i), v);
    // The next glyph goes higher up. For those two glyphs at y = 10, bottom starts at 18, the
    // first fills rows 18 to 14, and the second fills 12 to 10, ending at y.
    bottom -= static_cast<int>(rows[0].size()) + font.spacing;
  }
}

void MonoPicture::TextCentered(const PixelFont& font, int centerX, int y, const std::string& text, int v) {
  Text(font, centerX - TextWidth(font, text) / 2, y, text, v);
}

bool MonoPicture::WritePbm(const std::string& path, const std::string& comment) const {
  std::ofstream out(path, std::ios::binary);
  out << "P1\n# " << comment << "\n" << width << " " << height << "\n";
  for (int y = 0; y < height; ++y) {
    std::string row(static_cast<size_t>(width), '0');
    // In plain PBM 1 is black, so the stored values are swapped on the way out.
    for (int x = 0; x < width; ++x) row[x] = At(x, y) == 0 ? '1' : '0';
    out << row << "\n";
  }
  return static_cast<bool>(out);
}

}  // namespace tessarine::pictures
