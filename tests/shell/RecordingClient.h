// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window core stand-in that keeps what the Qt window and its children
// report, in order.
#include <string>
#include <vector>

#include "shell/QtWindowClient.h"

namespace tessarine::gui {

// The callbacks only count or append and none clears anything, so a reused instance holds totals
// since its construction.
class RecordingClient : public QtWindowClient {
 public:
  // Compares member by member, so a test can match whole entries at once.
  struct Routed {
    int code, x, y, id;
    bool operator==(const Routed&) const = default;
  };
  void Paint(Canvas&) override { ++paints; }
  void OnMouse(MouseMessage message, int x, int y) override { mouse.push_back({message, x, y}); }
  bool PreTranslateKey(const KeyMessage& key) override {
    // Recorded before the answer is given, so a key appears here even when consumeKeys is false.
    keys.push_back(key);
    return consumeKeys;
  }
  void OnKeyboardLost() override { ++keyboardLost; }
  bool OnClose() override {
    // Refused requests count too.
    ++closeAsked;
    return allowClose;
  }
  void OnDestroy() override { ++destroyed; }
  void OnDropFiles(const std::vector<std::string>& paths) override { drops.push_back(paths); }
  void OnSoundListSelectionChanged() override {
    ++selectionChanges;
    log.push_back("selection");
  }
  void RouteMouse(int code, int x, int y, int id) override {
    routed.push_back({code, x, y, id});
    // Only the code is logged: RouteMouse(3, 10, 20, 7) adds "route 3" here and {3, 10, 20, 7} to
    // routed.
    log.push_back("route " + std::to_string(code));
  }

  struct Mouse {
    MouseMessage message;
    int x, y;
  };
  int paints = 0;
  std::vector<Mouse> mouse;
  std::vector<KeyMessage> keys;
  bool consumeKeys = true;
  int keyboardLost = 0;
  int closeAsked = 0;
  bool allowClose = true;
  int destroyed = 0;
  std::vector<std::vector<std::string>> drops;
  int selectionChanges = 0;
  std::vector<Routed> routed;
  // Shared by selection changes and routed mouse calls, so it shows their relative order, which
  // selectionChanges and routed cannot.
  std::vector<std::string> log;
};

}  // namespace tessarine::gui
