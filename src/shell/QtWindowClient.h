// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "app/MainWindow.h"

namespace tessarine {

class Canvas;

// What the Qt window hands its events to: the window core. An interface, so
// that the window and its child controls can be tried with a recording stand-in.
class QtWindowClient {
 public:
  virtual ~QtWindowClient() = default;
  virtual void Paint(Canvas& canvas) = 0;
  virtual void OnMouse(MouseMessage message, int x, int y) = 0;
  virtual bool PreTranslateKey(const KeyMessage& key) = 0;
  virtual void OnKeyboardLost() = 0;
  virtual bool OnClose() = 0;
  virtual void OnDestroy() = 0;
  virtual void OnDropFiles(const std::vector<std::string>& paths) = 0;
  virtual void OnSoundListSelectionChanged() = 0;
  virtual void RouteMouse(int code, int x, int y, int id) = 0;
};

// The client for any core with these operations (the program's MainWindow).
template <class Core>
class QtWindowClientFor : public QtWindowClient {
 public:
  explicit QtWindowClientFor(Core& windowCore) : core(windowCore) {}
  void Paint(Canvas& canvas) override { core.Paint(canvas); }
  void OnMouse(MouseMessage message, int x, int y) override { core.OnMouse(message, x, y); }
  bool PreTranslateKey(const KeyMessage& key) override { return core.PreTranslateKey(key); }
  void OnKeyboardLost() override { core.OnKeyboardLost(); }
  bool OnClose() override { return core.OnClose(); }
  void OnDestroy() override { core.OnDestroy(); }
  void OnDropFiles(const std::vector<std::string>& paths) override { core.OnDropFiles(paths); }
  void OnSoundListSelectionChanged() override { core.OnSoundListSelectionChanged(); }
  void RouteMouse(int code, int x, int y, int id) override { core.RouteMouse(code, x, y, id); }

 private:
  Core& core;
};

}  // namespace tessarine
