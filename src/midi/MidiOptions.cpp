// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiOptions.h"

namespace tessarine {

namespace {

// Reads the MIDI arguments one at a time into MidiOptions, then settles the API and source from
// them. A field is written only after its value has passed, so an Invalid argument leaves the
// options as they were, and a repeated valid one replaces the earlier.
constexpr std::string_view kApiPrefix = "--midi-api=";
constexpr std::string_view kInputPrefix = "--midi-input=";

}  // namespace

OptionResult ParseMidiOption(std::string_view arg, MidiOptions* options, std::string* error) {
  if (arg == midi_option::kListInputs) {
    options->listInputs = true;
    return OptionResult::Taken;
  }
  if (arg.starts_with(kApiPrefix)) {
    const std::string_view api = arg.substr(kApiPrefix.size());
    if (api != midi_option::kAlsa && api != midi_option::kJack) {
      *error = "--midi-api takes alsa or jack, not '" + std::string(api) + "'";
      return OptionResult::Invalid;
    }
    options->api = std::string(api);
    return OptionResult::Taken;
  }
  if (arg.starts_with(kInputPrefix)) {
    const std::string_view input = arg.substr(kInputPrefix.size());
    // ChosenSources takes an empty choice as every hardware source, so an empty value must not get
    // through as a name.
    if (input.empty()) {
      *error = "--midi-input takes a source's name or number, or none";
      return OptionResult::Invalid;
    }
    options->input = std::string(input);
    return OptionResult::Taken;
  }
  return OptionResult::NotThis;
}

std::string ChooseMidiApi(const MidiOptions& options, std::string_view audioApi) {
  if (!options.api.empty()) return options.api;
  // An empty audioApi, for no sound output, also gives ALSA.
  return audioApi == midi_option::kJack ? midi_option::kJack : midi_option::kAlsa;
}

std::string ChooseMidiSource(const MidiOptions& options, const MidiSettings& stored) {
  return options.input ? *options.input : stored.source;
}

}  // namespace tessarine
