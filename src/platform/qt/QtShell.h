// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include "platform/Shell.h"

namespace tessarine {

// The desktop shell on Linux: paths through the file system, web pages
// through the desktop's opener (xdg-open, else Qt's desktop services), the
// browser from $BROWSER.
class QtShell : public Shell {
 public:
  // Result codes of OpenUrl and RunCommandLine.
  static constexpr int kStarted = 42;
  static constexpr int kFileNotFound = 2;
  static constexpr int kNoAssociation = kNoBrowser;

  bool CanonicalPath(const std::string& path, std::string& full) override;
  ShortcutResolution ResolveShortcut(const std::string& path, std::string& target) override;
  int OpenUrl(const std::string& url) override;
  // The first program of $BROWSER (a colon-separated list), its "%s" as "%1".
  bool BrowserCommandLine(std::string& commandLine) override;
  int RunCommandLine(const std::string& commandLine) override;
  bool StartProgram(const std::vector<std::string>& argv) override;

  // How long OpenUrl waits for the desktop's opener to tell whether it could
  // open the page; one still busy after that is taken to have succeeded.
  static constexpr int kOpenerWaitMs = 3000;

 private:
  static int RunOpener(const QString& opener, const QString& address);
};

}  // namespace tessarine
