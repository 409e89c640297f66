// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/InputRouter.h"

#include <algorithm>

namespace tessarine {

namespace {

// Plays commands on the target while keeping one set of held keys per source. Handle sends key
// commands through Press and Release, which reach the target only when the source's bit changes;
// kill and volume go straight to it.
bool ValidKey(int key) { return key >= 0 && key < kKeyCount; }

}  // namespace

bool InputRouter::Handle(InputSource source, const InputCommand& command) {
  switch (command.kind) {
    case InputCommandKind::Press:
      return Press(source, command.key);
    case InputCommandKind::Release:
      return Release(source, command.key);
    case InputCommandKind::Tap:
      // A tap of a key the source holds still releases it: the caller meant
      // it to end up released.
      if (!ValidKey(command.key)) return false;
      // The result is not needed: if the key was already held this does nothing, and Release still
      // sends the key up.
      Press(source, command.key);
      return Release(source, command.key);
    case InputCommandKind::KillAll:
      // The held bits stay set, so a key held across the kill still gets its InputKeyUp later.
      target.InputKillAll();
      return true;
    case InputCommandKind::MasterVolume:
      target.InputMasterVolume(std::clamp(command.value, 0, 100));
      return true;
  }
  return false;
}

bool InputRouter::Press(InputSource source, int key) {
  if (!ValidKey(key)) return false;
  auto& keys = held[Index(source)];
  if (keys.test(static_cast<std::size_t>(key))) return false;
  keys.set(static_cast<std::size_t>(key));
  target.InputKeyDown(key);
  return true;
}

bool InputRouter::Release(InputSource source, int key) {
  if (!ValidKey(key)) return false;
  auto& keys = held[Index(source)];
  if (!keys.test(static_cast<std::size_t>(key))) return false;
  keys.reset(static_cast<std::size_t>(key));
  target.InputKeyUp(key);
  return true;
}

void InputRouter::ReleaseAll(InputSource source) {
  // Release skips keys whose bit is clear, so the target hears only of held ones.
  for (int key = 0; key < kKeyCount; ++key) Release(source, key);
}

bool InputRouter::Held(InputSource source, int key) const {
  return ValidKey(key) && held[Index(source)].test(static_cast<std::size_t>(key));
}

}  // namespace tessarine
