// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/PopupMenu.h"

class QMenu;

namespace tessarine {

// Popup menus as QMenus over the main window, run to the user's choice.
class QtPopupMenus : public PopupMenus {
 public:
  explicit QtPopupMenus(QWidget* mainWindow) : window(mainWindow) {}
  int Track(const std::vector<MenuItem>& items, int x, int y) override;

  // The menu for the items: "\t" keeps the shortcut text right-aligned, "&"
  // the mnemonic; each action's data is its command id.
  static std::unique_ptr<QMenu> Build(const std::vector<MenuItem>& items, QWidget* parent);
  // Called with the open menu once its loop runs (tests choose from it).
  void SetOpenHook(std::function<void(QMenu&)> hook) { openHook = std::move(hook); }

 private:
  QPointer<QWidget> window;
  std::function<void(QMenu&)> openHook;
};

}  // namespace tessarine
