// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/OscCommands.h"

#include <cmath>

#include "keyboard/KeyLayout.h"

namespace tessarine {

namespace {

// Turns a decoded OSC message into one command. OscCommandFor picks the kind by exact path and
// checks the arguments, and command is written only when it returns true. Keys take integer tags
// alone, while the volume takes floats as well.
bool IsInteger(char type) { return type == 'i' || type == 'h'; }
bool IsNumber(char type) { return IsInteger(type) || type == 'f' || type == 'd'; }

bool KeyCommand(InputCommandKind kind, std::span<const OscArgument> args, InputCommand* command) {
  if (args.size() != 1 || !IsInteger(args[0].type)) return false;
  const double key = args[0].number;
  // Written as a negated test so that NaN fails it. The check must come before the cast, which is
  // undefined for a double that int cannot hold.
  if (!(key >= 0 && key < kKeyCount)) return false;
  *command = InputCommand{kind, static_cast<int>(key), 0};
  return true;
}

}  // namespace

bool OscCommandFor(std::string_view path, std::span<const OscArgument> args, InputCommand* command) {
  if (path == "/tessarine/key/press") return KeyCommand(InputCommandKind::Press, args, command);
  if (path == "/tessarine/key/release") return KeyCommand(InputCommandKind::Release, args, command);
  if (path == "/tessarine/killall") {
    if (!args.empty()) return false;
    *command = InputCommand{InputCommandKind::KillAll, -1, 0};
    return true;
  }
  if (path == "/tessarine/master") {
    if (args.size() != 1 || !IsNumber(args[0].type)) return false;
    const double value = args[0].number;
    if (!(value >= 0 && value <= 100)) return false;  // NaN too
    *command = InputCommand{InputCommandKind::MasterVolume, -1, static_cast<int>(std::lround(value))};
    return true;
  }
  return false;
}

}  // namespace tessarine
