// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/MWnd.h"

#include "platform/SystemColors.h"
#include "widgets/WidgetRegistry.h"

namespace tessarine {

// Holds the state and the painting path that widgets share. Both creations end in FinishCreate,
// which registers the widget, and the destructor takes it off the list. Show and Hide set
// visibility and invalidate the rectangle at the host, leaving the drawing to a later pass, while
// Redraw paints at once as well.
MWnd::MWnd() = default;

MWnd::~MWnd() { WidgetRegistry::Remove(this); }

void MWnd::Create(int newId, const std::string& newText, int x, int y, int width, int height,
                  WidgetHost* newHost) {
  rect = RectFromSize(x, y, width, height);
  FinishCreate(newId, newText, newHost);
}

void MWnd::CreateRect(int newId, const std::string& newText, const Rect& r, WidgetHost* newHost) {
  rect = r;
  FinishCreate(newId, newText, newHost);
}

void MWnd::FinishCreate(int newId, const std::string& newText, WidgetHost* newHost) {
  id = newId;
  host = newHost;
  text = newText;
  WidgetRegistry::Add(this);
  SetColors(kSystemHighlightColor, kSystemButtonFaceColor);
  // Must come before Show, which does nothing while redrawEnabled is false, its initial value.
  SetRedraw(true);
  Show();
}

void MWnd::SetColors(ColorRef newText, ColorRef newBack) {
  textColor = newText;
  backColor = newBack;
  // Show would bring a hidden widget into view, so a change of colour calls it for visible ones
  // only.
  if (visible) Show();
}

void MWnd::SetColorsQuietly(ColorRef newText, ColorRef newBack) {
  textColor = newText;
  backColor = newBack;
}

void MWnd::Draw(Canvas& canvas) {
  if (!ShouldDraw(canvas)) return;
  canvas.FillSolidRect(rect, backColor);
  canvas.DrawText(text, rect, text_format::kCenter | text_format::kVCenter | text_format::kSingleLine,
                  textColor, kDefaultFontName, kDefaultPointSize);
  canvas.ExcludeClipRect(rect);
}

void MWnd::Show() {
  // With redraw off the call is dropped, not postponed: visible keeps its value, and enabling
  // redraw later does not catch up.
  if (!redrawEnabled) return;
  visible = true;
  Invalidate(false);
}

void MWnd::Hide() {
  if (!redrawEnabled) return;
  visible = false;
  Invalidate(true);
}

void MWnd::SetRedraw(bool enabled) { redrawEnabled = enabled; }

void MWnd::Invalidate(bool erase) {
  if (host) host->InvalidateRect(rect, erase);
}

void MWnd::Redraw(Canvas& canvas) {
  if (!visible) return;
  Draw(canvas);
  Invalidate(false);
}

void MWnd::RedrawWith(Canvas* canvas) {
  if (canvas)
    Redraw(*canvas);
  else if (visible)
    Invalidate(false);
}

void MWnd::RedrawNow() {
  std::unique_ptr<Canvas> canvas = host ? host->AcquireCanvas() : nullptr;
  RedrawWith(canvas.get());
}

void MWnd::MoveTo(int x, int y) {
  // Hide still uses the old rectangle, so the area left behind is erased; Show then invalidates
  // the new one. With redraw on, a hidden widget is visible after the move.
  Hide();
  rect = RectFromSize(x, y, rect.Width(), rect.Height());
  Show();
}

void MWnd::SetText(const std::string& newText) {
  text = newText;
  Show();
}

}  // namespace tessarine
