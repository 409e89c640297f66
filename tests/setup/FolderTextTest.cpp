#include "setup/FolderText.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tessarine
