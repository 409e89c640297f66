#include "widgets/MGroupButton.h"

namespace tessarine {

void MGroupButton::SetGroupButtonColors(ColorRef text, ColorRef back, ColorRef pressedText, ColorRef pressedBack,
                                        ColorRef hiTextColor, ColorRef hiBackColor, ColorRef hiPressedTextColor,
                                        ColorRef hiPressedBackColor) {
  SetStateColors(text, back, pressedText, pressedBack);
  hiText = hiTextColor;
  hiBack = hiBackColor;
  hiPressedText = hiPressedTextColor;
  hiPressedBack = hiPressedBackColor;
}

void MGroupButton::SetSwatchColors(ColorRef text, ColorRef back) {
  SetColors(text, back);
  hiText = hiPressedText = text;
  hiBack = hiPressedBack = back;
}

void MGroupButton::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  const bool down = IsDrawnDown();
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
