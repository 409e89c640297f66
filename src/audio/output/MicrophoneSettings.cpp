// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/MicrophoneSettings.h"

#include <algorithm>
#include <charconv>

namespace tessarine {

namespace {

constexpr std::string_view kOnPrefix = "--microphone=";
constexpr std::string_view kSourcePrefix = "--microphone-source=";
constexpr std::string_view kYes = "on";
constexpr std::string_view kNo = "off";

std::string Read(SettingsStore& store, std::string_view value) {
  return store.ReadSetting(std::string(microphone_pref::kKey), std::string(value));
}
void Write(SettingsStore& store, std::string_view value, const std::string& text) {
  store.WriteSetting(std::string(microphone_pref::kKey), std::string(value), text);
}

int ReadVolume(SettingsStore& store, std::string_view value) {
  const std::string text = Read(store, value);
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 100) return 100;
  return v;
}

}  // namespace

MicrophoneChoice LoadMicrophoneChoice(SettingsStore& store) {
  MicrophoneChoice choice;
  choice.on = Read(store, microphone_pref::kOn) == kYes;
  choice.source = Read(store, microphone_pref::kSource);
  choice.passVolume = ReadVolume(store, microphone_pref::kPassVolume);
  choice.passMuted = Read(store, microphone_pref::kPassMuted) == kYes;
  choice.soundsVolume = ReadVolume(store, microphone_pref::kSoundsVolume);
  choice.hearHere = Read(store, microphone_pref::kHearHere) != kNo;
  return choice;
}

void StoreMicrophoneChoice(SettingsStore& store, const MicrophoneChoice& choice) {
  auto onOff = [](bool b) { return std::string(b ? kYes : kNo); };
  Write(store, microphone_pref::kOn, onOff(choice.on));
  Write(store, microphone_pref::kSource, choice.source);
  Write(store, microphone_pref::kPassVolume, std::to_string(std::clamp(choice.passVolume, 0, 100)));
  Write(store, microphone_pref::kPassMuted, onOff(choice.passMuted));
  Write(store, microphone_pref::kSoundsVolume, std::to_string(std::clamp(choice.soundsVolume, 0, 100)));
  Write(store, microphone_pref::kHearHere, onOff(choice.hearHere));
}

MicrophoneOptionResult ParseMicrophoneOption(std::string_view arg, MicrophoneOptions* options, std::string* error) {
  if (arg == microphone_option::kListSources) {
    options->listSources = true;
    return MicrophoneOptionResult::Taken;
  }
  if (arg.starts_with(kOnPrefix)) {
    const std::string_view value = arg.substr(kOnPrefix.size());
    if (value != kYes && value != kNo) {
      *error = "--microphone takes on or off, not '" + std::string(value) + "'";
      return MicrophoneOptionResult::Invalid;
    }
    options->on = value == kYes;
    return MicrophoneOptionResult::Taken;
  }
  if (arg.starts_with(kSourcePrefix)) {
    const std::string_view value = arg.substr(kSourcePrefix.size());
    if (value.empty()) {
      *error = "--microphone-source takes a capture source's name (see --list-microphone-sources), or none";
      return MicrophoneOptionResult::Invalid;
    }
    options->source = value == microphone_option::kNone ? std::string() : std::string(value);
    return MicrophoneOptionResult::Taken;
  }
  return MicrophoneOptionResult::NotMicrophone;
}

MicrophoneChoice ChooseMicrophone(const MicrophoneOptions& options, MicrophoneChoice stored) {
  if (options.on) stored.on = *options.on;
  if (options.source) stored.source = *options.source;
  return stored;
}

float MicrophoneGain(int volume) { return static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f; }

}  // namespace tessarine
