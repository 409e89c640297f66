// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtModifiers.h"

#include <QGuiApplication>

namespace tessarine {

// Answers Alt and Ctrl from the key event's stored state while one is set, otherwise from a live
// query; the left button ignores that stored state.
Qt::KeyboardModifiers QtModifiers::Current() const {
  return keyEventState ? *keyEventState : QGuiApplication::queryKeyboardModifiers();
}

bool QtModifiers::IsAltDown() const { return Current() & Qt::AltModifier; }

bool QtModifiers::IsCtrlDown() const { return Current() & Qt::ControlModifier; }

bool QtModifiers::IsLeftButtonDown() const { return QGuiApplication::mouseButtons() & Qt::LeftButton; }

}  // namespace tessarine
