// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

// The system clipboard: named formats carrying bytes, plus plain text. On
// X11 and Wayland a named format travels as a MIME type of its own, so other
// running copies of the program see it. All operations: GUI thread.
class Clipboard {
 public:
  struct Item {
    std::string format;  // a format name, e.g. "ColorSetClipping"
    std::vector<std::uint8_t> bytes;
  };

  virtual ~Clipboard() = default;
  // Replaces the whole clipboard content with the items and, when text is
  // given, the plain text. False when the clipboard cannot be taken.
  virtual bool Set(const std::vector<Item>& items, const std::string* text) = 0;
  virtual bool HasFormat(std::string_view format) = 0;
  virtual bool HasText() = 0;
  // False when the format is absent or cannot be read.
  virtual bool ReadFormat(std::string_view format, std::vector<std::uint8_t>& bytes) = 0;
  virtual bool ReadText(std::string& text) = 0;
};

}  // namespace tessarine
