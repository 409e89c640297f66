// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "widgets/MButton.h"

namespace tessarine {

// The live pitch-bend strip: its value is how far the pointer has been
// dragged sideways from where it was pressed. While held it shows a marker
// at the press point (text colour), a line at the pointer (thumb colour) and
// a line between them (back colour); released, it paints nothing.
class MDragBar : public MButton {
 public:
  void Draw(Canvas& canvas) override;
  int OnMouse(int event, int x, int y) override;
  int HandleMouse(int event, int x, int y) override;
  virtual void SetBarColors(ColorRef markerColor, ColorRef connectColor, ColorRef lineColor);

  void SetLineWidth(int n) { lineWidth = n; }
  void SetValue(int v);
  int GetValue() const { return value; }
  int GetCurrentX() const { return currentX; }
  ColorRef GetThumbColor() const { return thumbColor; }

 private:
  int DragTo(int x, int y);

  ColorRef thumbColor = 0;
  int value = 25;
  int lineWidth = 2;
  int anchorX = 0;
  int currentX = 0;
};

}  // namespace tessarine
