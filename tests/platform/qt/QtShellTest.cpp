// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtShell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fakes/QtTestApp.h"

#include <QCoreApplication>
#include <QProcess>

namespace tessarine {
namespace {

TEST(QtShell, ProgramsStartOrReportTheFileMissing) {
  fakes::EnsureQtApp();
  QtShell shell;
  EXPECT_GT(shell.RunCommandLine("true --ignored"), Shell::kLastErrorCode);
  EXPECT_EQ(shell.RunCommandLine("/nonexistent/browser https://x.invalid/"), QtShell::kFileNotFound);
  EXPECT_EQ(shell.RunCommandLine("   "), QtShell::kFileNotFound);
  EXPECT_TRUE(shell.StartProgram({"true", "a b"}));
  EXPECT_FALSE(shell.StartProgram({"/nonexistent/update-mime-database", "x"}));
  EXPECT_FALSE(shell.StartProgram({}));
}

TEST(QtShell, TheBrowserComesFromTheBrowserVariable) {
  const char* saved = std::getenv("BROWSER");
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* value;  // nullptr: unset
    bool found;
    const char* expected;
  };
  // The variable is a colon-separated list of which the first entry counts: "links2 -g %s:lynx"
  // gives "links2 -g %1", with %s turned into %1. A blank first entry means no browser; lynx is
  // not tried.
  for (const Case& c : {Case{nullptr, false, ""}, Case{"", false, ""}, Case{"firefox", true, "firefox"},
                        Case{"links2 -g %s:lynx", true, "links2 -g %1"}, Case{" :lynx", false, ""}}) {
    if (c.value) setenv("BROWSER", c.value, 1); else unsetenv("BROWSER");
    std::string command;
    EXPECT_EQ(QtShell().BrowserCommandLine(command), c.found) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(command, c.expected);
  }
  if (saved) setenv("BROWSER", keep.c_str(), 1); else unsetenv("BROWSER");
}

// A PATH whose xdg-open is a script of the test's: it ends with the given
// status, or (status -1) stays busy as an opener starting a browser does.
class FakeOpener {
 public:
  explicit FakeOpener(int status) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char name[] = "/tmp/tess-opener-XXXXXX";
    folder = mkdtemp(name);
    const std::string script = folder + "/xdg-open";
    std::ofstream out(script);
    out << "#!/bin/sh\n"
        << "echo \"$1\" > '" << folder << "/asked'\n"
        << (status < 0 ? std::string("exec sleep 20\n") : "exit " + std::to_string(status) + "\n");
    out.close();
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    // Put in front, the folder wins over an installed xdg-open, while the script still finds sleep
    // further along.
    setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
  }
  ~FakeOpener() {
    // A busy opener is left running by the shell; the test ends it.
    for (QProcess* left : QCoreApplication::instance()->findChildren<QProcess*>()) {
      left->kill();
      left->waitForFinished(1000);
    }
    setenv("PATH", savedPath.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // Gives an empty string if the script never ran.
  std::string Asked() const {
    std::ifstream in(folder + "/asked");
    std::string line;
    std::getline(in, line);
    return line;
  }

 private:
  std::string folder;
  std::string savedPath;
};

TEST(QtShell, AnOpenerThatFindsNothingToOpenThePageWithIsAFailure) {
  fakes::EnsureQtApp();
  // Statuses 3 and 4 mean nothing is associated, 1 and 2 count as not found, and an opener still
  // running counts as started.
  const struct {
    int status;
    int expected;
  } cases[] = {{0, QtShell::kStarted},           {3, QtShell::kNoAssociation}, {4, QtShell::kNoAssociation},
               {2, QtShell::kFileNotFound},      {1, QtShell::kFileNotFound},  {-1, QtShell::kStarted}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    FakeOpener opener(c.status);
    EXPECT_EQ(QtShell().OpenUrl("https://example.invalid/a%20b?c=1"), c.expected);
    // The %20 must arrive still encoded.
    EXPECT_EQ(opener.Asked(), "https://example.invalid/a%20b?c=1");
  }
}

TEST(QtShell, AnAddressThatIsNoUrlIsNotHandedOn) {
  fakes::EnsureQtApp();
  EXPECT_EQ(QtShell().OpenUrl("not a url"), QtShell::kFileNotFound);
  EXPECT_EQ(QtShell().OpenUrl(""), QtShell::kFileNotFound);
}

}  // namespace
}  // namespace tessarine
