// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "widgets/MButton.h"

namespace tessarine {

// A bar colour that means: leave this part unpainted, so what lies below shows.
inline constexpr ColorRef kNoPaint = 0xFFFFFFFF;

// A level bar filled from the bottom (vertical) or the left (horizontal) in
// proportion to its value, with a thumb band at the level. Pressing or
// dragging sets the value from the pointer. Fill colour is the text colour,
// empty colour the back colour.
class MBar : public MButton {
 public:
  void CreateBar(int id, const std::string& text, int x, int y, int width, int height, WidgetHost* host,
                 bool horizontal);
  void Draw(Canvas& canvas) override;
  int OnMouse(int event, int x, int y) override;
  int HandleMouse(int event, int x, int y) override;
  virtual void SetBarColors(ColorRef fill, ColorRef empty, ColorRef thumb);

  void SetRange(int minimum, int maximum);
  void SetThumbSize(int n) { thumbSize = n; }
  // Not clamped: callers that need a range keep to it.
  void SetValue(int v);
  int GetValue() const { return value; }
  void SetValueFromPoint(int x, int y);
  // The filled length in pixels for the current value.
  int Level() const;

  bool IsHorizontal() const { return horizontal; }
  int GetMinimum() const { return minimum; }
  int GetMaximum() const { return maximum; }
  int GetThumbSize() const { return thumbSize; }
  ColorRef GetThumbColor() const { return thumbColor; }

 private:
  int DragTo(int x, int y);

  ColorRef thumbColor = 0;
  bool horizontal = false;
  int value = 25;
  int minimum = 0;
  int maximum = 100;
  int thumbSize = 2;
};

}  // namespace tessarine
