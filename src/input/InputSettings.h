// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "input/ModifierChord.h"
#include "platform/OptionResult.h"
#include "platform/SettingsStore.h"

namespace tessarine {

// The preferences of play from other windows and of OSC. Both are off until
// the user turns them on: taking keys from other programs and opening a
// port change what the desktop does.
struct InputSettings {
  bool backgroundKeys = false;
  ModifierChord chord = kDefaultChord;
  bool osc = false;
  std::string oscAddress = "127.0.0.1";
  int oscPort = 7746;
};

namespace input_pref {
inline constexpr std::string_view kKey = "Tessarine\\data\\8";
inline constexpr std::string_view kBackgroundKeys = "backgroundKeys";  // "on" / "off"
inline constexpr std::string_view kChord = "backgroundChord";          // as ChordText writes it
inline constexpr std::string_view kOsc = "osc";                        // "on" / "off"
inline constexpr std::string_view kOscAddress = "oscAddress";
inline constexpr std::string_view kOscPort = "oscPort";
}  // namespace input_pref

// Missing or unreadable values yield their defaults.  // GUI thread
InputSettings LoadInputSettings(SettingsStore& store);
void SaveInputSettings(SettingsStore& store, const InputSettings& settings);

// The command line's choices for one run, over the stored ones.
struct InputOptions {
  std::optional<std::optional<ModifierChord>> backgroundKeys;  // --background-keys=CHORD|off (nullopt inside: off)
  std::optional<int> oscPort;                                 // --osc-port=N: OSC on, on that port
  std::optional<std::string> oscAddress;                      // --osc-address=ADDR: OSC on, on that address
  int instance = 0;                                           // --instance=N; 0: not given
};

// Takes --background-keys=, --osc-port=, --osc-address= and --instance=.
// Other arguments are NotThis; a bad value is Invalid with a message.
OptionResult ParseInputOption(std::string_view arg, InputOptions* options, std::string* error);

// The settings for this run: the stored ones with the command line's on top.
InputSettings SettingsForRun(InputSettings stored, const InputOptions& options);

// A port number 1..65535 in text, else 0.
int ParsePort(std::string_view text);

}  // namespace tessarine
