// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MGroupButton.h"

namespace tessarine {

// Draws a toggle button in one of four colour pairs. The highlighted flag chooses between the
// inherited state colours and the hi fields kept here, while IsDrawnDown chooses the pressed or
// normal pair together with the matching image. Both colour setters overwrite the hi fields, so
// the later call wins.
void MGroupButton::SetGroupButtonColors(ColorRef normalText, ColorRef normalBack, ColorRef pressedText,
                                        ColorRef pressedBack, ColorRef hiTextColor, ColorRef hiBackColor,
                                        ColorRef hiPressedTextColor, ColorRef hiPressedBackColor) {
  SetStateColors(normalText, normalBack, pressedText, pressedBack);
  hiText = hiTextColor;
  hiBack = hiBackColor;
  hiPressedText = hiPressedTextColor;
  hiPressedBack = hiPressedBackColor;
}

void MGroupButton::SetSwatchColors(ColorRef swatchText, ColorRef swatchBack) {
  SetColors(swatchText, swatchBack);
  hiText = hiPressedText = swatchText;
  hiBack = hiPressedBack = swatchBack;
}

void MGroupButton::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  const bool down = IsDrawnDown();
  // SetHighlight stores the flag without invalidating, so a change shows when something else
  // causes a repaint.
  if (highlighted) {
    if (down)
      downBitmap.Draw(canvas, hiPressedText, hiPressedBack, rect.left, rect.top);
    else
      upBitmap.Draw(canvas, hiText, hiBack, rect.left, rect.top);
  } else {
    if (down)
      downBitmap.Draw(canvas, pressedTextColor, pressedBackColor, rect.left, rect.top);
    else
      upBitmap.Draw(canvas, textColor, backColor, rect.left, rect.top);
  }
  canvas.ExcludeClipRect(rect);
}

}  // namespace tessarine
