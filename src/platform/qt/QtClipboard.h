// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <chrono>
#include <string_view>

#include "platform/Clipboard.h"

namespace tessarine {

// The system clipboard. A named format travels as the MIME type
// "application/x-tessarine-" followed by the format's name, so another
// running copy of the program finds it by the same name.
//
// Reading another program's clipboard waits for that program. On X11 the
// owner is first asked on a thread of its own, for at most
// kOwnerAnswerLimit, while the GUI thread goes on running its event loop
// without user input (so ticks, fades and playback go on); an owner that
// does not answer in time counts as a clipboard without data.
class QtClipboard : public Clipboard {
 public:
  static constexpr std::chrono::milliseconds kOwnerAnswerLimit{400};

  static QString MimeTypeFor(std::string_view format);

  // Whether the clipboard's content may be asked for now: true when this
  // program owns it, on platforms where asking never waits on another
  // program, and when the owner answered; false when nobody owns it or the
  // owner is silent. The answer is kept for a second, so one command that
  // asks several times waits at most once.
  static bool OwnerAnswers();

  bool Set(const std::vector<Item>& items, const std::string* text) override;
  bool HasFormat(std::string_view format) override;
  bool HasText() override;
  bool ReadFormat(std::string_view format, std::vector<std::uint8_t>& bytes) override;
  bool ReadText(std::string& text) override;
};

}  // namespace tessarine
