// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives a shown dialog from the keyboard as a user does: every key goes to
// the widget that has the focus. Needs Qt Test.
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace tessarine::fakes {

// Shows window and waits until it is the active one, so that it has a focus widget.
inline bool ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

// One key, pressed and released, at the focus widget (nothing when there is none).
inline void KeyAtFocus(Qt::Key key) {
  if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, key);
}

// Presses Tab until target has the focus; false when it never gets it.
inline bool TabTo(const QWidget* target) {
  for (int i = 0; i < 32; ++i) {
    if (QApplication::focusWidget() == target) return true;
    KeyAtFocus(Qt::Key_Tab);
  }
  return QApplication::focusWidget() == target;
}

}  // namespace tessarine::fakes
