// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MPicture.h"

namespace tessarine {

// Shows a bitmap at its own size: the image is set first because its size gives the widget's
// rectangle, from whose top left corner Draw then paints it.
void MPicture::CreatePicture(int newId, const std::string& newText, int x, int y, WidgetHost* newHost,
                             const std::string& bitmapName) {
  image.SetBitmap(bitmapName);
  const MBitmap::Size size = image.GetSize();
  CreateRect(newId, newText, RectFromSize(x, y, size.width, size.height), newHost);
}

void MPicture::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  image.Draw(canvas, textColor, backColor, rect.left, rect.top);
  canvas.ExcludeClipRect(rect);
}

}  // namespace tessarine
