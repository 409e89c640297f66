#pragma once
#include <optional>

#include "app/WindowMessages.h"

class QKeyEvent;

namespace tessarine {

// Turns Qt key events into the window's key messages, by physical position.
class QtKeyTranslator {
 public:
  // The virtual key of an event: on X11 and Wayland the key at that place on
  // a US keyboard (native scan code), elsewhere the Qt key itself. 0 for a
  // key the program has no code for.
  static int VirtualKeyOf(const QKeyEvent& event);
  // Nothing for the auto-repeat releases X11 sends between repeated presses:
  // a held key is one press (repeats marked as such) and one release.
  static std::optional<KeyMessage> Translate(const QKeyEvent& event);
};

}  // namespace tessarine
