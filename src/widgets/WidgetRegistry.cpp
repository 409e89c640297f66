// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/WidgetRegistry.h"

#include <algorithm>
#include <vector>

#include "widgets/MButton.h"
#include "widgets/MWnd.h"

namespace tessarine {

// Keeps the list of widgets and passes paint, mouse and cursor requests along it from newest to
// oldest. Painting selects by host alone, while the mouse and cursor searches share FindActive,
// which also skips passive widgets. The list holds plain pointers, so it relies on the MWnd
// destructor to remove them.
MButton* capturedWidget = nullptr;

namespace {

std::vector<MWnd*>& Widgets() {
  // Built on first use, so the list exists even if a widget is created during the start-up of
  // another file's globals.
  static std::vector<MWnd*> widgets;
  return widgets;
}

// host's widgets that take mouse events, newest first; stops when f says so.
template <typename F>
MButton* FindActive(const WidgetHost* host, F f) {
  const std::vector<MWnd*>& widgets = Widgets();
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    MWnd* w = *it;
    if (w->GetHost() != host || w->GetClassName() == kClassMWnd) continue;
    auto* button = dynamic_cast<MButton*>(w);
    if (button && f(*button)) return button;
  }
  return nullptr;
}

}  // namespace

void WidgetRegistry::Add(MWnd* widget) { Widgets().push_back(widget); }

void WidgetRegistry::Remove(MWnd* widget) {
  std::vector<MWnd*>& widgets = Widgets();
  // Every entry equal to widget goes, and a pointer that is not listed changes nothing.
  widgets.erase(std::remove(widgets.begin(), widgets.end(), widget), widgets.end());
}

std::size_t WidgetRegistry::Count() { return Widgets().size(); }

void WidgetRegistry::PaintWidgets(Canvas& canvas, const WidgetHost* host) {
  const std::vector<MWnd*>& widgets = Widgets();
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if ((*it)->GetHost() == host) (*it)->PreparePaint();
  // A key's labels, being newer, draw first and cut themselves out of the clip; the key then fills
  // only what is left.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if ((*it)->GetHost() == host) (*it)->Draw(canvas);
}

int WidgetRegistry::HitTestWidgets(int event, int x, int y, const WidgetHost* host) {
  // The search itself delivers the event: HandleMouse runs on each candidate until one takes it,
  // and older widgets never see it.
  MButton* taker = FindActive(host, [&](MButton& b) { return b.HandleMouse(event, x, y) != ResultNone; });
  return taker ? taker->GetId() : 0;
}

int WidgetRegistry::UpdateCursorAt(int /*event*/, int x, int y, WidgetHost* host) {
  MButton* under = FindActive(host, [&](MButton& b) {
    return b.GetRect().Contains(x, y) && b.GetCursor() != nullptr && b.IsVisible();
  });
  if (!under) return 0;
  host->SetCursor(*under->GetCursor());
  return under->GetId();
}

}  // namespace tessarine
