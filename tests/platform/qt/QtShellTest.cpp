#include "platform/qt/QtShell.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fakes/QtTestApp.h"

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
  for (const Case& c : {Case{nullptr, false, ""}, Case{"", false, ""}, Case{"firefox", true, "firefox"},
                        Case{"links2 -g %s:lynx", true, "links2 -g %1"}, Case{" :lynx", false, ""}}) {
    if (c.value) setenv("BROWSER", c.value, 1); else unsetenv("BROWSER");
    std::string command;
    EXPECT_EQ(QtShell().BrowserCommandLine(command), c.found) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(command, c.expected);
  }
  if (saved) setenv("BROWSER", keep.c_str(), 1); else unsetenv("BROWSER");
}

TEST(QtShell, AnAddressThatIsNoUrlIsNotHandedOn) {
  fakes::EnsureQtApp();
  EXPECT_EQ(QtShell().OpenUrl("not a url"), QtShell::kFileNotFound);
  EXPECT_EQ(QtShell().OpenUrl(""), QtShell::kFileNotFound);
}

}  // namespace
}  // namespace tessarine
