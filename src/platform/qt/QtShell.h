#pragma once
#include "platform/Shell.h"

namespace tessarine {

// The desktop shell on Linux: paths through the file system, web pages
// through the desktop's URL handler, the browser from $BROWSER.
class QtShell : public Shell {
 public:
  // Result codes of OpenUrl and RunCommandLine.
  static constexpr int kStarted = 42;
  static constexpr int kFileNotFound = 2;
  static constexpr int kNoAssociation = 31;

  bool CanonicalPath(const std::string& path, std::string& full) override;
  ShortcutResolution ResolveShortcut(const std::string& path, std::string& target) override;
  int OpenUrl(const std::string& url) override;
  // The first program of $BROWSER (a colon-separated list), its "%s" as "%1".
  bool BrowserCommandLine(std::string& commandLine) override;
  int RunCommandLine(const std::string& commandLine) override;
  bool StartProgram(const std::vector<std::string>& argv) override;
};

}  // namespace tessarine
