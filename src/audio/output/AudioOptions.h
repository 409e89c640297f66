// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SoundOutputChoice.h"

namespace tessarine {

// The command line's choice of sound output, parsed once.
struct AudioOptions {
  // The back end by name: empty for a sound server or card (`api` says
  // which), else one of the program's own ("null", "wav", "offline").
  std::string output;
  std::string wavPath;  // for "wav"
  std::string api;      // "jack", "pulse", "alsa"...; empty = the best one present
  std::string device;   // number or part of a name; empty = default
  std::uint32_t frames = 256;
  // Whether `frames` was asked for (on the command line or in the stored
  // choice); where not, a sound server's output may take its own best size.
  bool framesAsked = false;
  std::uint32_t rate = 0;  // asked of a sound server or card; 0: the back end's own choice
  std::uint32_t offlineRate = 44100;  // for "offline"
  bool listDevices = false;           // --list-audio-devices

  // The name of the back end these options ask for; empty = choose among
  // the sound servers.
  std::string_view BackendName() const { return output.empty() ? std::string_view(api) : std::string_view(output); }
  bool operator==(const AudioOptions&) const = default;
};

namespace audio_option {
inline constexpr std::uint32_t kDefaultFrames = 256;
inline constexpr std::uint32_t kMinFrames = SoundOutputChoice::kMinFrames;
inline constexpr std::uint32_t kMaxFrames = SoundOutputChoice::kMaxFrames;
inline constexpr const char* kListDevices = "--list-audio-devices";
inline constexpr const char* kNull = "null";
inline constexpr const char* kWav = "wav";
inline constexpr const char* kOffline = "offline";
}  // namespace audio_option

enum class AudioOptionResult { NotAudio, Taken, Invalid };

// Takes one argument of the form --audio-output=rtaudio|null|wav:PATH,
// --audio-api=NAME, --audio-device=NAME|NUMBER, --audio-frames=N or
// --list-audio-devices. Other arguments are NotAudio; a bad value is Invalid
// with a message in `error`.
AudioOptionResult ParseAudioOption(std::string_view arg, AudioOptions* options, std::string* error);

// Takes the audio options wherever they stand in argv[1..argc-1] and leaves
// the other arguments, argv[0] first, in `rest`. False on a bad audio option,
// with the message in `error`.
bool ParseAudioArguments(int argc, char** argv, AudioOptions* options, std::vector<char*>* rest, std::string* error);

}  // namespace tessarine
