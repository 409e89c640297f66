// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdio>
#include <string>

#include "platform/Notes.h"

namespace tessarine {

// Notes of the command-line modes: one line "tessarine: <text>" on a stream
// (stderr unless told otherwise), line breaks of the text kept.
class StderrNotes : public Notes {
 public:
  explicit StderrNotes(std::FILE* out = stderr) : stream(out) {}
  void ShowNote(const std::string& text) override;

 private:
  std::FILE* stream;
};

}  // namespace tessarine
