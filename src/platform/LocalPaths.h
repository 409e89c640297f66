// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "platform/Shell.h"

namespace tessarine {

// The path services of the shell on a POSIX file system, without any UI.
class LocalPaths {
 public:
  // Absolute path with symbolic links and "." / ".." resolved; false when
  // the path is empty or does not exist.
  static bool CanonicalPath(const std::string& path, std::string& full);
  // A symbolic link is followed to its final target. A Windows shell-link
  // file is not parsed: such a file, like any regular file, is NotReadable.
  // A link whose target is missing is NoTarget.
  static ShortcutResolution ResolveShortcut(const std::string& path, std::string& target);
  // Full path of the running program file; false when it cannot be told.
  static bool RunningProgramPath(std::string& path);
};

}  // namespace tessarine
