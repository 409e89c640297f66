// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "midi/MidiMapping.h"
#include "platform/OptionResult.h"

namespace tessarine {

// The command line's MIDI choices.
struct MidiOptions {
  std::string api;                   // "alsa", "jack"; empty = follow the sound
  std::optional<std::string> input;  // --midi-input: overrides the stored source for this run
  bool listInputs = false;           // --list-midi-inputs
};

namespace midi_option {
inline constexpr const char* kAlsa = "alsa";
inline constexpr const char* kJack = "jack";
inline constexpr const char* kListInputs = "--list-midi-inputs";
}  // namespace midi_option

// Takes --midi-api=alsa|jack, --midi-input=NAME|NUMBER|none or
// --list-midi-inputs. Other arguments are NotThis; a bad value is Invalid
// with a message in `error`.
OptionResult ParseMidiOption(std::string_view arg, MidiOptions* options, std::string* error);

// The API to open: the one asked for, else JACK when the sound went to JACK
// (audioApi as the output names it), else ALSA.
std::string ChooseMidiApi(const MidiOptions& options, std::string_view audioApi);

// The source to connect: the command line's when given, else the stored one.
std::string ChooseMidiSource(const MidiOptions& options, const MidiSettings& stored);

}  // namespace tessarine
