// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "platform/Notes.h"

namespace tessarine::fixtures {

// Keeps the notes instead of showing them.
class NoteLog : public Notes {
 public:
  void ShowNote(const std::string& text) override { notes.push_back(text); }
  std::vector<std::string> notes;
};

}  // namespace tessarine::fixtures
