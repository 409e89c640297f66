// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/Preferences.h"

#include <algorithm>
#include <charconv>

#include "setup/Setup.h"

namespace tessarine {

namespace {
// Keeps the user's preferences as text in store, each under a key and a value name, and turns them
// into numbers and flags on loading. Text that does not parse falls back to a default instead of
// reporting an error. A flag compared with kOn is off when its text is anything else, while one
// compared with kOff is on, so the comparison chosen sets the default. Colours and the timer are
// also handed on through callbacks, so loading them takes effect at once.
std::string Str(std::string_view s) { return std::string(s); }

// The whole text must be one number from 0 to 100: "80" gives 80, while "80%", "101" and "-1" all
// give full volume.
int Volume(const std::string& text) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 100) return 100;
  return v;
}
}  // namespace

void Preferences::SetAsDefault(const std::string& schemeText) {
  store.WriteSetting(Str(kColorsKey), Str(kColorsValue), schemeText);
}

void Preferences::LoadDefaultColors(const std::function<void(const std::string&)>& fromText,
                                    const std::function<void()>& applyColors) {
  // applyColors takes no argument, so fromText has to run first and leave the parsed colours where
  // it finds them.
  fromText(store.ReadSetting(Str(kColorsKey), Str(kColorsValue)));
  applyColors();
}

void Preferences::LoadHighResTimer(Setup& setup, const std::function<void(bool)>& setUseTsc) {
  // Any text other than kOff turns the timer on, so it is on by default.
  setup.highResTimer = store.ReadSetting(Str(kTimerKey), Str(kTimerValue)) != kOff;
  setUseTsc(setup.highResTimer);
}

void Preferences::ToggleHighResTimer(Setup& setup, const std::function<void(bool)>& setUseTsc) {
  // The setup and the running timer change before the choice is stored, and both use the same new
  // value.
  setup.highResTimer = !setup.highResTimer;
  setUseTsc(setup.highResTimer);
  store.WriteSetting(Str(kTimerKey), Str(kTimerValue), Str(setup.highResTimer ? kOn : kOff));
}

SoundOutputChoice Preferences::LoadSoundOutput() {
  SoundOutputChoice choice;
  choice.api = store.ReadSetting(Str(kColorsKey), Str(kAudioApiValue));
  choice.device = store.ReadSetting(Str(kColorsKey), Str(kAudioDeviceValue));
  const std::string frames = store.ReadSetting(Str(kColorsKey), Str(kAudioFramesValue));
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(frames.data(), frames.data() + frames.size(), n);
  // The number must use up the whole text and lie within the limits; otherwise frames keeps the
  // initial value SoundOutputChoice gives it.
  if (ec == std::errc() && end == frames.data() + frames.size() && n >= SoundOutputChoice::kMinFrames &&
      n <= SoundOutputChoice::kMaxFrames)
    choice.frames = n;
  return choice;
}

void Preferences::StoreSoundOutput(const SoundOutputChoice& choice) {
  store.WriteSetting(Str(kColorsKey), Str(kAudioApiValue), choice.api);
  store.WriteSetting(Str(kColorsKey), Str(kAudioDeviceValue), choice.device);
  store.WriteSetting(Str(kColorsKey), Str(kAudioFramesValue), choice.frames == 0 ? "" : std::to_string(choice.frames));
}

// Off unless the stored text is exactly kOn.
bool Preferences::LoadStartAtOnce() { return store.ReadSetting(Str(kColorsKey), Str(kStartAtOnceValue)) == kOn; }

void Preferences::StoreStartAtOnce(bool on) {
  store.WriteSetting(Str(kColorsKey), Str(kStartAtOnceValue), Str(on ? kOn : kOff));
}

MicrophoneChoice Preferences::LoadMicrophone() {
  auto read = [this](std::string_view value) { return store.ReadSetting(Str(kColorsKey), Str(value)); };
  MicrophoneChoice choice;
  choice.on = read(kMicrophoneValue) == kOn;
  choice.source = read(kMicrophoneSourceValue);
  choice.passVolume = Volume(read(kMicrophonePassVolumeValue));
  choice.passMuted = read(kMicrophonePassMutedValue) == kOn;
  choice.soundsVolume = Volume(read(kMicrophoneVolumeValue));
  // The one microphone flag that defaults to on: it takes kOff to clear it, where the others need
  // kOn to be set.
  choice.hearHere = read(kMicrophoneHearHereValue) != kOff;
  return choice;
}

void Preferences::StoreMicrophone(const MicrophoneChoice& choice) {
  auto write = [this](std::string_view value, const std::string& text) {
    store.WriteSetting(Str(kColorsKey), Str(value), text);
  };
  auto onOff = [](bool b) { return Str(b ? kOn : kOff); };
  write(kMicrophoneValue, onOff(choice.on));
  write(kMicrophoneSourceValue, choice.source);
  // Clamped because Volume reads an out-of-range number as 100: a passVolume of -5 is stored as 0,
  // but written as it is would come back at full volume.
  write(kMicrophonePassVolumeValue, std::to_string(std::clamp(choice.passVolume, 0, 100)));
  write(kMicrophonePassMutedValue, onOff(choice.passMuted));
  write(kMicrophoneVolumeValue, std::to_string(std::clamp(choice.soundsVolume, 0, 100)));
  write(kMicrophoneHearHereValue, onOff(choice.hearHere));
}

}  // namespace tessarine
