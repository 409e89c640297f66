// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

namespace tessarine {

// How the remote control and the command line name a playing key: by its
// character in the layout string ("q", "1", "`", "\\"), or by its number
// written with two digits or more ("00" is the grave accent, "26" is 'a').
// A single digit is always the key of that digit, which for 1 to 9 is also
// the key of that number; the 0 key is "0", key number 0 is "00". The index,
// or -1 for text that names no key.
int ParseKeyName(std::string_view text);

// What text ParseKeyName refuses is told with, wherever a key is named.
std::string NoPlayingKeyMessage(std::string_view text);

// The key's character, as ParseKeyName reads it.
std::string KeyCharacterName(int key);

// The X keysym name of the key's character on a US keyboard ("q", "grave",
// "bracketleft"): how shortcut triggers name it.
std::string_view KeySymName(int key);

}  // namespace tessarine
