#include "platform/qt/QtCanvas.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/Resources.h"

namespace tessarine {
namespace {

QColor ToQColor(ColorRef c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Pixel height of the em at 96 dots per inch, rounded as the old point-size
// fonts were.
int PixelSizeFor(int tenths) {
  const int px = (std::abs(tenths) * 96 + 360) / 720;
  return std::max(px, 1);
}

QFont FontFor(std::string_view face, int tenths) {
  QFont font;
  // The old bold system face becomes a bold sans of the same size; Arial is
  // metric-compatible with Liberation Sans.
  if (face == "System") {
    font.setFamily(QStringLiteral("Liberation Sans"));
    font.setBold(true);
  } else if (face == "Arial") {
    font.setFamily(QStringLiteral("Liberation Sans"));
  } else {
    font.setFamily(QString::fromUtf8(face.data(), static_cast<int>(face.size())));
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelSizeFor(tenths));
  // Small sizes need hinting to stay legible at 7 points.
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

Qt::Alignment AlignmentFor(unsigned format) {
  Qt::Alignment a;
  switch (format & text_format::kHorizontalMask) {
    case text_format::kCenter:
      a |= Qt::AlignHCenter;
      break;
    case text_format::kRight:
      a |= Qt::AlignRight;
      break;
    default:
      a |= Qt::AlignLeft;
      break;
  }
  if (format & text_format::kBottom)
    a |= Qt::AlignBottom;
  else if (format & text_format::kVCenter)
    a |= Qt::AlignVCenter;
  else
    a |= Qt::AlignTop;
  return a;
}

// The image as a two-entry indexed picture: index 0 textColor, 1 backColor.
QImage ToQImage(const MonoImage& image, ColorRef textColor, ColorRef backColor) {
  QImage out(image.width, image.height, QImage::Format_Mono);
  out.setColorTable({ToQColor(textColor).rgb(), ToQColor(backColor).rgb()});
  for (int y = 0; y < image.height; ++y) {
    uchar* line = out.scanLine(y);
    std::fill(line, line + out.bytesPerLine(), 0);
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y)) line[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
  }
  return out;
}

}  // namespace

QtCanvas::QtCanvas(QPainter& p, const QRegion& initialClip) : painter(p), clip(initialClip) {
  painter.save();
  painter.setClipRegion(clip);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

QtCanvas::~QtCanvas() { painter.restore(); }

bool QtCanvas::RectVisible(const Rect& r) const { return !r.IsEmpty() && clip.intersects(ToQRect(r)); }

void QtCanvas::FillSolidRect(const Rect& r, ColorRef color) {
  if (r.IsEmpty()) return;
  painter.fillRect(ToQRect(r), ToQColor(color));
}

void QtCanvas::DrawText(std::string_view text, const Rect& r, unsigned format, ColorRef color,
                        std::string_view fontName, int pointSize) {
  if (text.empty() || r.IsEmpty() || !RectVisible(r)) return;
  painter.save();
  painter.setClipRegion(clip.intersected(ToQRect(r)));
  painter.setFont(FontFor(fontName, pointSize));
  painter.setPen(ToQColor(color));
  painter.drawText(ToQRect(r), static_cast<int>(AlignmentFor(format)) | Qt::TextSingleLine,
                   QString::fromLatin1(text.data(), static_cast<int>(text.size())));
  painter.restore();
}

void QtCanvas::DrawMonoImage(const MonoImage& image, int x, int y, ColorRef textColor, ColorRef backColor) {
  if (image.width <= 0 || image.height <= 0) return;
  if (!RectVisible(RectFromSize(x, y, image.width, image.height))) return;
  QImage picture = ToQImage(image, textColor, backColor);
  // Enlarge by a whole factor, pixel for pixel, so a ratio of 2 gives exact
  // 2 x 2 blocks; the painter maps the result back onto logical pixels.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const int factor = std::max(1, static_cast<int>(std::lround(ratio)));
  if (factor > 1) {
    picture = picture.convertToFormat(QImage::Format_RGB32)
                  .scaled(image.width * factor, image.height * factor, Qt::IgnoreAspectRatio,
                          Qt::FastTransformation);
    picture.setDevicePixelRatio(factor);
  }
  painter.drawImage(QPoint(x, y), picture);
}

void QtCanvas::ExcludeClipRect(const Rect& r) {
  if (r.IsEmpty()) return;
  clip -= ToQRect(r);
  painter.setClipRegion(clip);
}

}  // namespace tessarine
