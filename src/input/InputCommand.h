// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>

namespace tessarine {

// Where a key comes from when it does not come from the window's keyboard
// or MIDI: the chord held over another window (X11 grabs or the desktop
// portal), the session bus (and the command line that forwards to it), OSC.
enum class InputSource : std::uint8_t { BackgroundKeys, Remote, Osc };
inline constexpr int kInputSourceCount = 3;

enum class InputCommandKind : std::uint8_t { Press, Release, Tap, KillAll, MasterVolume };

// One action of such a source: a key (0..46) pressed, released or tapped,
// Kill All, or the master volume (0..100). Plain data, so that a receiving
// thread can queue it without allocating.
struct InputCommand {
  InputCommandKind kind = InputCommandKind::Press;
  int key = -1;
  int value = 0;
};

// Where the sources hand their actions: the window, which plays them
// through the same paths as the keyboard and MIDI, so ticks, recording and
// playback treat them alike. GUI thread.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void OnInput(InputSource source, const InputCommand& command) = 0;
  // The source can no longer deliver releases (its keys were let go, its
  // chord changed): whatever it holds is released now.
  virtual void OnInputReleaseAll(InputSource source) = 0;
  // Open a setup file, as a file dropped on the window is opened.
  virtual void OnOpenRequest(const std::string& path) = 0;
};

}  // namespace tessarine
