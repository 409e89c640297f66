// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/KeyNames.h"

#include <array>

#include "keyboard/KeyLayout.h"

namespace tessarine {

namespace {

// The keysym names of the characters that are not letters or digits.
struct Named {
  char character;
  std::string_view name;
};
constexpr std::array<Named, 11> kPunctuation = {{{'`', "grave"},
                                                  {'-', "minus"},
                                                  {'=', "equal"},
                                                  {'[', "bracketleft"},
                                                  {']', "bracketright"},
                                                  {'\\', "backslash"},
                                                  {';', "semicolon"},
                                                  {'\'', "apostrophe"},
                                                  {',', "comma"},
                                                  {'.', "period"},
                                                  {'/', "slash"}}};

}  // namespace

// The length decides the reading: one character is looked up in the layout string, two or three
// must be a decimal number. So "5" is the position of the character '5', while "05" and "005" are
// key 5.
int ParseKeyName(std::string_view text) {
  if (text.size() == 1) {
    char c = text[0];
    // Capitals are folded to lower case, so "Q" names the same key as "q".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const auto at = kLayoutString.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
  }
  // The limit of three characters keeps number at 999 or less, so the sum below cannot overflow.
  if (text.empty() || text.size() > 3) return -1;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number < kKeyCount ? number : -1;
}

std::string NoPlayingKeyMessage(std::string_view text) {
  return "'" + std::string(text) + "' names no playing key: give its character (q, 1, `) or its number 00..46";
}

std::string KeyCharacterName(int key) {
  // Tested before the cast, since a negative key would become a huge index.
  if (key < 0 || key >= kKeyCount) return {};
  return std::string(1, kLayoutString[static_cast<std::size_t>(key)]);
}

std::string_view KeySymName(int key) {
  // Without this test a key past the end of the layout string would make substr throw.
  if (key < 0 || key >= kKeyCount) return {};
  const std::string_view character = kLayoutString.substr(static_cast<std::size_t>(key), 1);
  for (const Named& named : kPunctuation)
    if (named.character == character[0]) return named.name;
  // Characters not in the table are their own names, such as "q".
  return character;
}

}  // namespace tessarine
