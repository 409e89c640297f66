// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <string>

namespace tessarine {

// Asks the X server who owns the CLIPBOARD selection and whether that owner
// answers a request for its list of formats within limit, over a connection
// of its own (so it may run on any thread). Qt's own query waits up to five
// seconds on the GUI thread for an owner that never answers.
enum class X11ClipboardOwner {
  Unknown,   // no X server to ask (another platform, or no connection)
  None,      // nobody owns the clipboard: there is nothing to read
  Answered,  // the owner answered, even if only to refuse
  Silent,    // the owner did not answer in time
};

X11ClipboardOwner ProbeX11ClipboardOwner(const std::string& display, std::chrono::milliseconds limit);

}  // namespace tessarine
