// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/KeyNames.h"

#include <gtest/gtest.h>

#include "keyboard/KeyLayout.h"

namespace tessarine {
namespace {

// Checks the three ways a key from 0 to 46 is named: by its character, by its number and by its
// keysym name. A single character is read as the character on the key and not as a number, so "0"
// is key 10, while "00" is key 0. Numbers may have up to three digits: "046" is key 46, but "0046"
// is nothing.
TEST(KeyNames, CharactersAndNumbersNameTheKeys) {
  struct Case {
    const char* text;
    int key;
  };
  const Case cases[] = {
      {"`", 0},   {"1", 1},   {"9", 9},   {"0", 10},  {"-", 11},  {"=", 12}, {"q", 13}, {"Q", 13}, {"\\", 25},
      {"a", 26},  {"'", 36},  {"/", 46},  {"00", 0},  {"05", 5},  {"10", 10}, {"13", 13}, {"26", 26}, {"46", 46},
      {"046", 46},
      // Nothing:
      {"", -1},   {"47", -1}, {"99", -1}, {" ", -1},  {"qq", -1}, {"-1", -1}, {"1a", -1}, {"0046", -1}, {"é", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseKeyName(c.text), c.key) << "'" << c.text << "'";
}

TEST(KeyNames, EveryKeysCharacterNamesItBack) {
  // Key 10 shows why the character must win: its name is "0", which read as a number would give
  // key 0.
  for (int key = 0; key < kKeyCount; ++key) EXPECT_EQ(ParseKeyName(KeyCharacterName(key)), key) << key;
  EXPECT_EQ(KeyCharacterName(47), "");
}

TEST(KeyNames, KeysymNamesOfTheCharacters) {
  EXPECT_EQ(KeySymName(0), "grave");
  EXPECT_EQ(KeySymName(13), "q");
  EXPECT_EQ(KeySymName(10), "0");
  EXPECT_EQ(KeySymName(23), "bracketleft");
  EXPECT_EQ(KeySymName(25), "backslash");
  EXPECT_EQ(KeySymName(36), "apostrophe");
  EXPECT_EQ(KeySymName(46), "slash");
  EXPECT_EQ(KeySymName(-1), "");
  for (int key = 0; key < kKeyCount; ++key) EXPECT_FALSE(KeySymName(key).empty()) << key;
}

}  // namespace
}  // namespace tessarine
