// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/backends/AllBackends.h"

#include <memory>
#include <utility>

#include "audio/output/jack/JackOutput.h"
#include "audio/output/rtaudio/RtAudioOutput.h"
#ifdef TESS_HAVE_PIPEWIRE
#include "audio/output/pipewire/PipeWireMicrophone.h"
#include "audio/output/pipewire/PipeWireOutput.h"
#endif
#ifdef TESS_HAVE_PULSE
#include "audio/output/pulse/PulseMicrophone.h"
#include "audio/output/pulse/PulseOutput.h"
#endif

namespace tessarine {

namespace {

#ifdef TESS_HAVE_PULSE
// The Pulse output makes no microphone of its own: one made through the
// server's modules is lent to each of its outputs. Opening the output
// is a start, when what a killed copy left on the server is removed.
OutputBackends WithPulseMicrophones(const OutputBackends& table) {
  OutputBackends t;
  for (OutputBackend backend : table.All()) {
    if (backend.Answers("pulse")) {
      backend.open = [open = std::move(backend.open)](const AudioOptions& options, std::string* error) {
        std::unique_ptr<SoundOutput> out = open(options, error);
        if (out) {
          RemoveLeftoverPulseMicrophones();
          out->SetMicrophones(std::make_shared<PulseMicrophones>());
        }
        return out;
      };
    }
    t.Add(std::move(backend));
  }
  return t;
}
#endif

}  // namespace

const OutputBackends& AllBackends() {
  static const OutputBackends table = [] {
    OutputBackends t = BuiltinBackends();
    AddJackBackend(&t);
#ifdef TESS_HAVE_PULSE
    AddPulseBackend(&t);  // RtAudio adds no Pulse output beside it
#endif
    AddRtAudioBackends(&t);
#ifdef TESS_HAVE_PIPEWIRE
    AddPipeWireBackend(&t);
#endif
#ifdef TESS_HAVE_PULSE
    t = WithPulseMicrophones(t);
#endif
    return t;
  }();
  return table;
}

bool ListMicrophoneSources(std::FILE* out, const std::string& api) {
  std::vector<std::string> sources;
  std::string error;
  // A running JACK server is the automatic choice's first, as for the output.
  const bool jack = api == "jack";
  bool reached = (jack || api.empty()) && ListJackMicrophoneSources(&sources, &error);
#ifdef TESS_HAVE_PIPEWIRE
  if (!reached && !jack) reached = ListPipeWireSources(&sources, &error);
#endif
#ifdef TESS_HAVE_PULSE
  if (!reached && !jack) reached = ListPulseSources(&sources, &error);
#endif
  if (!reached) {
    std::fprintf(stderr, "tessarine: no capture sources: %s\n",
                 jack ? "the JACK server is not running" : "no JACK server, PipeWire or Pulse server answers");
    return false;
  }
  for (const std::string& s : sources) std::fprintf(out, "%s\n", s.c_str());
  return true;
}

std::unique_ptr<SoundSystem> OpenSoundSystem(const AudioOptions& options, std::string* error) {
  return SoundSystem::Open(options, &AllBackends(), error);
}

}  // namespace tessarine
