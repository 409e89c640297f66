// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Synthetic input for the real window. Qt Test's keys carry no native scan
// code, so key events are built here with the code X11 would report.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tessarine::gui {

// X11 keycodes (evdev + 8) of a few keys of a US keyboard.
inline constexpr quint32 kScanA = 38;
inline constexpr quint32 kScanQ = 24;
inline constexpr quint32 kScanR = 27;
inline constexpr quint32 kScanO = 32;
inline constexpr quint32 kScanZ = 52;
inline constexpr quint32 kScanGrave = 49;
inline constexpr quint32 kScanSlash = 61;
inline constexpr quint32 kScanF12 = 96;

// Delivers a key event as the window system would: to the focus widget.
inline void SendKey(QEvent::Type type, int qtKey, quint32 scanCode, Qt::KeyboardModifiers mods = {},
                    bool autoRepeat = false, QWidget* fallback = nullptr) {
  // The text a field would insert: a plain letter or digit.
  QString text;
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier))) text = QString(QChar(qtKey)).toLower();
  QKeyEvent event(type, qtKey, mods, scanCode, 0, 0, text, autoRepeat);
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
  if (target) QApplication::sendEvent(target, &event);
}

inline void Press(int qtKey, quint32 scanCode, Qt::KeyboardModifiers mods = {}, QWidget* fallback = nullptr) {
  SendKey(QEvent::KeyPress, qtKey, scanCode, mods, false, fallback);
}
inline void Release(int qtKey, quint32 scanCode, Qt::KeyboardModifiers mods = {}, QWidget* fallback = nullptr) {
  SendKey(QEvent::KeyRelease, qtKey, scanCode, mods, false, fallback);
}
// One X11 auto-repeat: a release and a press, both marked as repeats.
inline void RepeatPair(int qtKey, quint32 scanCode, Qt::KeyboardModifiers mods = {}) {
  SendKey(QEvent::KeyRelease, qtKey, scanCode, mods, true);
  SendKey(QEvent::KeyPress, qtKey, scanCode, mods, true);
}

}  // namespace tessarine::gui
