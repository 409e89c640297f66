#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessarine {

// The command-line choice of sound output.
struct AudioOptions {
  enum class Kind { RtAudio, Null, WavFile, Offline };
  Kind kind = Kind::RtAudio;
  std::string wavPath;      // for WavFile
  std::string api;          // "jack", "pulse", "alsa"; empty = default
  std::string device;       // number or part of a name; empty = default
  std::uint32_t frames = 256;
  std::uint32_t offlineRate = 44100;  // for Offline
};

namespace audio_option {
inline constexpr std::uint32_t kDefaultFrames = 256;
inline constexpr std::uint32_t kMinFrames = 16;
inline constexpr std::uint32_t kMaxFrames = 8192;
inline constexpr const char* kListDevices = "--list-audio-devices";
}  // namespace audio_option

enum class AudioOptionResult { NotAudio, Taken, Invalid };

// Takes one argument of the form --audio-output=rtaudio|null|wav:PATH,
// --audio-api=NAME, --audio-device=NAME|NUMBER or --audio-frames=N. Other
// arguments are NotAudio; a bad value is Invalid with a message in `error`.
AudioOptionResult ParseAudioOption(std::string_view arg, AudioOptions* options, std::string* error);

}  // namespace tessarine
