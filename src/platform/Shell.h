// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

namespace tessarine {

// Results of ResolveShortcut.
enum class ShortcutResolution {
  Resolved,    // target holds the path the shortcut points to
  NotReadable, // not a shortcut this system can follow
  NoTarget,    // a shortcut whose target path cannot be told
};

// The desktop shell: paths, shortcuts, web pages and helper programs.
// GUI thread.
class Shell {
 public:
  // Codes above this one mean success for OpenUrl and RunCommandLine; lower
  // ones are the error codes the About box's link explains (2 file not found,
  // 31 nothing to open the address with...).
  static constexpr int kLastErrorCode = 32;
  // OpenUrl's answer when no program is set up to open web pages.
  static constexpr int kNoBrowser = 31;

  virtual ~Shell() = default;
  // The full, absolute form of an existing path; false when it does not exist.
  virtual bool CanonicalPath(const std::string& path, std::string& full) = 0;
  virtual ShortcutResolution ResolveShortcut(const std::string& path, std::string& target) = 0;
  // Opens the address with the desktop's handler.
  virtual int OpenUrl(const std::string& url) = 0;
  // The user's web browser as a command line, possibly with a "%1"
  // placeholder for the address; false when none is known.
  virtual bool BrowserCommandLine(std::string& commandLine) = 0;
  // Starts a program from a command line without waiting for it.
  virtual int RunCommandLine(const std::string& commandLine) = 0;
  // Starts a program without waiting and without showing anything; false
  // when it cannot be started.
  virtual bool StartProgram(const std::vector<std::string>& argv) = 0;
};

}  // namespace tessarine
