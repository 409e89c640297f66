// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/FolderText.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine {
namespace {

TEST(FolderTitle, TakesTheLastComponentWhateverTheSeparator) {
  const struct {
    const char* folder;
    const char* title;
  } cases[] = {
      {"C:\\Sounds\\Kit", "Kit"},
      {"/home/me/sounds/kit one", "kit one"},
      {"D:/mixed\\style/Drums", "Drums"},
      {"C:\\Sounds\\Kit\\", "Kit"},
      {"/home/me/kit//", "kit"},
      {"none", "none"},
      {"", ""},
      {"/", "/"},
      {"C:\\", "C:"},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderTitle(c.folder), c.title) << c.folder;
}

TEST(FolderOfFile, DropsTheFileNameAndTheSeparatorsBeforeIt) {
  const struct {
    const char* file;
    const char* folder;
  } cases[] = {
      {"/home/me/kit/kick.wav", "/home/me/kit"},
      {"C:\\Sounds\\Kit\\Live.tsn", "C:\\Sounds\\Kit"},
      {"/home/me/kit//kick.wav", "/home/me/kit"},
      {"D:/mixed\\style/x.tsn", "D:/mixed\\style"},
      {"/kick.wav", "/"},
      {"kick.wav", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOfFile(c.file), c.folder) << c.file;
}

TEST(FolderText, ConvertsWindows1252AndKeepsUtf8) {
  const struct {
    const char* bytes;
    const char* utf8;
  } cases[] = {
      {"C:\\Sounds", "C:\\Sounds"},
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},                    // already UTF-8
      {"Caf\xE9", "Caf\xC3\xA9"},                        // Windows-1252 e acute
      {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},            // euro sign, Y diaeresis
      {"\x81", "\xC2\x81"},                              // undefined byte as C1 control
      {"\xE9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},            // both in one path
      {"\xC3", "\xC3\x83"},                              // cut-off sequence
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // overlong form is not UTF-8
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // encoded surrogate
      {"\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},          // four-byte sequence
  };
  for (const auto& c : cases) EXPECT_EQ(FolderBytesToUtf8(c.bytes), c.utf8) << c.bytes;
  EXPECT_EQ(Windows1252ToUtf8("Caf\xC3\xA9"), "Caf\xC3\x83\xC2\xA9");
}

TEST(FolderText, SavedInWindows1252WhereEveryCharacterHasItsByte) {
  const struct {
    std::string folder;
    std::string saved;
  } cases[] = {
      {"C:\\Sounds", "C:\\Sounds"},
      {"C:\\Kl\xC3\xA4nge", "C:\\Kl\xE4nge"},                // a umlaut
      {"/home/me/\xE2\x82\xAC \xC5\xB8", "/home/me/\x80 \x9F"},  // euro sign, Y diaeresis
      {"\xC2\x81", "\x81"},                                 // undefined byte, as it reads
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},                        // the ends of the Latin-1 half
      {"Kl\xC3\xA4nge \xCE\xA9", "Kl\xC3\xA4nge \xCE\xA9"},     // omega has no byte: all UTF-8
      {"\xC2\x80", "\xC2\x80"},                               // nor has the C1 control U+0080
      {"\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},                 // nor a four-byte character
      {"caf\xE9", "caf\xE9"},                                // not UTF-8: its own bytes
      {"\xC3\xA9\xE9", "\xC3\xA9\xE9"},                        // partly UTF-8: its own bytes
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FolderBytesForFile(c.folder), c.saved) << c.folder;
    // Whatever was saved reads back as the same text.
    EXPECT_EQ(FolderBytesToUtf8(FolderBytesForFile(c.folder)), FolderBytesToUtf8(c.folder)) << c.folder;
  }
}

TEST(FolderText, TitlesMatchByBytesOrAsRead) {
  const struct {
    const char* a;
    const char* b;
    bool match;
  } cases[] = {
      {"Kit", "Kit", true},
      {"Kl\xE4nge", "Kl\xE4nge", true},       // the same bytes
      {"Kl\xE4nge", "Kl\xC3\xA4nge", true},   // Windows-1252 and UTF-8 of one name
      {"Kl\xC3\xA4nge", "Kl\xE4nge", true},
      {"kit", "Kit", false},                  // case counts
      {"Kl\xE4nge", "Klange", false},
      {"Kl\xC3\xA4nge", "Kl\xC3\x83\xC2\xA4nge", false},  // UTF-8 read twice is another name
  };
  for (const auto& c : cases) EXPECT_EQ(FolderTitlesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace tessarine
