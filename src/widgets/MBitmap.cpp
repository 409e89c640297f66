// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MBitmap.h"

namespace tessarine {
namespace {

// Looks up 1-bit images by name and draws them, falling back to one shared static image so that
// Image always has something to return by reference.
const MonoImage& Placeholder() {
  static const MonoImage placeholder{1, 1, {0}};
  return placeholder;
}

}  // namespace

void MBitmap::SetBitmap(const std::string& newName) {
  name = newName;
  bitmap = FindBitmap(name);
}

const MonoImage& MBitmap::Image() const { return bitmap ? *bitmap : Placeholder(); }

void MBitmap::Draw(Canvas& canvas, ColorRef textColor, ColorRef backColor, int x, int y) const {
  canvas.DrawMonoImage(Image(), x, y, textColor, backColor);
}

}  // namespace tessarine
