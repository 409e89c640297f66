// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

namespace tessarine {

// One entry of a popup menu. "\t" in text right-aligns the shortcut after it;
// "&" marks the mnemonic.
struct MenuItem {
  int id = 0;               // command id; 0 for a separator
  std::string text;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
};

// Drops down a popup menu and waits for the user. GUI thread.
class PopupMenus {
 public:
  virtual ~PopupMenus() = default;
  // Shows items with the top-left corner at (x, y) in the main window's client
  // coordinates; returns the chosen command id, or 0 when none was chosen.
  virtual int Track(const std::vector<MenuItem>& items, int x, int y) = 0;
};

}  // namespace tessarine
