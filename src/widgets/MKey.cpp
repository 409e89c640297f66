// SPDX-License-Identifier: GPL-3.0-or-later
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
  if (state == indicator) return;
  indicator = state;
  Show();
}

void MKey::PassColorsToLabels() {
  // Each label takes the colour of the part of the key image it covers.
  if (IsDrawnDown()) {
    numberLabel.SetColorsQuietly(labelTextColorDown, pressedTextColor);
    charLabel.SetColorsQuietly(labelTextColorDown, pressedBackColor);
  } else {
    numberLabel.SetColorsQuietly(labelTextColor, textColor);
    charLabel.SetColorsQuietly(labelTextColor, backColor);
  }
  switch (indicator) {
    case 1:
      numberLabel.SetColorsQuietly(soundingText, soundingBack);
      break;
    case 2:
      numberLabel.SetColorsQuietly(latchedText, latchedBack);
      break;
    case 3:
      numberLabel.SetColorsQuietly(mutedText, mutedBack);
      break;
    default:
      break;
  }
}

// The labels lie above the key and so are drawn before it in a pass: they
// take the key's state here, before anything draws.
void MKey::PreparePaint() {
  if (visible) PassColorsToLabels();
}

void MKey::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  // Drawn at once outside a pass, the labels wait for the pass that follows.
  PassColorsToLabels();
  DrawFace(canvas, IsDrawnDown());
}

}  // namespace tessarine
