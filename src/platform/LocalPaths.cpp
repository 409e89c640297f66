// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LocalPaths.h"

#include <filesystem>
#include <system_error>

namespace tessarine {

namespace fs = std::filesystem;

// Answers path questions with the std::filesystem overloads that report through an error_code, and
// assigns the output string only on success, so a caller's string is left untouched by a failure.
bool LocalPaths::CanonicalPath(const std::string& path, std::string& full) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::path result = fs::canonical(fs::path(path), ec);
  if (ec) return false;
  full = result.string();
  return true;
}

ShortcutResolution LocalPaths::ResolveShortcut(const std::string& path, std::string& target) {
  std::error_code ec;
  // symlink_status examines the link itself, not its target, so a dangling link passes here and
  // becomes NoTarget when canonical fails below.
  if (path.empty() || !fs::is_symlink(fs::symlink_status(fs::path(path), ec)) || ec)
    return ShortcutResolution::NotReadable;
  fs::path result = fs::canonical(fs::path(path), ec);
  if (ec) return ShortcutResolution::NoTarget;
  target = result.string();
  return ShortcutResolution::Resolved;
}

bool LocalPaths::RunningProgramPath(std::string& path) {
  std::error_code ec;
  fs::path result = fs::read_symlink("/proc/self/exe", ec);
  if (ec || result.empty()) return false;
  path = result.string();
  return true;
}

}  // namespace tessarine
