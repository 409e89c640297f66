// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/DisplayCheck.h"

#include <gtest/gtest.h>
#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace tessarine {
namespace {

// Checks how a start without a usable display is judged, worded and ended. The first tests compare
// plain strings; the later ones put a guard between Qt's messages and the handler installed before
// it. That handler is process-wide state, so the guard test restores the previous one, and the
// failing start runs in a child process because it ends that process.
TEST(DisplayCheck, OnlyNoDisplayAndNoChosenPlatformIsNoDisplay) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* platform;
    bool none;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, true}, {"", "", "", true},  // empty is unset
      {":0", nullptr, nullptr, false},   {nullptr, "wayland-0", nullptr, false},
      {"", "", "offscreen", false},      {nullptr, nullptr, "vnc", false},
      {":1", "wayland-1", "xcb", false},
  };
  for (const Case& c : cases) {
    const std::string reason = NoDisplayReason(c.display, c.wayland, c.platform);
    // The reason is empty exactly when the start may go on. With both displays empty, "offscreen"
    // alone is enough for that.
    EXPECT_EQ(reason.empty(), !c.none) << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
                                       << (c.platform ? c.platform : "-");
    if (c.none) {
      EXPECT_NE(reason.find("DISPLAY"), std::string::npos);
      EXPECT_NE(reason.find("WAYLAND_DISPLAY"), std::string::npos);
    }
  }
}

TEST(DisplayCheck, TheMessageNamesTheModesThatNeedNoDisplay) {
  const std::string message = NoDisplayMessage("no display found");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(message.rfind("tessarine: no display found", 0), 0u);
  for (const char* mode : {"--render", "--dump", "--convert", "--list-audio-devices", "--help"})
    EXPECT_NE(message.find(mode), std::string::npos) << mode;
  EXPECT_EQ(message.back(), '\n');
}

// Shared through a global because Qt takes a plain function pointer as handler, which cannot
// capture.
std::vector<std::string> seen;
void Record(QtMsgType, const QMessageLogContext&, const QString& text) { seen.push_back(text.toStdString()); }

// What Qt says while the guard stands is passed on when it goes, in order,
// to the handler that was there before.
TEST(DisplayCheck, TheGuardPassesOnWhatItHeld) {
  seen.clear();
  // Must come before the guard, which hands its held messages to the handler it found.
  const QtMessageHandler before = qInstallMessageHandler(Record);
  {
    PlatformStartGuard guard;
    qWarning("first");
    qInfo("second");
    EXPECT_TRUE(seen.empty());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  qWarning("after");
  EXPECT_EQ(seen.back(), "after");
  qInstallMessageHandler(before);
}

// A platform that fails to start ends the process with 1 and our words, not
// with Qt's abort.
TEST(DisplayCheckDeathTest, AFailedPlatformStartExitsOneSayingWhy) {
  // The child runs the test binary afresh instead of continuing from a fork, which matters once Qt
  // may have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PlatformStartGuard guard;
        QMessageLogger(nullptr, 0, nullptr, "qt.qpa.xcb").warning("could not connect to display :97");
        qFatal("This application failed to start because no Qt platform plugin could be initialized.");
      },
      ::testing::ExitedWithCode(1),
      "tessarine: the display could not be opened.*could not connect to display :97; the window needs one");
}

}  // namespace
}  // namespace tessarine
