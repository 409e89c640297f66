#include "platform/qt/QtKeyTranslator.h"

#include <QKeyEvent>

#include "app/KeyCodeTable.h"

namespace tessarine {
namespace {

// Codes of the keys that are not among the 47 but that the program may meet
// (F12 is a command; the others must simply be recognised as no sound key).
int NonCharacterVirtualKey(int qtKey) {
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

}  // namespace

int QtKeyTranslator::VirtualKeyOf(const QKeyEvent& event) {
  if (const int other = NonCharacterVirtualKey(event.key())) return other;
  if (event.nativeScanCode() != 0)
    return key_codes::VirtualKeyFromNativeScanCode(event.nativeScanCode());
  // The keypad's digits are keys of their own, not the row above the letters.
  if (event.modifiers() & Qt::KeypadModifier) return 0;
  return key_codes::VirtualKeyFromCharacterCode(event.key());
}

std::optional<KeyMessage> QtKeyTranslator::Translate(const QKeyEvent& event) {
  const bool press = event.type() == QEvent::KeyPress;
  if (!press && event.type() != QEvent::KeyRelease) return std::nullopt;
  if (!press && event.isAutoRepeat()) return std::nullopt;
  const bool alt = event.modifiers() & Qt::AltModifier;
  KeyMessage message;
  if (press)
    message.kind = alt ? KeyMessageKind::SysKeyDown : KeyMessageKind::KeyDown;
  else
    message.kind = alt ? KeyMessageKind::SysKeyUp : KeyMessageKind::KeyUp;
  message.virtualKey = VirtualKeyOf(event);
  message.repeat = press && event.isAutoRepeat();
  message.ctrl = event.modifiers() & Qt::ControlModifier;
  message.shift = event.modifiers() & Qt::ShiftModifier;
  return message;
}

}  // namespace tessarine
