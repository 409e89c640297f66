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

// The --help text.
std::string CommandLineHelp();

}  // namespace tessarine
