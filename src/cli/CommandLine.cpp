// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <iostream>

#include "cli/CommandModes.h"

namespace tessarine {

// Drops the program name, if there is one, and passes the rest to RunCommandMode; *exitCode is
// written only when a mode handled them.
bool RunCommandLineMode(int argc, char** argv, int* exitCode) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  int code = 0;
  if (!RunCommandMode(args, std::cout, std::cerr, code)) return false;
  std::cout.flush();
  if (exitCode) *exitCode = code;
  return true;
}

}  // namespace tessarine
