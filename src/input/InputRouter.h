// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <bitset>

#include "input/InputCommand.h"
#include "keyboard/KeyLayout.h"

namespace tessarine {

// The engine paths the router plays on: the keyboard's press and release,
// the kill button, the master dial. GUI thread.
class InputTarget {
 public:
  virtual ~InputTarget() = default;
  virtual void InputKeyDown(int key) = 0;
  virtual void InputKeyUp(int key) = 0;
  virtual void InputKillAll() = 0;
  virtual void InputMasterVolume(int value) = 0;
};

// Turns the sources' actions into presses and releases as a held key makes
// them: each source's held keys are kept, so a press of a key the source
// already holds (an auto-repeat, a second Press) does nothing, and a source
// releases only keys it pressed, never one the keyboard or another source
// holds. GUI thread.
class InputRouter {
 public:
  explicit InputRouter(InputTarget& actions) : target(actions) {}

  // False when the command was ignored: a key out of range, a press of a
  // held key, a release of a key not held.
  bool Handle(InputSource source, const InputCommand& command);
  // Releases every key the source holds.
  void ReleaseAll(InputSource source);
  bool Held(InputSource source, int key) const;
  bool AnyHeld(InputSource source) const { return held[Index(source)].any(); }

 private:
  static std::size_t Index(InputSource source) { return static_cast<std::size_t>(source); }
  bool Press(InputSource source, int key);
  bool Release(InputSource source, int key);

  InputTarget& target;
  std::array<std::bitset<kKeyCount>, kInputSourceCount> held{};
};

}  // namespace tessarine
