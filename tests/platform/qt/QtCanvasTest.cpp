// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <random>

#include "platform/Resources.h"
#include "platform/qt/QtCanvas.h"

namespace tessarine {
namespace {

// A ColorRef keeps red in its lowest byte while a QRgb has it above green and blue, so the numbers
// can't be compared directly: 0x112233 is red 0x33, green 0x22, blue 0x11.
QRgb Rgb(ColorRef c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

class QtCanvasTest : public ::testing::Test {
 protected:
  // QGuiApplication keeps references to argc and argv, so they must outlive it and are static.
  // There can be only one application in a process, hence the check for one that another suite has
  // made.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "platform_qt_canvas_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) app = new QGuiApplication(argc, argv);
  }
  // The size is in logical units: 40 by 20 at ratio 2 is an image of 80 by 40 pixels. The painter
  // then takes logical coordinates, while pixel() in the tests takes real ones.
  static QImage Surface(int w, int h, qreal ratio) {
    QImage img(int(w * ratio), int(h * ratio), QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::black);
    return img;
  }
  static inline QGuiApplication* app = nullptr;
};

TEST_F(QtCanvasTest, ExcludedRectanglesAreNotPaintedAgain) {
  QImage img = Surface(40, 20, 1);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&img);
    QtCanvas canvas(p, QRegion(0, 0, 40, 20));
    canvas.FillSolidRect({10, 5, 20, 15}, 0x0000FF);
    canvas.ExcludeClipRect({10, 5, 20, 15});
    EXPECT_FALSE(canvas.RectVisible({10, 5, 20, 15}));
    // Only the pixel at 19, 14 of this rectangle is excluded; a rectangle counts as visible while
    // any part of it is left.
    EXPECT_TRUE(canvas.RectVisible({19, 14, 21, 16}));
    canvas.FillSolidRect({0, 0, 40, 20}, 0x00FF00);
  }
  // Right and bottom edges are exclusive: 19, 14 is the last pixel of the excluded rectangle and
  // keeps its red, and 20, 14 just beside it takes the later green.
  EXPECT_EQ(img.pixel(10, 5), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(19, 14), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(20, 14), qRgb(0, 255, 0));
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 255, 0));
}

TEST_F(QtCanvasTest, MonoImagesTakeTwoColoursAndScaleByWholePixels) {
  // A 0 is drawn in the first colour passed to DrawMonoImage and a 1 in the second.
  const MonoImage image{3, 2, {0, 1, 0, 1, 1, 0}};
  for (qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    QImage img = Surface(10, 10, ratio);
    {
      QPainter p(&img);
      QtCanvas canvas(p, QRegion(0, 0, 10, 10));
      canvas.DrawMonoImage(image, 4, 3, 0x112233, 0x445566);
    }
    const int r = int(ratio);
    // Each image pixel must fill a block of r by r real pixels without blending. At ratio 2 the
    // image pixel 1, 0 drawn at 4, 3 covers columns 10 and 11 of rows 6 and 7.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        for (int dy = 0; dy < r; ++dy)
          for (int dx = 0; dx < r; ++dx)
            ASSERT_EQ(img.pixel((4 + x) * r + dx, (3 + y) * r + dy),
                      Rgb(image.At(x, y) ? 0x445566 : 0x112233));
    EXPECT_EQ(img.pixel(7 * r, 3 * r), qRgb(0, 0, 0));  // nothing beyond the image
  }
}

TEST_F(QtCanvasTest, SmallTextIsDrawnInsideItsRectOnly) {
  const unsigned formats[] = {text_format::kLeft | text_format::kTop, text_format::kCenter | text_format::kVCenter,
                              text_format::kRight | text_format::kBottom};
  for (unsigned format : formats) {
    SCOPED_TRACE(format);
    QImage img = Surface(60, 30, 1);
    {
      QPainter p(&img);
      QtCanvas canvas(p, QRegion(0, 0, 60, 30));
      // The size is in tenths of a point.
      canvas.DrawText("23", {10, 5, 38, 16}, format | text_format::kSingleLine, 0xFFFFFF, "Arial", 70);
    }
    int inside = 0, outside = 0, minX = 60, maxX = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) {
        // Faint edges of smoothed strokes are left out, so only pixels of at least half brightness
        // count as ink.
        if (qGray(img.pixel(x, y)) < 128) continue;
        const bool in = x >= 10 && x < 38 && y >= 5 && y < 16;
        (in ? inside : outside)++;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    EXPECT_GT(inside, 10);  // legible strokes at 7 points
    EXPECT_EQ(outside, 0);
    // The rectangle runs from 10 to 38, so left-aligned ink must begin near 10 and right-aligned
    // ink must reach close to 38. Centred text has only the inside check.
    if ((format & text_format::kHorizontalMask) == text_format::kLeft) {
      EXPECT_LT(minX, 15);
    }
    if ((format & text_format::kHorizontalMask) == text_format::kRight) {
      EXPECT_GT(maxX, 32);
    }
  }
}

TEST_F(QtCanvasTest, TextRespectsTheClipRegion) {
  QImage img = Surface(60, 30, 2);
  {
    QPainter p(&img);
    QtCanvas canvas(p, QRegion(0, 0, 60, 30));
    // Nothing of the surface is left to paint, so the text and the fill that follow must both
    // leave it black.
    canvas.ExcludeClipRect({0, 0, 60, 30});
    EXPECT_FALSE(canvas.RectVisible({0, 0, 60, 30}));
    canvas.DrawText("q", {0, 0, 60, 30}, text_format::kCenter | text_format::kVCenter, 0xFFFFFF, "System", 90);
    canvas.FillSolidRect({0, 0, 60, 30}, 0xFFFFFF);
  }
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y), qRgb(0, 0, 0));
}

// The converted picture of an image is kept between paints; drawing the same
// image in other colours, or an image changed in place, must not show the
// old picture.
TEST_F(QtCanvasTest, CachedPicturesFollowNewColoursAndChangedPixels) {
  MonoImage image{4, 3, {0, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1}};
  auto drawAndCheck = [&](ColorRef text, ColorRef back) {
    // Both ratios are drawn for each change, so a picture converted for one must not be used for
    // the other.
    for (qreal ratio : {1.0, 2.0}) {
      SCOPED_TRACE(ratio);
      QImage img = Surface(8, 6, ratio);
      {
        QPainter p(&img);
        QtCanvas canvas(p, QRegion(0, 0, 8, 6));
        canvas.DrawMonoImage(image, 2, 1, text, back);
      }
      const int r = int(ratio);
      // The last real pixel of each block is sampled, which would miss its colour if the picture
      // had been kept at the smaller scale.
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          ASSERT_EQ(img.pixel((2 + x) * r + r - 1, (1 + y) * r + r - 1), Rgb(image.At(x, y) ? back : text))
              << x << "," << y;
    }
  };
  drawAndCheck(0x112233, 0x445566);
  drawAndCheck(0x0000FF, 0x00FF00);  // a scheme change
  drawAndCheck(0x112233, 0x445566);  // and back again
  // The image keeps its address and size and only its content changes, so those two alone can't
  // identify a kept picture.
  image.pixels[0] = 1;
  image.pixels[1] = 0;
  drawAndCheck(0x112233, 0x445566);
  // Without this, a canvas that keeps no pictures at all would pass as well.
  EXPECT_GT(QtCanvas::CachedPictureCount(), 0);
}

// Fills and pictures drawn around many exclusions, partly covered, must paint
// exactly what a painter clipped to the remaining region paints.
TEST_F(QtCanvasTest, DrawingAroundExclusionsMatchesARegionClip) {
  // A fixed seed, so that a failing round can be run again.
  std::mt19937 random(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  MonoImage picture{30, 20, {}};
  for (int i = 0; i < 30 * 20; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(pick(0, 1)));
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // Odd rounds start from an area of two rectangles, as a partial update does.
    const QRegion start = round % 2 ? QRegion(0, 0, 50, 20) + QRegion(10, 20, 40, 20) : QRegion(2, 1, 46, 38);
    QImage mine = Surface(50, 40, 1), reference = Surface(50, 40, 1);
    QPainter p(&mine), q(&reference);
    QtCanvas canvas(p, start);
    // The model of the clip: it shrinks along with the canvas's own, and the reference painter is
    // set to it before each step.
    QRegion clip = start;
    for (int step = 0; step < 40; ++step) {
      // The rectangles may hang over any edge: a left of 45 with a width of 25 ends at 70 on a
      // surface 50 wide.
      const Rect r = RectFromSize(pick(-5, 45), pick(-5, 35), pick(1, 25), pick(1, 20));
      // Only red varies; the reference colours below repeat the fixed green 80 and blue 160 and
      // must change with them.
      const ColorRef color = MakeColorRef(static_cast<std::uint8_t>(pick(0, 255)), 80, 160);
      q.setClipRegion(clip);
      switch (pick(0, 2)) {
        case 0:
          canvas.FillSolidRect(r, color);
          q.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), QColor(RedOf(color), 80, 160));
          break;
        case 1:
          // The picture is always 30 by 20, so only the corner of r is used. 0x00FFFF is yellow,
          // as red and green are the two low bytes.
          canvas.DrawMonoImage(picture, r.left, r.top, color, 0x00FFFF);
          // One fill for each pixel is slow but leaves the clipping wholly to Qt, which makes it a
          // fair reference.
          for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
              q.fillRect(r.left + x, r.top + y, 1, 1,
                         picture.At(x, y) ? QColor(255, 255, 0) : QColor(RedOf(color), 80, 160));
          break;
        default:
          // Asked before the exclusion; afterwards the answer for r would be no in every case.
          EXPECT_EQ(canvas.RectVisible(r), clip.intersects(QRect(r.left, r.top, r.Width(), r.Height())));
          canvas.ExcludeClipRect(r);
          clip -= QRect(r.left, r.top, r.Width(), r.Height());
          break;
      }
    }
    EXPECT_EQ(canvas.ClipRegion(), clip);
    // Both images are still in scope with their painters on them, so the painting is ended before
    // the pixels are read.
    p.end();
    q.end();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x) ASSERT_EQ(mine.pixel(x, y), reference.pixel(x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace tessarine
namespace tessarine {
namespace {

class QtCanvasTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "qt_canvas_text_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }
  // Every call makes a new canvas, so text can be reused between calls only through what QtCanvas
  // keeps for the whole process. The background is neither black nor white, which makes wrongly
  // blended stroke edges show.
  static QImage Paint(const std::function<void(QtCanvas&)>& draw) {
    QImage img(60, 30, QImage::Format_RGB32);
    img.fill(qRgb(20, 40, 60));
    QPainter p(&img);
    QtCanvas canvas(p, QRegion(0, 0, 60, 30));
    draw(canvas);
    return img;
  }
};

// Text is drawn once into an image at its colour and copied from then on:
// the copy must look as the text drawn straight onto the surface does, and
// another colour or rectangle must not be served the first one's image.
TEST_F(QtCanvasTextTest, CachedTextLooksAsDrawnAndFollowsColourAndPlace) {
  const Rect r{10, 5, 38, 16};
  QImage direct(60, 30, QImage::Format_RGB32);
  direct.fill(qRgb(20, 40, 60));
  {
    QPainter p(&direct);
    // The face that text asked for as Arial is compared with.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Tenths of a point to pixels at 96 dots per inch, with half the divisor added to round: 70
    // gives 7080 / 720, which is 9.
    font.setPixelSize((70 * 96 + 360) / 720);
    font.setHintingPreference(QFont::PreferFullHinting);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(10, 5, 28, 11), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("47"));
  }
  // Other tests leave texts in the same cache, so only the growth from here on is checked.
  const int before = QtCanvas::CachedTextCount();
  for (int round = 0; round < 2; ++round) {  // drawn, then copied
    SCOPED_TRACE(round);
    const QImage got = Paint([&](QtCanvas& c) { c.DrawText("47", r, text_format::kSingleLine, 0xFFFFFF, "Arial", 70); });
    int ink = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) {
        const QRgb a = got.pixel(x, y), b = direct.pixel(x, y);
        // A text blended by way of an image can round differently, so the three channels together
        // may be off by 6.
        ASSERT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 6)
            << x << "," << y;
        ink += qRed(a) > 128;
      }
    // Two empty pictures would match as well; this makes sure that something was drawn.
    EXPECT_GT(ink, 10);
  }
  // Two rounds add one entry, so the second was served from the cache.
  EXPECT_EQ(QtCanvas::CachedTextCount(), before + 1);

  // Another colour, and the same colour elsewhere in a wider rectangle.
  const QImage red = Paint([&](QtCanvas& c) { c.DrawText("47", r, text_format::kSingleLine, 0x0000FF, "Arial", 70); });
  const QImage wide =
      Paint([&](QtCanvas& c) { c.DrawText("47", {0, 5, 60, 16}, text_format::kCenter | text_format::kSingleLine, 0xFFFFFF, "Arial", 70); });
  int redInk = 0, whiteInk = 0, wideLeft = 60;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      // The background has green 40, so bright green can only come from white text, and bright red
      // with little green only from red text.
      redInk += qRed(red.pixel(x, y)) > 128 && qGreen(red.pixel(x, y)) < 100;
      whiteInk += qGreen(red.pixel(x, y)) > 128;
      if (qGreen(wide.pixel(x, y)) > 128) wideLeft = std::min(wideLeft, x);
    }
  EXPECT_GT(redInk, 10);
  EXPECT_EQ(whiteInk, 0);
  // Text placed as in the first rectangle would begin near 10.
  EXPECT_GT(wideLeft, 20);  // centred in its own rectangle, not left in the first one's
  // One entry each for the white text, the red text and the wide rectangle.
  EXPECT_EQ(QtCanvas::CachedTextCount(), before + 3);
}

// Text partly covered by a newer widget shows only where it is not covered.
TEST_F(QtCanvasTextTest, CachedTextKeepsOutOfExcludedRectangles) {
  const QImage got = Paint([&](QtCanvas& c) {
    // The text starts at 10, so this covers its beginning and leaves the rest from 24 on.
    c.ExcludeClipRect({0, 0, 24, 30});
    c.DrawText("8888", {10, 5, 50, 20}, text_format::kLeft | text_format::kSingleLine, 0xFFFFFF, "System", 90);
  });
  int left = 0, right = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (qGreen(got.pixel(x, y)) > 128) ++(x < 24 ? left : right);
  EXPECT_EQ(left, 0);
  // Guards against text that is dropped altogether when only a part of it is covered.
  EXPECT_GT(right, 10);
}

}  // namespace
}  // namespace tessarine
