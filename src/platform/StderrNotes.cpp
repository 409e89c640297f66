// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StderrNotes.h"

namespace tessarine {

// Formats the note onto the stream, then flushes so buffering cannot delay it.
void StderrNotes::ShowNote(const std::string& text) {
  std::fprintf(stream, "tessarine: %s\n", text.c_str());
  std::fflush(stream);
}

}  // namespace tessarine
