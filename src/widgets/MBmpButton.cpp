// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MBmpButton.h"

namespace tessarine {

// Draws a button from two images chosen by its pressed state; CreateBitmapButton loads both before
// creating the widget, because the up image supplies the size.
MBmpButton::MBmpButton() { className = kClassMBmpButton; }

void MBmpButton::CreateBitmapButton(int newId, const std::string& newText, int x, int y,
                                    WidgetHost* newHost, const std::string& up, const std::string& down) {
  upBitmap.SetBitmap(up);
  downBitmap.SetBitmap(down);
  upName = up;
  downName = down;
  // The down image's size plays no part here, and a missing up image makes the button 1 x 1.
  const MBitmap::Size size = upBitmap.GetSize();
  CreateRect(newId, newText, RectFromSize(x, y, size.width, size.height), newHost);
}

void MBmpButton::Draw(Canvas& canvas) { DrawFace(canvas, pressed != 0); }

void MBmpButton::DrawFace(Canvas& canvas, bool down) {
  if (!ShouldDraw(canvas)) return;
  if (down)
    downBitmap.Draw(canvas, pressedTextColor, pressedBackColor, rect.left, rect.top);
  else
    upBitmap.Draw(canvas, textColor, backColor, rect.left, rect.top);
  canvas.ExcludeClipRect(rect);
}

}  // namespace tessarine
