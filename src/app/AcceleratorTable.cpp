// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AcceleratorTable.h"

#include "panel/CommandBar.h"

namespace tessarine {

namespace {
// Turns a key press into a command number by searching one constant table in order, with 0 for no
// match. The shared table object only views this array, which therefore has to stay static.
constexpr Accelerator kMainTable[] = {
    {'C', true, command_id::kCopy},         {'I', true, command_id::kImportSounds},
    {'K', true, command_id::kKillAllSounds}, {'O', true, command_id::kOpenSetup},
    {'P', true, command_id::kPlayRecording}, {'Q', true, command_id::kExit},
    {'R', true, command_id::kRecord},       {'S', true, command_id::kSaveSetup},
    {'V', true, command_id::kPaste},        {kVkF12, false, command_id::kChangeColor},
    {'Z', true, command_id::kUndo},
};
}  // namespace

const AcceleratorTable& AcceleratorTable::Main() {
  static const AcceleratorTable table{kMainTable};
  return table;
}

int AcceleratorTable::Translate(const KeyMessage& key) const {
  // Keys while Alt is held arrive as SysKeyDown and match no entry.
  if (key.kind != KeyMessageKind::KeyDown) return 0;
  for (const Accelerator& a : entries)
    if (a.virtualKey == key.characterKey && a.ctrl == key.ctrl && !key.shift) return a.command;
  return 0;
}

}  // namespace tessarine
