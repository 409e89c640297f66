// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/MicrophoneDialog.h"
#include "platform/OptionResult.h"

namespace tessarine {

// The command line's microphone choices, for one run.
struct MicrophoneOptions {
  std::optional<bool> on;             // --microphone=on|off
  std::optional<std::string> source;  // --microphone-source=NAME|none ("none" is kept as empty)
  bool listSources = false;           // --list-microphone-sources
};

namespace microphone_option {
inline constexpr const char* kListSources = "--list-microphone-sources";
inline constexpr const char* kNone = "none";
}  // namespace microphone_option

// Takes --microphone=on|off, --microphone-source=NAME|none or
// --list-microphone-sources. Other arguments are NotThis; a bad value
// is Invalid with a message in `error`.
OptionResult ParseMicrophoneOption(std::string_view arg, MicrophoneOptions* options, std::string* error);

// The stored choice with the command line's overrides.
MicrophoneChoice ChooseMicrophone(const MicrophoneOptions& options, MicrophoneChoice stored);

// A volume of 0..100 as the amplitude factor it stands for (linear: 50 is half).
float MicrophoneGain(int volume);

}  // namespace tessarine
