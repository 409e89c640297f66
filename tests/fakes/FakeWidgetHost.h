// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "fakes/FakeEditControl.h"
#include "fakes/PlatformFakes.h"
#include "platform/PixelCanvas.h"
#include "platform/WidgetHost.h"
#include "widgets/WidgetRegistry.h"

namespace tessarine::fakes {

// A host window whose screen is a pixel buffer; it records what the widgets
// ask of it.
class FakeWidgetHost : public WidgetHost {
 public:
  // One repaint request as the widget made it. Requests are only collected; nothing is drawn until
  // the test calls Paint.
  struct Invalidation {
    Rect rect;
    bool erase;
  };

  explicit FakeWidgetHost(int width = 598, int height = 282, ColorRef fill = 0x00ABCDEF)
      : screen(width, height, fill) {}

  void InvalidateRect(const Rect& r, bool erase) override { invalidations.push_back({r, erase}); }
  // Starts a pass over the whole screen and hands out a thin wrapper. The caller owns and destroys
  // the wrapper, while the pixel buffer stays with the host, so the wrapper must not outlive the
  // host.
  std::unique_ptr<Canvas> AcquireCanvas() override {
    ++canvasesLent;
    screen.BeginPass();
    return std::make_unique<Lent>(screen);
  }
  // Keeps the address, not a copy, so the image has to live as long as a test reads cursor.
  void SetCursor(const CursorImage& c) override { cursor = &c; }
  void CaptureMouse() override { mouseCaptured = true; }
  void ReleaseMouse() override { mouseCaptured = false; }
  const Modifiers& GetModifiers() const override { return modifiers; }
  // The colours and the text argument are dropped; the fake keeps id, rectangle and owner.
  std::unique_ptr<EditControl> CreateEditControl(int id, ColorRef, ColorRef, const Rect& rect, std::string_view,
                                                 EditControlOwner* owner) override {
    auto edit = std::make_unique<FakeEditControl>(id, rect, owner);
    // Not owned: the pointer dangles once the widget frees its field, and a second field with the
    // same id replaces the entry.
    edits[id] = edit.get();
    return edit;
  }

  // A paint pass of this host's widgets over the whole screen, or over r.
  void Paint() {
    screen.BeginPass();
    WidgetRegistry::PaintWidgets(screen, this);
  }
  // Begins the pass with r before the widgets paint, so the canvas knows the area when they ask
  // RectVisible.
  void Paint(const Rect& r) {
    screen.BeginPass(r);
    WidgetRegistry::PaintWidgets(screen, this);
  }
  // Passing this as the host keeps the routing to this window, since the registry is reached
  // through static calls and not through an object of the host's own.
  int Route(int event, int x, int y) { return WidgetRegistry::HitTestWidgets(event, x, y, this); }

  PixelCanvas screen;
  std::vector<Invalidation> invalidations;
  int canvasesLent = 0;
  const CursorImage* cursor = nullptr;
  bool mouseCaptured = false;
  FakeModifiers modifiers;
  std::map<int, FakeEditControl*> edits;

 private:
  // The screen lent for drawing at once; it forwards to the pixel buffer.
  class Lent : public Canvas {
   public:
    explicit Lent(PixelCanvas& screen) : s(screen) {}
    bool RectVisible(const Rect& r) const override { return s.RectVisible(r); }
    void FillSolidRect(const Rect& r, ColorRef c) override { s.FillSolidRect(r, c); }
    void DrawText(std::string_view t, const Rect& r, unsigned f, ColorRef c, std::string_view n, int p) override {
      s.DrawText(t, r, f, c, n, p);
    }
    void DrawMonoImage(const MonoImage& i, int x, int y, ColorRef t, ColorRef b) override {
      s.DrawMonoImage(i, x, y, t, b);
    }
    void ExcludeClipRect(const Rect& r) override { s.ExcludeClipRect(r); }

   private:
    // A reference, so what is drawn through the wrapper lands directly in the host's screen and
    // can be read there at once.
    PixelCanvas& s;
  };
};

}  // namespace tessarine::fakes
