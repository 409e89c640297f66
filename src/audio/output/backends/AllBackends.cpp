// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/backends/AllBackends.h"

#include "audio/output/jack/JackOutput.h"
#include "audio/output/rtaudio/RtAudioOutput.h"
#ifdef TESS_HAVE_PIPEWIRE
#include "audio/output/pipewire/PipeWireOutput.h"
#endif

namespace tessarine {

const OutputBackends& AllBackends() {
  static const OutputBackends table = [] {
    OutputBackends t = BuiltinBackends();
    AddJackBackend(&t);
    AddRtAudioBackends(&t);
#ifdef TESS_HAVE_PIPEWIRE
    AddPipeWireBackend(&t);
#endif
    return t;
  }();
  return table;
}

std::unique_ptr<SoundSystem> OpenSoundSystem(const AudioOptions& options, std::string* error) {
  return SoundSystem::Open(options, &AllBackends(), error);
}

}  // namespace tessarine
