// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// The program's one way of telling the user about a failure: a message box
// captioned "NOTE!" with one OK button (stderr in the command-line modes).
class Notes {
 public:
  virtual ~Notes() = default;
  virtual void ShowNote(const std::string& text) = 0;
};

}  // namespace tessarine
