// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace tessarine {

// What "Background Keys..." edits: whether the keys play while another
// window has the focus and the modifier chord to hold for it; whether OSC
// messages are taken, on which address and port.
struct BackgroundKeysChoice {
  bool enabled = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool super = false;
  bool osc = false;
  std::string oscAddress;
  int oscPort = 0;
};

// What the dialog tells besides the choice, asked again while it is open
// (a desktop portal answers some time after the keys were bound).
struct BackgroundKeysReport {
  std::string method;       // how the keys are taken, or empty
  std::string unavailable;  // why they cannot be taken here; empty when they can
  std::vector<std::string> problems;  // what could not be bound, and why
  std::string killKey;      // the key that with the chord is Kill All Sounds
  std::string remote;       // the remote control's name on the session bus, or why there is none
  std::string osc;          // where OSC listens, or why not, and what it ignored
};

// The "Background Keys..." dialog. OK is refused while the keys are on and
// the chord holds no modifier. GUI thread.
class BackgroundKeysDialog {
 public:
  virtual ~BackgroundKeysDialog() = default;
  // True on OK, with choice updated.
  virtual bool Edit(BackgroundKeysChoice& choice, const std::function<BackgroundKeysReport()>& report) = 0;
};

}  // namespace tessarine
