#include "widgets/MKey.h"

namespace tessarine {

void MKey::CreateKey(int newId, const std::string& newText, int x, int y, WidgetHost* newHost,
                     const std::string& up, const std::string& down) {
  CreateBitmapButton(newId, newText, x, y, newHost, up, down);
  // Created after the key, the labels lie above it.
  numberLabel.Create(newId + 1, "23", x + 1, y + 1, 28, 11, newHost);
  numberLabel.SetFont("Arial", 70);
  numberLabel.SetHAlign("left");
  numberLabel.SetVAlign("top");
  charLabel.Create(newId + 2, newText, x + 1, y + 12, 28, 17, newHost);
}

void MKey::SetKeyColors(const KeyColors& colors) {
  labelTextColor = colors.labelText;
  labelTextColorDown = colors.labelTextDown;
  latchedText = colors.latchedText;
  latchedBack = colors.latchedBack;
  soundingText = colors.soundingText;
  soundingBack = colors.soundingBack;
  mutedText = colors.mutedText;
  mutedBack = colors.mutedBack;
  SetStateColors(colors.text, colors.back, colors.pressedText, colors.pressedBack);
  numberLabel.SetColors(colors.labelText, colors.back);
  charLabel.SetColors(colors.text, colors.back);
}

void MKey::SetNumber(int n) { numberLabel.SetText(std::to_string(n)); }

void MKey::SetIndicator(int state) {
  indicator = state;
  Show();
}

void MKey::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  // Each label takes the colour of the part of the key image it covers; the
  // labels repaint themselves on the next pass, being above the key.
  if (IsDrawnDown()) {
    numberLabel.SetColors(labelTextColorDown, pressedTextColor);
    charLabel.SetColors(labelTextColorDown, pressedBackColor);
  } else {
    numberLabel.SetColors(labelTextColor, textColor);
    charLabel.SetColors(labelTextColor, backColor);
  }
  switch (indicator) {
    case 1:
      numberLabel.SetColors(soundingText, soundingBack);
      break;
    case 2:
      numberLabel.SetColors(latchedText, latchedBack);
      break;
    case 3:
      numberLabel.SetColors(mutedText, mutedBack);
      break;
    default:
      break;
  }
  DrawFace(canvas, IsDrawnDown());
}

}  // namespace tessarine
