// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <span>
#include <string_view>

#include "input/InputCommand.h"

namespace tessarine {

// One argument of a decoded OSC message: its type tag and, for the numeric
// tags ('i', 'h', 'f', 'd'), its value.
struct OscArgument {
  char type = 0;
  double number = 0;
};

// The program's OSC address space:
//   /tessarine/key/press i     key number 0..46 pressed
//   /tessarine/key/release i   released
//   /tessarine/killall         Kill All Sounds
//   /tessarine/master f        master volume 0..100 (an int is taken too)
// False for any other address, a wrong count or type of arguments, a key or
// volume out of range: the message is ignored (and counted by the caller).
bool OscCommandFor(std::string_view path, std::span<const OscArgument> args, InputCommand* command);

}  // namespace tessarine
