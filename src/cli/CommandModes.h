// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace tessarine {

// The command-line modes on explicit streams, so they can be run in tests.
// args excludes the program name. Returns false, exitCode untouched, when
// the arguments ask for the window (none, or a setup file name).
bool RunCommandMode(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    int& exitCode);

class Setup;
class Performance;

// Reads a setup file as the Open command does, into a new Setup; false with
// "tessarine: PATH: reason" written to err when it is missing, not a regular
// file, of a newer version (or no setup at all), or damaged.
bool ReadSetupForCommandLine(const std::string& path, Setup& setup, Performance& performance, std::ostream& err);

// The --help text.
std::string CommandLineHelp();

}  // namespace tessarine
