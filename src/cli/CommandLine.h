// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

// Runs a mode that needs no display (--dump, --convert, --render, --help...).
// Returns false when the arguments ask for the window instead.
bool RunCommandLineMode(int argc, char** argv, int* exitCode);

}  // namespace tessarine
