// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>

#include "platform/Canvas.h"
#include "platform/WidgetHost.h"

namespace tessarine {

class MWnd;
class MButton;

// The widget holding the mouse during a press or a drag; null when none.
extern MButton* capturedWidget;

// Every created widget, in order of creation, walked newest first so that
// a newer widget covers and is asked before an older one. Widgets normally
// live until the program ends; one destroyed earlier leaves the list.
// GUI thread.
class WidgetRegistry {
 public:
  static void Add(MWnd* widget);
  static void Remove(MWnd* widget);
  static std::size_t Count();

  // Draws host's widgets, newest first, into the paint pass's canvas.
  static void PaintWidgets(Canvas& canvas, const WidgetHost* host);
  // The id of the first of host's active widgets, newest first, that takes
  // the event; 0 when none does.
  static int HitTestWidgets(int event, int x, int y, const WidgetHost* host);
  // Shows the cursor of the newest visible active widget under (x, y) that
  // has one and returns its id; 0 (the host's own cursor) when none.
  static int UpdateCursorAt(int event, int x, int y, WidgetHost* host);
};

}  // namespace tessarine
