// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>
#include <set>

#include "app/WindowMessages.h"

class QKeyEvent;

namespace tessarine {

// Turns Qt key events into the window's key messages: sound keys by physical
// position, shortcuts by the character on the key. Keeps the keys it has
// seen go down so that a held key is one press (repeats marked as such) and
// one release whichever way the window system repeats it. GUI thread.
class QtKeyTranslator {
 public:
  // The virtual key of an event: on X11 and Wayland the key at that place on
  // a US keyboard (native scan code), elsewhere the Qt key itself. 0 for a
  // key the program has no code for.
  static int VirtualKeyOf(const QKeyEvent& event);
  // The key by the character the layout gives it: a Latin letter or digit,
  // or a named key such as F12; where it has none, its place (VirtualKeyOf)
  // so that layouts of other scripts keep their shortcuts.
  static int CharacterKeyOf(const QKeyEvent& event);

  // Nothing for the auto-repeat releases X11 sends between repeated presses.
  // A press of a key already down is a repeat even when Qt does not say so:
  // with the server's detectable auto-repeat on, Qt passes the repeated
  // presses on unmarked.
  std::optional<KeyMessage> Translate(const QKeyEvent& event);
  // The window lost the keyboard: releases from now on go elsewhere, so no
  // key counts as held any more.
  void ForgetHeldKeys() { held.clear(); }

  // Asks the X server to send a held key as repeated presses alone, without
  // the release before each: Qt can tell a repeat's release from the real
  // one only while the next press is already queued, which under load it
  // may not be. True when the server agreed; false on other platforms
  // (Wayland repeats in the client and marks every repeat) or without the
  // XKB extension, where the marked repeat releases are still dropped.
  static bool UseDetectableAutoRepeat();

 private:
  std::set<std::uint64_t> held;
};

}  // namespace tessarine
