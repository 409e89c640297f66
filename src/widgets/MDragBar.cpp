// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MDragBar.h"

#include <algorithm>

#include "widgets/WidgetRegistry.h"

namespace tessarine {

// Turns a sideways drag into a value and paints it while the button is held. A press stores the
// anchor and takes capturedWidget, DragTo moves currentX, and the release ends the drag. These
// steps go through SetValue, whose Show marks the strip for repainting, so Draw later reads the
// new positions.
void MDragBar::SetBarColors(ColorRef markerColor, ColorRef connectColor, ColorRef lineColor) {
  thumbColor = lineColor;
  SetColors(markerColor, connectColor);
}

void MDragBar::SetValue(int v) {
  value = v;
  Show();
}

void MDragBar::Draw(Canvas& canvas) {
  if (!pressed || !ShouldDraw(canvas)) return;
  const int top = rect.top;
  const Rect line = RectFromSize(currentX - 2, top, lineWidth, rect.Height());
  canvas.FillSolidRect(line, thumbColor);
  // Each part is cut out of the clip once painted, so the order is front to back: the line covers
  // the marker, and the marker covers the connecting line.
  canvas.ExcludeClipRect(line);
  const Rect marker = RectFromSize(anchorX - 3, top + 13, 5, 5);
  canvas.FillSolidRect(marker, textColor);
  canvas.ExcludeClipRect(marker);
  // min and max keep left before right when dragging left: anchor 100 and pointer 60 give 60 to
  // 100.
  const Rect connect{std::min(anchorX, currentX), top + 15, std::max(anchorX, currentX), top + 16};
  canvas.FillSolidRect(connect, backColor);
  canvas.ExcludeClipRect(connect);
}

int MDragBar::HandleMouse(int event, int x, int y) { return HandleBarMouse(event, x, y, &MDragBar::DragTo); }

int MDragBar::OnMouse(int event, int x, int y) {
  switch (event) {
    case EventDown:
      if (!rect.Contains(x, y)) return ResultNone;
      pressed = 1;
      capturedWidget = this;
      anchorX = currentX = x;
      SetValue(0);
      return ResultDragStart;
    case EventUp:
      // The release point itself does not move the line.
      if (!pressed) return ResultNone;
      // Anchor 100 and currentX 130 give 30, whatever x comes with the release.
      SetValue(currentX - anchorX);
      EndDrag();
      return ResultDone;
    case EventRightDown:
      return rect.Contains(x, y) ? ResultContext : ResultNone;
    default:
      return ResultNone;
  }
}

int MDragBar::DragTo(int x, int /*y*/) {
  if (!ContinueDrag()) return ResultNone;
  currentX = x;
  SetValue(currentX - anchorX);
  return ResultDone;
}

}  // namespace tessarine
