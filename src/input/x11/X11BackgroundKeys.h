// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/InputCommand.h"
#include "input/ModifierChord.h"
#include "keyboard/KeyLayout.h"

struct xcb_connection_t;

namespace tessarine {

// Plays the keys while another window has the focus, on X11: each playing
// key and Backspace is grabbed on the root window with the chord (once for
// every state of Num Lock and Caps Lock, which the server counts as
// modifiers), on the application's own connection, so the presses arrive on
// the GUI thread through the native event filter. A key another program has
// grabbed with the same modifiers is refused by the server; it is told per
// key. GUI thread.
class X11BackgroundKeys : public QAbstractNativeEventFilter {
 public:
  // Null when the application does not run on an X server.
  static std::unique_ptr<X11BackgroundKeys> Open(InputSink& commands);
  ~X11BackgroundKeys() override;
  X11BackgroundKeys(const X11BackgroundKeys&) = delete;
  X11BackgroundKeys& operator=(const X11BackgroundKeys&) = delete;

  // Lets go of the grabs held, then, when wanted, grabs the keys anew with newChord.
  void Apply(bool wanted, const ModifierChord& newChord);
  // What could not be grabbed, one line per key.
  const std::vector<std::string>& Problems() const { return problems; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  X11BackgroundKeys(InputSink& commands, xcb_connection_t* appConnection, std::uint32_t rootWindow);
  void FindModifierMasks();
  void Ungrab();
  // Releases held keys the keyboard no longer holds: their release may have
  // gone to another window once the grab that took their press had ended.
  void WatchReleases();
  int KeyOfKeycode(std::uint8_t keycode) const;

  InputSink& sink;
  xcb_connection_t* connection;
  std::uint32_t root;
  std::uint16_t altMask = 0;
  std::uint16_t superMask = 0;
  std::uint16_t numLockMask = 0;
  std::uint16_t chordMask = 0;  // 0: nothing grabbed
  ModifierChord chord;
  std::vector<std::uint8_t> grabbed;  // keycodes grabbed with chordMask and every lock state
  std::vector<std::string> problems;
  std::bitset<kKeyCount> held;
  QTimer releaseWatch;
};

}  // namespace tessarine
