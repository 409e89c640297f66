// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MButton.h"

#include "widgets/WidgetRegistry.h"

namespace tessarine {

// Implements the press cycle of clickable widgets. HandleMouse sorts the host's events, passes
// presses and releases to OnMouse, and handles moves itself by showing the button up or down as
// the pointer leaves or returns. The shared capturedWidget ties the steps together: Press sets it,
// moves are ignored without it, and Release or an abandoned press clears it. ContinueDrag and
// EndDrag serve widgets that follow the pointer while held.
MButton::MButton() { className = kClassMButton; }

MButton::~MButton() {
  // The shared pointer must not outlive the widget, or the next mouse event would use a destroyed
  // object.
  if (capturedWidget == this) capturedWidget = nullptr;
}

void MButton::Create(int newId, const std::string& newText, int x, int y, int width, int height,
                     WidgetHost* newHost) {
  MWnd::Create(newId, newText, x, y, width, height, newHost);
  // Copied after the base Create so that both states start out with the same colours.
  pressedTextColor = textColor;
  pressedBackColor = backColor;
  cursor = nullptr;
}

void MButton::CreateRect(int newId, const std::string& newText, const Rect& r, WidgetHost* newHost) {
  Create(newId, newText, r.left, r.top, r.Width(), r.Height(), newHost);
}

// Gives both states the same pair, which replaces any pressed colours set earlier through
// SetStateColors.
void MButton::SetColors(ColorRef newText, ColorRef newBack) {
  MWnd::SetColors(newText, newBack);
  pressedTextColor = newText;
  pressedBackColor = newBack;
}

void MButton::SetStateColors(ColorRef normalText, ColorRef normalBack, ColorRef pressedText, ColorRef pressedBack) {
  MWnd::SetColors(normalText, normalBack);
  pressedTextColor = pressedText;
  pressedBackColor = pressedBack;
}

void MButton::SetCursorByName(const std::string& name) { cursor = FindCursor(name); }

void MButton::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  // Pressed, the face moves 2 pixels down and right and a band in the text
  // colour shows along the top and left edges.
  Rect face = rect;
  if (pressed) face = {rect.left + 2, rect.top + 2, rect.right, rect.bottom};
  canvas.FillSolidRect(face, backColor);
  canvas.DrawText(text, face, text_format::kCenter | text_format::kVCenter | text_format::kSingleLine,
                  textColor, kDefaultFontName, kDefaultPointSize);
  // With the face excluded, the fill of the full rectangle reaches only the 2-pixel band.
  // Unpressed, the face covers everything and nothing is left to fill.
  canvas.ExcludeClipRect(face);
  canvas.FillSolidRect(rect, textColor);
  canvas.ExcludeClipRect(rect);
}

int MButton::Press() {
  pressed = 1;
  RedrawNow();
  capturedWidget = this;
  return ResultPressed;
}

int MButton::Release() {
  // A release with no press before it, such as one begun elsewhere, must not count as a click.
  if (!pressed) return ResultNone;
  pressed = 0;
  RedrawNow();
  capturedWidget = nullptr;
  return ResultDone;
}

void MButton::ShowPressed() {
  pressed = 1;
  RedrawNow();
}

void MButton::ShowReleased() {
  pressed = 0;
  RedrawNow();
}

bool MButton::ContinueDrag() {
  if (capturedWidget != this || !pressed) return false;
  if (host) {
    if (cursor) host->SetCursor(*cursor);
    host->CaptureMouse();
  }
  return true;
}

void MButton::EndDrag() {
  pressed = 0;
  capturedWidget = nullptr;
  if (host) host->ReleaseMouse();
}

int MButton::HandleMouse(int event, int x, int y) {
  if (!visible) return ResultNone;
  switch (event) {
    case EventDown:
    case EventRightDown:
      pointerInside = true;
      return OnMouse(event, x, y);
    case EventUp:
      // Dragged off before the release: the press is abandoned.
      if (capturedWidget && !capturedWidget->IsPressed()) {
        capturedWidget = nullptr;
        return ResultNone;
      }
      pointerInside = true;
      return OnMouse(EventUp, x, y);
    case EventMove:
      if (capturedWidget != this) return ResultNone;
      // pointerInside remembers the side of the last crossing, so the button is redrawn once per
      // crossing and not on every move.
      if (pressed && pointerInside && !rect.Contains(x, y)) {
        ShowReleased();
        pointerInside = false;
      }
      if (!pressed && !pointerInside && rect.Contains(x, y)) {
        ShowPressed();
        pointerInside = true;
      }
      return ResultNone;
    default:
      return ResultNone;
  }
}

int MButton::OnMouse(int event, int x, int y) {
  if (!rect.Contains(x, y)) return ResultNone;
  switch (event) {
    case EventDown:
      return Press();
    case EventUp:
      return Release();
    case EventRightDown:
      return ResultContext;
    default:
      return ResultNone;
  }
}

}  // namespace tessarine
