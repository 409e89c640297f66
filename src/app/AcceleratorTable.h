// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <span>

#include "app/WindowMessages.h"

namespace tessarine {

// One shortcut: a key by its character (see KeyMessage::characterKey), with
// or without Ctrl, and its command.
struct Accelerator {
  int virtualKey = 0;
  bool ctrl = false;
  int command = 0;
};

// The window's shortcut keys. A shortcut fires on a press (repeats
// included) with exactly its Ctrl state, without Shift and never with Alt
// held; releases never fire. GUI thread.
class AcceleratorTable {
 public:
  explicit AcceleratorTable(std::span<const Accelerator> shortcuts) : entries(shortcuts) {}
  // The program's table (resource 136).
  static const AcceleratorTable& Main();
  // The command of the key message, or 0 when none.
  int Translate(const KeyMessage& key) const;
  std::span<const Accelerator> Entries() const { return entries; }

 private:
  std::span<const Accelerator> entries;
};

}  // namespace tessarine
