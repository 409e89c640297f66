// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessarine {

// Indicator states a key's button in the key grid shows.
namespace key_indicator {
inline constexpr int kIdle = 0;
inline constexpr int kSounding = 1;
inline constexpr int kLatched = 2;
inline constexpr int kMuted = 3;
}  // namespace key_indicator

// What the sound engine tells the panel about a key. GUI thread only.
class EnginePanel {
 public:
  virtual ~EnginePanel() = default;
  // The key grid button's indicator (one of key_indicator).
  virtual void SetKeyIndicator(int key, int state) = 0;
  // The number the key grid button shows (sampleIndex + 1).
  virtual void SetKeyNumber(int key, int number) = 0;
  // The key's mute flag changed; the controller updates the mute button
  // when key is the selected key.
  virtual void RefreshMuteButton(int key) = 0;
};

}  // namespace tessarine
