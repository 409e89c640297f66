// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One QApplication for a GoogleTest program; call EnsureQtApp() before
// creating any widget. The tests run on the offscreen platform.
#include <QApplication>
#include <QTimer>
#include <functional>

namespace tessarine::fakes {

inline QApplication& EnsureQtApp() {
  static int argc = 1;
  static char name[] = "tessarine-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs action on the modal widget that is open once the event loop runs
// (the dialog of a blocking exec() that follows this call).
inline void WhenModalOpens(std::function<void(QWidget*)> action) {
  QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
}

}  // namespace tessarine::fakes
