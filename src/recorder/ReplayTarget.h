// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

namespace tessarine {

// The voice operations a recorded event is replayed through; the sound
// engine implements them, so replayed actions behave exactly as live ones.
class ReplayTarget {
 public:
  virtual ~ReplayTarget() = default;
  virtual void KeyUp(int key) = 0;
  virtual void KeyDown(int key) = 0;
  virtual void Mute(int key) = 0;
  virtual void Unmute(int key) = 0;
  virtual void PitchBend(int key, std::int32_t value) = 0;
  virtual void HoldPitch(int key, bool hold) = 0;
  virtual void SetKeyPan(int key, int pan) = 0;
  // A recorded level: what a fade step or a volume change set at the time.
  virtual void ReplayKeyLevel(int key, int level) = 0;
  virtual void SetMasterVolume(int value) = 0;
  virtual void KillAllSounds() = 0;
  virtual void StopKey(int key) = 0;
};

}  // namespace tessarine
