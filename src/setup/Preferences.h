// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/MicrophoneDialog.h"
#include "platform/SettingsStore.h"
#include "platform/SoundOutputChoice.h"

namespace tessarine {

class Setup;

// The preferences kept outside setup files: the default colour scheme, the
// high-resolution timer choice, the sound output and whether starts sound at
// once. GUI thread.
class Preferences {
 public:
  // The two keys really do start with different words; stored values rely on it.
  static constexpr std::string_view kColorsKey = "Tessarine\\data\\8";
  static constexpr std::string_view kColorsValue = "colors";
  static constexpr std::string_view kTimerKey = "Pellucidor\\data\\8";
  static constexpr std::string_view kTimerValue = "highResTimer";
  static constexpr std::string_view kOn = "on";
  static constexpr std::string_view kOff = "off";
  // The chosen sound output sits beside the colours.
  static constexpr std::string_view kAudioApiValue = "audioApi";
  static constexpr std::string_view kAudioDeviceValue = "audioDevice";
  static constexpr std::string_view kAudioFramesValue = "audioFrames";
  // "Start Sounds at Once", also beside the colours: "on" or "off".
  static constexpr std::string_view kStartAtOnceValue = "startAtOnce";
  // So does the virtual microphone.
  static constexpr std::string_view kMicrophoneValue = "microphone";
  static constexpr std::string_view kMicrophoneSourceValue = "microphoneSource";
  static constexpr std::string_view kMicrophonePassVolumeValue = "microphonePassVolume";
  static constexpr std::string_view kMicrophonePassMutedValue = "microphonePassMuted";
  static constexpr std::string_view kMicrophoneVolumeValue = "microphoneVolume";
  static constexpr std::string_view kMicrophoneHearHereValue = "microphoneHearHere";

  explicit Preferences(SettingsStore& settingsStore) : store(settingsStore) {}

  // Stores the scheme's swatch text as the default ("Set As Default").
  void SetAsDefault(const std::string& schemeText);
  // Window creation: hands the stored text (empty when none) to fromText,
  // which keeps the colours on an unacceptable text, then applyColors.
  void LoadDefaultColors(const std::function<void(const std::string&)>& fromText,
                         const std::function<void()>& applyColors);
  // Only the exact text "off" turns the timer off; nothing stored means on.
  // Sets setup.highResTimer and hands it to setUseTsc.
  void LoadHighResTimer(Setup& setup, const std::function<void(bool)>& setUseTsc);
  // "Use High-Res Timer": flips setup.highResTimer, hands it to setUseTsc and
  // stores "on" or "off".
  void ToggleHighResTimer(Setup& setup, const std::function<void(bool)>& setUseTsc);
  // The stored sound output; a block size that is not a number within
  // SoundOutputChoice's bounds reads as none (0).
  SoundOutputChoice LoadSoundOutput();
  void StoreSoundOutput(const SoundOutputChoice& choice);
  // Only the exact text "on" turns it on: nothing stored means off.
  bool LoadStartAtOnce();
  void StoreStartAtOnce(bool on);
  // The virtual microphone's choice. Missing or unreadable values yield
  // their defaults: off, no source, both volumes 100, not muted, heard here
  // too; only the exact texts "on" and "off" change them.
  MicrophoneChoice LoadMicrophone();
  void StoreMicrophone(const MicrophoneChoice& choice);

 private:
  SettingsStore& store;
};

}  // namespace tessarine
