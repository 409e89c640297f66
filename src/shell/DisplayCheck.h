// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// Why the window cannot open for want of a display, from the variables a Qt
// platform plugin would use (null or empty: unset); empty when a display may
// be there. A platform the user named (QT_QPA_PLATFORM) is trusted: offscreen
// and vnc need none.
std::string NoDisplayReason(const char* display, const char* waylandDisplay, const char* qpaPlatform);

// The lines said on stderr when the window cannot open: reason, and the modes
// that run without a display.
std::string NoDisplayMessage(const std::string& reason);

// The same from the process's environment.
std::string NoDisplayReasonNow();

// While one lives, a Qt platform that fails to start (a display named but not
// there) does not abort the process with Qt's advice to reinstall: the
// program says NoDisplayMessage and exits with 1. Qt's other messages of that
// time are held back and passed on when the guard ends. GUI thread, one at a
// time, around the construction of the application object.
class PlatformStartGuard {
 public:
  PlatformStartGuard();
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

}  // namespace tessarine
