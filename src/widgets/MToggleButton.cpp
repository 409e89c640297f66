// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MToggleButton.h"

#include "widgets/WidgetRegistry.h"

namespace tessarine {

// Turns a press and a release over the button into a flip of its on state, with capturedWidget
// held in between. The class name set here is not "MWnd", so the registry's mouse search considers
// the button.
MToggleButton::MToggleButton() { className = kClassMToggleButton; }

void MToggleButton::Draw(Canvas& canvas) { DrawFace(canvas, IsDrawnDown()); }

void MToggleButton::SetOn(bool newOn) {
  on = newOn;
  Show();
}

int MToggleButton::OnMouse(int event, int x, int y) {
  std::unique_ptr<Canvas> canvas = host ? host->AcquireCanvas() : nullptr;
  if (!rect.Contains(x, y)) return ResultNone;
  switch (event) {
    case EventDown:
      pressed = 1;
      RedrawWith(canvas.get());
      capturedWidget = this;
      return ResultPressed;
    case EventUp:
      if (!pressed) return ResultNone;
      pressed = 0;
      // An off button looks down while held and stays down once on; an on button looks up while
      // held and stays up once off.
      SetOn(!on);
      capturedWidget = nullptr;
      return ResultDone;
    case EventRightDown:
      return ResultContext;
    default:
      return ResultNone;
  }
}

}  // namespace tessarine
