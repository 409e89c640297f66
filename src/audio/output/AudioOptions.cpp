// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/AudioOptions.h"

#include <charconv>

namespace tessarine {

namespace {

// Turns command-line arguments into AudioOptions, one argument at a time. A valued option has to
// be written as name=value in a single argument; the helper here splits it and hands back a view
// into that argument, not a copy. The loop over argv passes each argument to the single-option
// parser, then drops it, keeps it for the caller or stops at the first bad value. Fields are
// written as options are met, so a later --audio-output replaces an earlier one.
bool Value(std::string_view arg, std::string_view name, std::string_view* value) {
  if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=') return false;
  *value = arg.substr(name.size() + 1);
  return true;
}

}  // namespace

AudioOptionResult ParseAudioOption(std::string_view arg, AudioOptions* options, std::string* error) {
  if (arg == audio_option::kListDevices) {
    options->listDevices = true;
    return AudioOptionResult::Taken;
  }
  std::string_view v;
  if (Value(arg, "--audio-output", &v)) {
    if (v == "rtaudio") {
      // An empty `output` lets BackendName fall through to `api`.
      options->output.clear();
    } else if (v == audio_option::kNull) {
      options->output = audio_option::kNull;
    } else if (v.substr(0, 4) == "wav:" && v.size() > 4) {
      options->output = audio_option::kWav;
      options->wavPath = std::string(v.substr(4));
    } else {
      *error = "--audio-output must be rtaudio, null or wav:PATH";
      return AudioOptionResult::Invalid;
    }
    return AudioOptionResult::Taken;
  }
  if (Value(arg, "--audio-api", &v)) {
    options->api = std::string(v);
    return AudioOptionResult::Taken;
  }
  if (Value(arg, "--audio-device", &v)) {
    options->device = std::string(v);
    return AudioOptionResult::Taken;
  }
  if (Value(arg, "--audio-frames", &v)) {
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // The end check refuses trailing text: "256x" parses as 256 but stops at the x. An empty value
    // or "-1" already fails in from_chars, since `n` is unsigned.
    if (ec != std::errc() || end != v.data() + v.size() || n < audio_option::kMinFrames ||
        n > audio_option::kMaxFrames) {
      *error = "--audio-frames must be a number from 16 to 8192";
      return AudioOptionResult::Invalid;
    }
    options->frames = n;
    options->framesAsked = true;
    return AudioOptionResult::Taken;
  }
  return AudioOptionResult::NotAudio;
}

bool ParseAudioArguments(int argc, char** argv, AudioOptions* options, std::vector<char*>* rest, std::string* error) {
  // With argc 0 there is no argv[0] to keep, and `rest` ends up empty.
  rest->assign(argv, argv + (argc > 0 ? 1 : 0));
  for (int i = 1; i < argc; ++i) {
    switch (ParseAudioOption(argv[i], options, error)) {
      case AudioOptionResult::Taken:
        break;
      case AudioOptionResult::Invalid:
        // Options taken before the bad one stay set, and `rest` holds only the arguments passed so
        // far.
        return false;
      case AudioOptionResult::NotAudio:
        rest->push_back(argv[i]);
        break;
    }
  }
  return true;
}

}  // namespace tessarine
