// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "platform/Resources.h"
#include "widgets/MWnd.h"

namespace tessarine {

// The base of every widget that takes mouse events, and itself a plain text
// button: press, track the pointer in and out while held, release inside to
// notify.
class MButton : public MWnd {
 public:
  MButton();
  ~MButton() override;

  void Create(int id, const std::string& text, int x, int y, int width, int height,
              WidgetHost* host) override;
  void CreateRect(int id, const std::string& text, const Rect& rect, WidgetHost* host) override;
  void SetColors(ColorRef textColor, ColorRef backColor) override;
  void Draw(Canvas& canvas) override;
  // The event when (x, y) is inside; returns a result code.
  virtual int OnMouse(int event, int x, int y);
  // Everything the host offers, inside or not; returns a result code.
  virtual int HandleMouse(int event, int x, int y);

  void SetStateColors(ColorRef normalText, ColorRef normalBack, ColorRef pressedText, ColorRef pressedBack);
  // Null (the host's cursor) when the resources hold no cursor of that name.
  void SetCursorByName(const std::string& name);
  int Press();
  int Release();
  void ShowPressed();
  void ShowReleased();

  bool IsPressed() const { return pressed != 0; }
  bool IsPointerInside() const { return pointerInside; }
  const CursorImage* GetCursor() const { return cursor; }
  ColorRef GetPressedTextColor() const { return pressedTextColor; }
  ColorRef GetPressedBackColor() const { return pressedBackColor; }

 protected:
  // The bars' mouse handling (level bar and drag bar alike): presses and
  // releases go to OnMouse, moves to the bar's dragTo.
  template <class Bar>
  int HandleBarMouse(int event, int x, int y, int (Bar::*dragTo)(int, int)) {
    if (!visible) return ResultNone;
    if (rect.Contains(x, y) && cursor && host) host->SetCursor(*cursor);
    switch (event) {
      case EventDown:
      case EventUp:
      case EventRightDown:
        pointerInside = true;
        return OnMouse(event, x, y);
      case EventMove:
        return (static_cast<Bar*>(this)->*dragTo)(x, y);
      default:
        return ResultNone;
    }
  }
  // A move while this bar holds the mouse: shows its cursor, keeps the mouse
  // (the drag goes on outside the window) and says yes. No otherwise.
  bool ContinueDrag();
  // The end of a bar's drag: released, the mouse given back.
  void EndDrag();

  int pressed = 0;
  bool pointerInside = false;
  ColorRef pressedTextColor = 0;
  ColorRef pressedBackColor = 0;
  const CursorImage* cursor = nullptr;
};

}  // namespace tessarine
