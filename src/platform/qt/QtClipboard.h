#pragma once
#include <QString>
#include <string_view>

#include "platform/Clipboard.h"

namespace tessarine {

// The system clipboard. A named format travels as the MIME type
// "application/x-tessarine-" followed by the format's name, so another
// running copy of the program finds it by the same name.
class QtClipboard : public Clipboard {
 public:
  static QString MimeTypeFor(std::string_view format);

  bool Set(const std::vector<Item>& items, const std::string* text) override;
  bool HasFormat(std::string_view format) override;
  bool HasText() override;
  bool ReadFormat(std::string_view format, std::vector<std::uint8_t>& bytes) override;
  bool ReadText(std::string& text) override;
};

}  // namespace tessarine
