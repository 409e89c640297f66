// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/MicrophoneSettings.h"

#include <algorithm>

namespace tessarine {

namespace {

// Reads the microphone options from the command line, lays them over the stored choice and turns
// volumes into gains. The on/off and source options are optionals: one not given leaves the stored
// value alone, while a given one wins even when it says off or none.
constexpr std::string_view kOnPrefix = "--microphone=";
constexpr std::string_view kSourcePrefix = "--microphone-source=";
constexpr std::string_view kYes = "on";
constexpr std::string_view kNo = "off";

}  // namespace

OptionResult ParseMicrophoneOption(std::string_view arg, MicrophoneOptions* options, std::string* error) {
  if (arg == microphone_option::kListSources) {
    options->listSources = true;
    return OptionResult::Taken;
  }
  // The prefix includes the equals sign, so --microphone-source=NAME does not match here, and a
  // bare --microphone is NotThis.
  if (arg.starts_with(kOnPrefix)) {
    const std::string_view value = arg.substr(kOnPrefix.size());
    if (value != kYes && value != kNo) {
      *error = "--microphone takes on or off, not '" + std::string(value) + "'";
      return OptionResult::Invalid;
    }
    options->on = value == kYes;
    return OptionResult::Taken;
  }
  if (arg.starts_with(kSourcePrefix)) {
    const std::string_view value = arg.substr(kSourcePrefix.size());
    if (value.empty()) {
      *error = "--microphone-source takes a capture source's name (see --list-microphone-sources), or none";
      return OptionResult::Invalid;
    }
    // "none" gives a set but empty string, which clears the stored source in ChooseMicrophone.
    options->source = value == microphone_option::kNone ? std::string() : std::string(value);
    return OptionResult::Taken;
  }
  return OptionResult::NotThis;
}

MicrophoneChoice ChooseMicrophone(const MicrophoneOptions& options, MicrophoneChoice stored) {
  if (options.on) stored.on = *options.on;
  if (options.source) stored.source = *options.source;
  return stored;
}

// Clamped first: 150 gives 1.0 and -5 gives 0.
float MicrophoneGain(int volume) { return static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f; }

}  // namespace tessarine
