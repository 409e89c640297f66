// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <ostream>
#include <string>

#include "platform/Notes.h"

namespace tessarine {

// Notes of the command-line modes: one line each on a stream (stderr).
class StreamNotes : public Notes {
 public:
  explicit StreamNotes(std::ostream& out) : stream(out) {}
  void ShowNote(const std::string& text) override { stream << text << '\n'; }

 private:
  std::ostream& stream;
};

}  // namespace tessarine
