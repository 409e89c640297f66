// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace tessarine {

// The shell of the command-line modes: it only runs helper programs, and
// waits for them, so their work is done when the command returns.
class ProgramRunner : public Shell {
 public:
  bool CanonicalPath(const std::string&, std::string&) override { return false; }
  ShortcutResolution ResolveShortcut(const std::string&, std::string&) override {
    return ShortcutResolution::NotReadable;
  }
  int OpenUrl(const std::string&) override { return 0; }
  bool BrowserCommandLine(std::string&) override { return false; }
  int RunCommandLine(const std::string&) override { return 0; }
  bool StartProgram(const std::vector<std::string>& argv) override;
};

}  // namespace tessarine
