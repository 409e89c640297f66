// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtPopupMenus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace tessarine {

// Turns menu items into a QMenu and runs it to a choice: Build stores the command id in the
// action, and Track returns the id of the action picked, or 0 when the menu closes without one.
std::unique_ptr<QMenu> QtPopupMenus::Build(const std::vector<MenuItem>& items, QWidget* parent) {
  auto menu = std::make_unique<QMenu>(parent);
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromLatin1(item.text.data(), static_cast<int>(item.text.size())));
    action->setData(item.id);
    action->setEnabled(!item.grayed);
    if (item.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  return menu;
}

int QtPopupMenus::Track(const std::vector<MenuItem>& items, int x, int y) {
  std::unique_ptr<QMenu> menu = Build(items, window.data());
  const QPoint at = window ? window->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  if (openHook) {
    QPointer<QMenu> open(menu.get());
    // Queued with no delay, so that it fires inside the loop of the exec below, with the menu
    // open.
    QTimer::singleShot(0, menu.get(), [this, open] {
      if (open) openHook(*open);
    });
  }
  const QAction* chosen = menu->exec(at);
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace tessarine
