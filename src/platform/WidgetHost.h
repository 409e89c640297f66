// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string_view>

#include "platform/Canvas.h"
#include "platform/EditControl.h"
#include "platform/Modifiers.h"
#include "platform/Rect.h"

namespace tessarine {

struct CursorImage;

// The real window that drawn widgets live in: it paints them from its paint
// handler, owns the mouse and the cursor, and parents the true child fields.
// GUI thread.
class WidgetHost {
 public:
  virtual ~WidgetHost() = default;
  // Marks r for the next paint. With erase the host's background is painted
  // under it first; without, the widgets alone cover it.
  virtual void InvalidateRect(const Rect& r, bool erase) = 0;
  // A canvas onto the window for drawing at once, outside a paint pass, with
  // the whole client area as its clip; drawing ends when it is destroyed.
  // Null when the host cannot draw now (then the next paint shows the change).
  virtual std::unique_ptr<Canvas> AcquireCanvas() = 0;
  virtual void SetCursor(const CursorImage& cursor) = 0;
  // The resource cursor of that name; false (and nothing changes) when the
  // resources hold none.
  bool SetCursorByName(std::string_view name);
  // Keeps mouse events coming to this window while the pointer is outside it.
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual const Modifiers& GetModifiers() const = 0;
  // A visible edit child at rect (client coordinates). Colours of 0 select
  // the system colours; alignment "center", "right" or anything else (left).
  // owner, when given, hears typing and focus loss. Null when it cannot be made.
  virtual std::unique_ptr<EditControl> CreateEditControl(int id, ColorRef textColor,
                                                         ColorRef backColor, const Rect& rect,
                                                         std::string_view alignment,
                                                         EditControlOwner* owner) = 0;
};

}  // namespace tessarine
