#include "platform/qt/QtModifiers.h"

#include <QGuiApplication>

namespace tessarine {

bool QtModifiers::IsAltDown() const { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

bool QtModifiers::IsCtrlDown() const {
  return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

bool QtModifiers::IsLeftButtonDown() const { return QGuiApplication::mouseButtons() & Qt::LeftButton; }

}  // namespace tessarine
