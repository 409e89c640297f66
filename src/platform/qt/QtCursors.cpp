// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtCursors.h"

#include <QBitmap>
#include <QImage>
#include <map>

#include "platform/Resources.h"

namespace tessarine {
namespace {

// Turns resource cursors into QCursors. A cursor whose themed name is in a small table becomes the
// desktop's shape; otherwise its pixel bytes are painted into two one-bit bitmaps, picture and
// mask, and joined with the hot spot. A lookup by name finds the resource first and then goes
// through the same cache as a direct one.
bool ThemedShape(std::string_view name, Qt::CursorShape& shape) {
  static const std::map<std::string_view, Qt::CursorShape> kShapes = {
      {"arrow", Qt::ArrowCursor},    {"pointing", Qt::PointingHandCursor}, {"hand", Qt::OpenHandCursor},
      {"sizever", Qt::SizeVerCursor}, {"sizehor", Qt::SizeHorCursor},      {"ibeam", Qt::IBeamCursor}};
  const auto it = kShapes.find(name);
  if (it == kShapes.end()) return false;
  shape = it->second;
  return true;
}

// Qt's bitmap cursors: a set bit in the bitmap is black, in the mask opaque;
// the image's 1 is white.
QBitmap BitsOf(const CursorImage& c, bool mask) {
  QImage bits(c.width, c.height, QImage::Format_Mono);
  bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  bits.fill(0);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) {
      const size_t i = static_cast<size_t>(y) * c.width + x;
      // Pixels lie row by row: at width 32, pixel (3, 2) is byte 2 * 32 + 3 = 67. Bytes missing at
      // the end of a short mask count as transparent, and those missing from a short image as
      // white.
      const bool opaque = i < c.mask.size() && c.mask[i] != 0;
      const bool black = opaque && i < c.image.size() && c.image[i] == 0;
      if (mask ? opaque : black) bits.setPixel(x, y, 1);
    }
  return QBitmap::fromImage(bits);
}

QCursor Make(const CursorImage& c) {
  Qt::CursorShape shape;
  if (ThemedShape(c.themedShape, shape)) return QCursor(shape);
  if (c.width <= 0 || c.height <= 0) return QCursor(Qt::ArrowCursor);
  return QCursor(BitsOf(c, false), BitsOf(c, true), c.hotX, c.hotY);
}

}  // namespace

QCursor QtCursors::For(const CursorImage& cursor) {
  // The key is the address, not the content, so a cursor passed in must stay in place and
  // unchanged for as long as the program runs.
  static std::map<const CursorImage*, QCursor> made;
  auto it = made.find(&cursor);
  if (it == made.end()) it = made.emplace(&cursor, Make(cursor)).first;
  return it->second;
}

QCursor QtCursors::Named(std::string_view name) {
  const CursorImage* cursor = FindCursor(name);
  return cursor ? For(*cursor) : QCursor(Qt::ArrowCursor);
}

}  // namespace tessarine
