// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QRect>
#include <QRegion>
#include <string>
#include <vector>

#include "platform/Canvas.h"

class QPainter;

namespace tessarine {

// The Canvas on a QPainter, in logical (device-independent) pixels. The
// painter's device may have any device pixel ratio: text is then laid out at
// the scaled size, and bitmaps are enlarged by a whole factor pixel for pixel
// so they stay crisp. Fonts are taken at 96 dots per inch whatever the
// screen says, so layouts match the window's fixed pixel sizes.
//
// A paint makes a few hundred small drawings, so the costly parts are kept
// between paints: each bitmap converted in its two colours at its scale (a
// small cache, checked against the bitmap's pixels), each line of text drawn
// at its colour into an image of its rectangle, and one font per face and
// size. The clip region is not handed to the painter at every exclusion:
// everything is drawn unclipped, piece by piece where part of it is covered.
class QtCanvas : public Canvas {
 public:
  // clip: the area being painted, in logical pixels.
  QtCanvas(QPainter& painter, const QRegion& clip);
  ~QtCanvas() override;

  bool RectVisible(const Rect& r) const override;
  void FillSolidRect(const Rect& r, ColorRef color) override;
  void DrawText(std::string_view text, const Rect& r, unsigned format, ColorRef color,
                std::string_view fontName, int pointSize) override;
  void DrawMonoImage(const MonoImage& image, int x, int y, ColorRef textColor,
                     ColorRef backColor) override;
  void ExcludeClipRect(const Rect& r) override;

  // What may still be painted: the starting area less every excluded rectangle.
  const QRegion& ClipRegion() const;

  // Converted bitmaps and drawn lines of text kept between paints (for tests
  // and measurements).
  static int CachedPictureCount();
  static int CachedTextCount();

 private:
  enum class Cover { None, Part, Whole };
  // How much of r is still paintable; for Part, `pieces` receives that area
  // as rectangles that do not overlap.
  Cover Coverage(const Rect& r, std::vector<Rect>* cut) const;
  // Turns the painter's clip off for a fill or bitmap inside r; false when
  // nothing of r may be painted. When only part of r may, `pieces` holds it
  // and the drawing is made piece by piece.
  bool ClipFor(const Rect& r);
  // The device's pixels per logical pixel, rounded to a whole factor.
  int DeviceFactor() const;
  // Copies picture (at that factor) with its top-left at (x, y), through the
  // pieces the last ClipFor left.
  void DrawPieces(const QImage& picture, int x, int y, int factor);

  QPainter& painter;
  QRegion initial;
  Rect initialBounds;
  bool initialIsRect = false;
  std::vector<Rect> excluded;
  mutable std::vector<Rect> pieces;   // the last Coverage's answer
  mutable std::vector<Rect> scratch;  // Coverage's working copy
  mutable QRegion clip;
  mutable std::size_t clipExclusions = 0;  // how many of `excluded` `clip` has taken off
  bool clipping = true;  // whether the painter clips at all now
};

}  // namespace tessarine
