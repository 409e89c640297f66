#include "audio/output/backends/AllBackends.h"

#include "audio/output/rtaudio/RtAudioOutput.h"

namespace tessarine {

const OutputBackends& AllBackends() {
  static const OutputBackends table = [] {
    OutputBackends t = BuiltinBackends();
    AddRtAudioBackends(&t);
    return t;
  }();
  return table;
}

std::unique_ptr<SoundSystem> OpenSoundSystem(const AudioOptions& options, std::string* error) {
  return SoundSystem::Open(options, &AllBackends(), error);
}

}  // namespace tessarine
