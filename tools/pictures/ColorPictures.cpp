// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColorPictures.h"

#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tessarine::pictures {
namespace {

// The built-in scheme, as the window shows it first.
const QColor kLight(0x7C, 0xFF, 0x42);
// On a lit key kMid fills the upper part above the kLight face; it also colours the version text
// and the band in the icon.
const QColor kMid(0x00, 0xC6, 0x1E);
const QColor kDark(0x00, 0x60, 0x00);
// Fills the faces of unlit keys and the icon's inner panel, so lit keys stand out against it.
const QColor kDeep(0x00, 0x3D, 0x07);

// The size is in pixels, not points, so text keeps fitting the fixed rectangles below whatever the
// screen resolution.
QFont Font(int pixels, bool bold) {
  QFont f("Liberation Sans");
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// The keyboard as the window draws it, small: four staggered rows.
void DrawKeyboard(QPainter& p, int x0, int y0, int key, int pitch) {
  // The rows add up to 47 keys, the number the About text quotes.
  const int counts[4] = {13, 13, 11, 10};
  // Integer division: a pitch of 15 gives 0, 22, 30 and 37 pixels.
  const int offsets[4] = {0, pitch * 3 / 2, pitch * 2, pitch * 5 / 2};
  // Entries left out of a row are false, so six keys are lit.
  const bool lit[4][13] = {{false, false, true}, {false, false, false, false, true, false, false, true},
                           {true, false, false, false, false, true}, {false, false, true}};
  for (int r = 0; r < 4; ++r)
    for (int i = 0; i < counts[r]; ++i) {
      const QRect k(x0 + offsets[r] + i * pitch, y0 + r * pitch, key, key);
      p.fillRect(k, Qt::black);
      // With key 13 the split is at 13 * 2 / 5 = 5, so the face covers rows 5 to 11 inside a one
      // pixel black border. An unlit key keeps its upper part black.
      p.fillRect(k.adjusted(1, key * 2 / 5, -1, -1), lit[r][i] ? kLight : kDeep);
      // For key 13 this fills rows 1 to 3; row 4 stays black as a line between the two parts.
      if (lit[r][i]) p.fillRect(k.adjusted(1, 1, -1, -(key - key * 2 / 5) - 1), kMid);
    }
}

}  // namespace

QImage DrawAboutPicture() {
  QImage img(501, 175, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient bg(0, 0, 0, 175);
  bg.setColorAt(0, QColor(0x0D, 0x3B, 0x14));
  bg.setColorAt(1, QColor(0x03, 0x14, 0x07));
  // A new QImage has undefined pixels, so this fill must cover the whole picture and come before
  // the other drawing.
  p.fillRect(img.rect(), bg);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // The widest reach is the second row: 268 + 22 + 12 * 15 + 13 = 483, inside the 501 pixel width.
  DrawKeyboard(p, 268, 38, 13, 15);

  p.setPen(kLight);
  p.setFont(Font(44, true));
  p.drawText(QRect(20, 8, 260, 56), Qt::AlignLeft | Qt::AlignVCenter, "Tessarine");

  // The link sits over this line (the About box's hot area).
  QFont link = Font(14, false);
  link.setUnderline(true);
  p.setFont(link);
  p.setPen(QColor(0xC8, 0xFF, 0xB0));
  p.drawText(QRect(22, 70, 220, 18), Qt::AlignLeft | Qt::AlignVCenter, "Visit the Tessarine home page");

  p.setPen(kMid);
  p.setFont(Font(15, true));
  // The patch number is padded to two digits and follows the minor number directly: 1, 2 and 3
  // give "Version 1.203".
  p.drawText(QRect(22, 98, 240, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QString("Version %1.%2%3")
                 .arg(TESSARINE_VERSION_MAJOR)
                 .arg(TESSARINE_VERSION_MINOR)
                 .arg(TESSARINE_VERSION_PATCH, 2, 10, QChar('0')));
  p.setFont(Font(13, false));
  p.setPen(QColor(0xA8, 0xE8, 0x98));
  p.drawText(QRect(22, 124, 460, 18), Qt::AlignLeft | Qt::AlignVCenter,
             "A sound board played from the PC keyboard: 47 keys, one sample each.");
  p.setPen(QColor(0x70, 0xA8, 0x68));
  p.setFont(Font(11, false));
  p.drawText(QRect(22, 146, 460, 16), Qt::AlignLeft | Qt::AlignVCenter,
             "Click the link to open the home page; click anywhere else to close.");
  p.setPen(QPen(kDark, 1));
  p.drawLine(20, 95, 250, 95);
  return img;
}

// The shapes are laid out once on a 64 x 64 grid and scaled to the requested size, pen widths
// included: at size 32 the 4 unit pen is 2 pixels wide.
QImage DrawIcon(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  // Clears the undefined pixels; what lies outside the outer rounded square stays transparent.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  QPainterPath outer;
  outer.addRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  p.fillPath(outer, Qt::black);
  QPainterPath inner;
  inner.addRoundedRect(QRectF(6, 22, 52, 36), 6, 6);
  p.fillPath(inner, kDeep);
  // The sample number band and a sounding key's waves.
  p.fillRect(QRectF(8, 8, 20, 10), kMid);
  p.setPen(QPen(kLight, 4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(kLight);
  p.drawEllipse(QPointF(20, 40), 4.5, 4.5);
  p.setBrush(Qt::NoBrush);
  // Angles are in sixteenths of a degree, counted from three o'clock, so -60 with a span of 120
  // opens evenly to the right. The three ellipses are all centred on y 40, level with the dot, and
  // reach x 34, 44 and 54.
  p.drawArc(QRectF(20, 28, 14, 24), -60 * 16, 120 * 16);
  p.drawArc(QRectF(18, 22, 26, 36), -60 * 16, 120 * 16);
  p.drawArc(QRectF(16, 16, 38, 48), -55 * 16, 110 * 16);
  return img;
}

bool WritePpm(const QImage& image, const QString& path, QRgb matte) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // Binary PPM header: width, height and the maximum value 255, then three raw bytes per pixel
  // without row padding.
  QByteArray data = QByteArray("P6\n") + QByteArray::number(image.width()) + " " +
                    QByteArray::number(image.height()) + "\n255\n";
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      const int a = qAlpha(c);
      // Alpha 255 keeps the colour and 0 gives the matte. For v 200, m 100 and alpha 128 the
      // result is (25600 + 12700) / 255 = 150.
      auto mix = [a](int v, int m) { return static_cast<char>((v * a + m * (255 - a)) / 255); };
      data.append(mix(qRed(c), qRed(matte)));
      data.append(mix(qGreen(c), qGreen(matte)));
      data.append(mix(qBlue(c), qBlue(matte)));
    }
  // An error (-1) or a short write both differ from the full size and return false.
  return f.write(data) == data.size();
}

}  // namespace tessarine::pictures
