// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <Qt>
#include <optional>

#include "platform/Modifiers.h"

namespace tessarine {

// The modifier keys and the left button as the window system knows them now,
// except while a key event is handled: then Alt and Ctrl are as that event
// carries them, the state when its key went down or up. On a quick Alt+key
// tap the live state may already lack Alt at the release while the press
// still had it, and the key would stay muted.
class QtModifiers : public Modifiers {
 public:
  bool IsAltDown() const override;
  bool IsCtrlDown() const override;
  bool IsLeftButtonDown() const override;

  // Set for the length of one key event's handling, cleared after it.
  void SetKeyEventState(std::optional<Qt::KeyboardModifiers> state) { keyEventState = state; }
  std::optional<Qt::KeyboardModifiers> KeyEventState() const { return keyEventState; }

 private:
  Qt::KeyboardModifiers Current() const;

  std::optional<Qt::KeyboardModifiers> keyEventState;
};

}  // namespace tessarine
