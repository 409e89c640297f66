// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/SystemColors.h"
#include "widgets/MToggleButton.h"

namespace tessarine {

// A button of a button group: a toggle button that can also be drawn in
// highlight colours.
class MGroupButton : public MToggleButton {
 public:
  void Draw(Canvas& canvas) override;

  void SetHighlight(bool lit) { highlighted = lit; }
  bool IsHighlighted() const { return highlighted; }
  void SetGroupButtonColors(ColorRef normalText, ColorRef normalBack, ColorRef pressedText, ColorRef pressedBack,
                            ColorRef hiTextColor, ColorRef hiBackColor, ColorRef hiPressedTextColor,
                            ColorRef hiPressedBackColor);
  // One look in every state but for the image: a colour swatch.
  void SetSwatchColors(ColorRef swatchText, ColorRef swatchBack);

 private:
  bool highlighted = false;
  ColorRef hiText = kSystemButtonFaceColor;
  ColorRef hiBack = kSystemHighlightColor;
  ColorRef hiPressedText = kSystemButtonFaceColor;
  ColorRef hiPressedBack = kSystemHighlightColor;
};

}  // namespace tessarine
