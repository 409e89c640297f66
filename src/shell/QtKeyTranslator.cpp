// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtKeyTranslator.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <cstdlib>

#include "app/KeyCodeTable.h"

#if TESS_HAVE_XCB_XKB && QT_CONFIG(xcb)
#include <xcb/xcb.h>
// The binding names a field "explicit", which C++ reserves.
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit
#endif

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

int QtKeyTranslator::CharacterKeyOf(const QKeyEvent& event) {
  const int qtKey = event.key();
  if (const int other = NonCharacterVirtualKey(qtKey)) return other;
  const bool latin = (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9);
  if (latin && !(event.modifiers() & Qt::KeypadModifier)) return key_codes::VirtualKeyFromCharacterCode(qtKey);
  return VirtualKeyOf(event);
}

std::optional<KeyMessage> QtKeyTranslator::Translate(const QKeyEvent& event) {
  const bool press = event.type() == QEvent::KeyPress;
  if (!press && event.type() != QEvent::KeyRelease) return std::nullopt;
  if (!press && event.isAutoRepeat()) return std::nullopt;
  // Held keys are told apart by their place; without a scan code (offscreen)
  // by their Qt key.
  const std::uint64_t id = event.nativeScanCode() != 0
                               ? event.nativeScanCode()
                               : (std::uint64_t{1} << 32) | static_cast<std::uint32_t>(event.key());
  bool wasDown = false;
  if (press)
    wasDown = !held.insert(id).second;
  else
    held.erase(id);
  const bool alt = event.modifiers() & Qt::AltModifier;
  KeyMessage message;
  if (press)
    message.kind = alt ? KeyMessageKind::SysKeyDown : KeyMessageKind::KeyDown;
  else
    message.kind = alt ? KeyMessageKind::SysKeyUp : KeyMessageKind::KeyUp;
  message.virtualKey = VirtualKeyOf(event);
  message.characterKey = CharacterKeyOf(event);
  message.repeat = press && (event.isAutoRepeat() || wasDown);
  message.ctrl = event.modifiers() & Qt::ControlModifier;
  message.shift = event.modifiers() & Qt::ShiftModifier;
  return message;
}

bool QtKeyTranslator::UseDetectableAutoRepeat() {
#if TESS_HAVE_XCB_XKB && QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (!xkb || !xkb->present) return false;
  // The server takes no other XKB request from a client before this one. Qt
  // has sent it on this connection already; sending it again costs nothing.
  xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(
      connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
  const bool supported = use && use->supported;
  std::free(use);
  if (!supported) return false;
  const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  xcb_xkb_per_client_flags_reply_t* flags = xcb_xkb_per_client_flags_reply(
      connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr);
  const bool on = flags && (flags->value & flag);
  std::free(flags);
  return on;
#else
  return false;
#endif
}

}  // namespace tessarine
