// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/InputSettings.h"

#include <charconv>

namespace tessarine {

namespace {

// Moves the input preferences between the settings store, the command line and the program.
// LoadInputSettings starts from the defaults and replaces only what reads well; ParseInputOption
// collects the options of one run, one argument at a time. SettingsForRun then lays those over a
// copy of the stored settings, without writing to the store.
constexpr std::string_view kBackgroundPrefix = "--background-keys=";
constexpr std::string_view kOscPortPrefix = "--osc-port=";
constexpr std::string_view kOscAddressPrefix = "--osc-address=";
constexpr std::string_view kInstancePrefix = "--instance=";
// More copies than anyone runs; bounds the names a forwarding call may try.
constexpr int kMaxInstance = 99;

std::string Read(SettingsStore& store, std::string_view name) {
  return store.ReadSetting(std::string(input_pref::kKey), std::string(name));
}

void Write(SettingsStore& store, std::string_view name, const std::string& text) {
  store.WriteSetting(std::string(input_pref::kKey), std::string(name), text);
}

// Returns 0 for any failure, so lo must be above 0 for the result to be unambiguous. The whole
// text must be digits in range: with 1 to 65535, "7746" gives 7746, while "80x", "", "70000" and "
// 80" give 0.
int ParseNumber(std::string_view text, int lo, int hi) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi) return 0;
  return value;
}

}  // namespace

int ParsePort(std::string_view text) { return ParseNumber(text, 1, 65535); }

InputSettings LoadInputSettings(SettingsStore& store) {
  InputSettings settings;
  // Anything but the exact text "on" counts as off, a missing value included.
  settings.backgroundKeys = Read(store, input_pref::kBackgroundKeys) == "on";
  ModifierChord chord;
  std::string ignored;
  // The reason for a refusal is dropped here, and the default chord stays in place.
  if (ParseChord(Read(store, input_pref::kChord), &chord, &ignored)) settings.chord = chord;
  settings.osc = Read(store, input_pref::kOsc) == "on";
  const std::string address = Read(store, input_pref::kOscAddress);
  // An empty address that was saved therefore reads back as the default one.
  if (!address.empty()) settings.oscAddress = address;
  if (const int port = ParsePort(Read(store, input_pref::kOscPort))) settings.oscPort = port;
  return settings;
}

void SaveInputSettings(SettingsStore& store, const InputSettings& settings) {
  Write(store, input_pref::kBackgroundKeys, settings.backgroundKeys ? "on" : "off");
  Write(store, input_pref::kChord, ChordText(settings.chord));
  Write(store, input_pref::kOsc, settings.osc ? "on" : "off");
  Write(store, input_pref::kOscAddress, settings.oscAddress);
  Write(store, input_pref::kOscPort, std::to_string(settings.oscPort));
}

OptionResult ParseInputOption(std::string_view arg, InputOptions* options, std::string* error) {
  if (arg.starts_with(kBackgroundPrefix)) {
    const std::string_view value = arg.substr(kBackgroundPrefix.size());
    if (value == "off") {
      // Sets the outer optional and leaves the inner one empty, which means "off". Assigning
      // std::nullopt would clear the outer one, and the option would look as if it was not given.
      options->backgroundKeys = std::optional<ModifierChord>();
      return OptionResult::Taken;
    }
    ModifierChord chord;
    std::string why;
    if (!ParseChord(value, &chord, &why)) {
      *error = "--background-keys takes a chord such as ctrl+alt+super, or off: " + why;
      return OptionResult::Invalid;
    }
    options->backgroundKeys = chord;
    return OptionResult::Taken;
  }
  if (arg.starts_with(kOscPortPrefix)) {
    const int port = ParsePort(arg.substr(kOscPortPrefix.size()));
    if (port == 0) {
      *error = "--osc-port takes a port number from 1 to 65535";
      return OptionResult::Invalid;
    }
    options->oscPort = port;
    return OptionResult::Taken;
  }
  if (arg.starts_with(kOscAddressPrefix)) {
    const std::string_view address = arg.substr(kOscAddressPrefix.size());
    if (address.empty()) {
      *error = "--osc-address takes an address to listen on, such as 127.0.0.1";
      return OptionResult::Invalid;
    }
    // Only emptiness is checked here; whether the text is a usable address is not decided at this
    // point.
    options->oscAddress = std::string(address);
    return OptionResult::Taken;
  }
  if (arg.starts_with(kInstancePrefix)) {
    const int instance = ParseNumber(arg.substr(kInstancePrefix.size()), 1, kMaxInstance);
    if (instance == 0) {
      *error = "--instance takes a copy's number from 1 to " + std::to_string(kMaxInstance);
      return OptionResult::Invalid;
    }
    options->instance = instance;
    return OptionResult::Taken;
  }
  // Tells the caller to try the argument elsewhere; options and error are untouched.
  return OptionResult::NotThis;
}

InputSettings SettingsForRun(InputSettings stored, const InputOptions& options) {
  if (options.backgroundKeys) {
    stored.backgroundKeys = options.backgroundKeys->has_value();
    // With "off" the inner optional is empty, so the stored chord is kept and just the switch
    // changes.
    if (*options.backgroundKeys) stored.chord = **options.backgroundKeys;
  }
  if (options.oscPort) {
    // Naming a port turns OSC on for the run even if it is stored as off; the address below does
    // the same, and either one alone leaves the other at its stored value.
    stored.osc = true;
    stored.oscPort = *options.oscPort;
  }
  if (options.oscAddress) {
    stored.osc = true;
    stored.oscAddress = *options.oscAddress;
  }
  return stored;
}

}  // namespace tessarine
