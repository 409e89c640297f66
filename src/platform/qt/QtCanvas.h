#pragma once
#include <QRegion>

#include "platform/Canvas.h"

class QPainter;

namespace tessarine {

// The Canvas on a QPainter, in logical (device-independent) pixels. The
// painter's device may have any device pixel ratio: text is then laid out at
// the scaled size, and bitmaps are enlarged by a whole factor pixel for pixel
// so they stay crisp. Fonts are taken at 96 dots per inch whatever the
// screen says, so layouts match the window's fixed pixel sizes.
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

  const QRegion& ClipRegion() const { return clip; }

 private:
  QPainter& painter;
  QRegion clip;
};

}  // namespace tessarine
