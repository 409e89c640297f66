// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MBar.h"

#include <cmath>
#include <cstdint>

#include "widgets/WidgetRegistry.h"

namespace tessarine {
namespace {

// Truncation toward zero, held inside the int range so that no conversion
// of an out-of-range double can happen.
std::int64_t TruncToInt64(double v) {
  if (!(v == v)) return 0;
  // These limits lie just inside the 64-bit range of about 9.22e18, so the cast below is always
  // defined.
  if (v > 9.0e18) return INT64_MAX;
  if (v < -9.0e18) return INT64_MIN;
  return static_cast<std::int64_t>(std::trunc(v));
}

int ClampToInt(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

}  // namespace

void MBar::CreateBar(int newId, const std::string& newText, int x, int y, int width, int height,
                     WidgetHost* newHost, bool isHorizontal) {
  MButton::Create(newId, newText, x, y, width, height, newHost);
  horizontal = isHorizontal;
}

void MBar::SetRange(int newMinimum, int newMaximum) {
  minimum = newMinimum;
  maximum = newMaximum;
}

// Stores the value as given and calls Show only when the bar is already visible, so a new value
// does not reveal a hidden bar.
void MBar::SetValue(int v) {
  value = v;
  if (visible) Show();
}

void MBar::SetBarColors(ColorRef fill, ColorRef empty, ColorRef thumb) {
  thumbColor = thumb;
  SetColors(fill, empty);
}

// Maps the value linearly onto the bar's length: with a range of 0..100, value 25 and a height of
// 80 the level is 20. An empty range gives 0 instead of a division by zero.
int MBar::Level() const {
  if (minimum == maximum) return 0;
  const int length = horizontal ? rect.Width() : rect.Height();
  const double level = (static_cast<double>(value) - minimum) / (static_cast<double>(maximum) - minimum) * length;
  return static_cast<std::int16_t>(TruncToInt64(level));
}

void MBar::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  const int level = Level();
  const int t = thumbSize;
  if (!horizontal) {
    // The thumb is centred on the level: bottom 100, level 20 and size 2 put it at 79..81. It is
    // painted first and then clipped out, so the two fills below cannot cover it.
    const int thumbTop = rect.bottom - level - t / 2;
    const Rect thumb{rect.left, thumbTop, rect.right, thumbTop + t};
    canvas.FillSolidRect(thumb, thumbColor);
    canvas.ExcludeClipRect(thumb);
    const Rect empty{rect.left, rect.top, rect.right, rect.bottom - level};
    // kNoPaint skips the clip exclusion as well as the fill, so the area stays open to whatever is
    // drawn later.
    if (backColor != kNoPaint) {
      canvas.FillSolidRect(empty, backColor);
      canvas.ExcludeClipRect(empty);
    }
    const Rect filled{rect.left, rect.bottom - level, rect.right, rect.bottom};
    if (textColor != kNoPaint) {
      canvas.FillSolidRect(filled, textColor);
      canvas.ExcludeClipRect(filled);
    }
    return;
  }
  // The horizontal bar is painted back to front instead: both fills, then the thumb over them, and
  // the whole rectangle is excluded at the end.
  canvas.FillSolidRect({rect.left, rect.top, rect.left + level, rect.bottom}, textColor);
  canvas.FillSolidRect({rect.left + level, rect.top, rect.right, rect.bottom}, backColor);
  if (t != 0)
    canvas.FillSolidRect({rect.left + level - t / 2, rect.top, rect.left + level - t / 2 + t, rect.bottom},
                         thumbColor);
  canvas.ExcludeClipRect(rect);
}

// The inverse of Level: turns the pointer's distance from the bottom or left edge into a value.
// With a range of 0..100 and a height of 80, a point 20 above the bottom gives 25. Points beyond
// an end take that end's value, and a bar without length gives no division by zero.
void MBar::SetValueFromPoint(int x, int y) {
  const double span = static_cast<double>(maximum) - minimum;
  if (!horizontal) {
    if (y < rect.top)
      SetValue(maximum);
    else if (y > rect.bottom || rect.Height() <= 0)
      SetValue(minimum);
    else
      SetValue(ClampToInt(TruncToInt64(static_cast<double>(rect.bottom - y) / rect.Height() * span + minimum)));
    return;
  }
  if (x < rect.left || rect.Width() <= 0)
    SetValue(minimum);
  else if (x > rect.right)
    SetValue(maximum);
  else
    SetValue(ClampToInt(TruncToInt64(static_cast<double>(x - rect.left) / rect.Width() * span + minimum)));
}

int MBar::HandleMouse(int event, int x, int y) { return HandleBarMouse(event, x, y, &MBar::DragTo); }

int MBar::OnMouse(int event, int x, int y) {
  switch (event) {
    case EventDown:
      if (!rect.Contains(x, y)) return ResultNone;
      SetValueFromPoint(x, y);
      // The drag needs both marks: ContinueDrag refuses a move unless this bar is pressed and
      // captured.
      pressed = 1;
      capturedWidget = this;
      return ResultDone;
    case EventUp:
      // Wherever the button comes up, the drag ends at that point.
      if (!pressed) return ResultNone;
      SetValueFromPoint(x, y);
      EndDrag();
      return ResultDone;
    case EventRightDown:
      return rect.Contains(x, y) ? ResultContext : ResultNone;
    default:
      return ResultNone;
  }
}

int MBar::DragTo(int x, int y) {
  // Once held, the value follows the pointer even outside the bar, where SetValueFromPoint pins it
  // to an end.
  if (!ContinueDrag()) return ResultNone;
  SetValueFromPoint(x, y);
  return ResultDone;
}

}  // namespace tessarine
