// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window core's key words are those of the desktop the program was first
// written for, on purpose: virtual-key codes (`virtualKey`), the "system" key
// messages sent while Alt is held (`SysKeyDown`, `SysKeyUp`) and the hook that
// sees a key before the window does (`MainWindow::PreTranslateKey`). The
// routing they name is reproduced as it behaved there, and the names keep
// that visible.

namespace tessarine {

// A key message as the window receives it. SysKeyDown/SysKeyUp stand for key
// messages while Alt is held, which are routed even when repeated.
enum class KeyMessageKind { KeyDown, SysKeyDown, KeyUp, SysKeyUp };

struct KeyMessage {
  KeyMessageKind kind = KeyMessageKind::KeyDown;
  int virtualKey = 0;       // key_codes: letters/digits upper-case ASCII, F12 = 123
  // The same key by the character on it in the user's layout (a letter or
  // digit as its upper-case ASCII code, F-keys as in virtualKey), where
  // virtualKey names its place on a US keyboard. Shortcuts go by this one so
  // that Ctrl+Q quits on every layout; the sounds go by place. Keys with no
  // Latin character (other scripts, punctuation) give their place here too.
  int characterKey = 0;
  bool repeat = false;      // the key was already down (auto-repeat)
  bool ctrl = false;        // Ctrl held, for the accelerator table
  bool shift = false;       // Shift held: no shortcut of the table uses it
};

inline constexpr int kVkF12 = 123;

}  // namespace tessarine
