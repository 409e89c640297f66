// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StderrNotes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tessarine {
namespace {

TEST(StderrNotes, WritesOneLinePerNoteWithTheProgramName) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  StderrNotes notes(stream);
  notes.ShowNote("Error reading file.");
  // The line break inside this note is kept without a second prefix: the program name comes once
  // per note, not once per line.
  notes.ShowNote("Problem locating sound directory:\n/x");
  // A stream needs repositioning between writing and reading.
  std::rewind(stream);
  std::string written;
  for (int c; (c = std::fgetc(stream)) != EOF;) written += static_cast<char>(c);
  std::fclose(stream);
  EXPECT_EQ(written, "tessarine: Error reading file.\ntessarine: Problem locating sound directory:\n/x\n");
}

}  // namespace
}  // namespace tessarine
