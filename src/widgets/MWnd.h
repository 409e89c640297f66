// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "platform/Canvas.h"
#include "platform/Rect.h"
#include "platform/WidgetHost.h"

// The drawn widgets keep their M-prefixed names (MWnd, MButton, MBmpButton,
// MToggleButton, ...) on purpose: the name doubles as the class-name string a
// widget carries, and the hit test and cursor search go by that string
// ("MWnd" widgets are passive), so the names are behaviour, not history.
namespace tessarine {

// Mouse and field events the host passes to the widgets.
inline constexpr int EventEditDone = 0;
inline constexpr int EventDown = 1;  // also a double click
inline constexpr int EventUp = 2;
inline constexpr int EventRightDown = 4;
inline constexpr int EventMove = 64;
inline constexpr int EventChildClick = 11022;
inline constexpr int EventEditChange = 11023;

// What a widget answers; the host only tells zero from non-zero.
inline constexpr int ResultNone = 0;
inline constexpr int ResultPressed = 1;
inline constexpr int ResultDragStart = 2;
inline constexpr int ResultDone = 16;
inline constexpr int ResultContext = 32;

inline constexpr const char* kClassMWnd = "MWnd";
inline constexpr const char* kClassMButton = "MButton";
inline constexpr const char* kClassMBmpButton = "MBmpButton";
inline constexpr const char* kClassMToggleButton = "MToggleButton";

// A drawn widget: a rectangle of its host's client area that paints itself
// through the host's canvas. Widgets of class "MWnd" are passive: the hit
// test and the cursor search pass over them. GUI thread.
class MWnd {
 public:
  MWnd();
  virtual ~MWnd();
  MWnd(const MWnd&) = delete;
  MWnd& operator=(const MWnd&) = delete;

  virtual void Create(int id, const std::string& text, int x, int y, int width, int height,
                      WidgetHost* host);
  virtual void CreateRect(int id, const std::string& text, const Rect& rect, WidgetHost* host);
  virtual void SetColors(ColorRef textColor, ColorRef backColor);
  virtual void Draw(Canvas& canvas);
  virtual void Show();
  virtual void Hide();
  virtual void SetRedraw(bool enabled);
  // Called for every widget of a paint pass before any of them draws: a
  // widget whose look passes to others (a key to its labels) passes it here,
  // so they all draw right in this one pass.
  virtual void PreparePaint() {}

  // New colours for a widget whose area is being repainted anyway: no
  // invalidation of its own.
  void SetColorsQuietly(ColorRef textColor, ColorRef backColor);

  // Draws at once into canvas (if visible) and invalidates for the next paint.
  void Redraw(Canvas& canvas);
  void MoveTo(int x, int y);
  void SetText(const std::string& text);

  const std::string& GetText() const { return text; }
  int GetId() const { return id; }
  Rect GetRect() const { return rect; }
  WidgetHost* GetHost() const { return host; }
  const std::string& GetClassName() const { return className; }
  ColorRef GetTextColor() const { return textColor; }
  ColorRef GetBackColor() const { return backColor; }
  bool IsVisible() const { return visible; }
  bool IsRedrawEnabled() const { return redrawEnabled; }

 protected:
  // The tail both creations share: registration, system colours, shown.
  void FinishCreate(int id, const std::string& text, WidgetHost* host);
  void Invalidate(bool erase);
  // Redraw through a canvas the host lends for the moment; without one the
  // widget only invalidates itself.
  void RedrawNow();
  void RedrawWith(Canvas* canvas);
  // Whether Draw should paint at all: visible and inside the clip region.
  bool ShouldDraw(const Canvas& canvas) const { return visible && canvas.RectVisible(rect); }

  Rect rect;
  std::string text;
  ColorRef textColor = 0;
  ColorRef backColor = 0;
  bool visible = false;
  bool redrawEnabled = false;
  int id = 0;
  WidgetHost* host = nullptr;
  std::string className = kClassMWnd;
};

}  // namespace tessarine
