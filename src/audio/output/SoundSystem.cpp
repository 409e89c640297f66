// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/SoundSystem.h"

namespace tessarine {

SoundSystem::SoundSystem(std::unique_ptr<SoundOutput> out, std::chrono::milliseconds stallLimit, OutputReopener reopen,
                         std::string outputName)
    : device(out->SampleRate()), microphone(std::make_unique<MicrophoneKeeper>(device)), name(std::move(outputName)) {
  // Our own clocked outputs cannot go away; the offline one has no clock.
  if (out->OwnClock() || out->Offline() != nullptr)
    own = std::move(out);
  else
    watchdog = std::make_unique<OutputWatchdog>(std::move(out), device, stallLimit, std::move(reopen), name);
  if (watchdog) watchdog->SetCompanion(microphone.get());
}

SoundSystem::SoundSystem(std::uint32_t rate, OutputReopener reopen, std::string outputName)
    : device(rate), microphone(std::make_unique<MicrophoneKeeper>(device)), name(std::move(outputName)) {
  watchdog = std::make_unique<OutputWatchdog>(device.OutputRate(), device, output_watch::kStallLimit,
                                              std::move(reopen), name);
  watchdog->SetCompanion(microphone.get());
}

std::unique_ptr<SoundSystem> SoundSystem::WaitFor(const AudioOptions& options, const OutputBackends& backends,
                                                  std::uint32_t rate) {
  if (!options.output.empty()) return nullptr;
  const OutputBackend* named = options.api.empty() ? nullptr : backends.Find(options.api);
  if (!options.api.empty() && (named == nullptr || !named->server)) return nullptr;
  AudioOptions wanted = options;
  wanted.rate = rate;
  // The table outlives the program's sound systems (it is a static one).
  OutputReopener reopen = [&backends, wanted](std::string* why) { return backends.Open(wanted, why); };
  return std::unique_ptr<SoundSystem>(
      new SoundSystem(rate, std::move(reopen), named != nullptr ? named->displayName : "the sound output"));
}

bool SoundSystem::Start() { return own ? own->Start(device) : watchdog->Start(); }

SoundSystem::~SoundSystem() {
  watchdog.reset();
  if (own) own->Stop();
}

void SoundSystem::SetListener(OutputListener listener) {
  if (watchdog) watchdog->SetListener(std::move(listener));
}

SoundStatus SoundSystem::Status() const {
  SoundStatus s;
  s.backend = name;
  s.rate = device.OutputRate();
  if (own) {
    s.playing = true;
    s.api = own->ApiName();
    s.xruns = own->Xruns();
    s.blockFrames = own->BlockFrames();
    s.latencyFrames = own->LatencyFrames();
    return s;
  }
  const OutputWatchdog::Snapshot w = watchdog->Status();
  s.playing = w.playing;
  s.api = w.api;
  s.xruns = w.xruns;
  s.blockFrames = w.blockFrames;
  s.latencyFrames = w.latencyFrames;
  return s;
}

std::unique_ptr<SoundSystem> SoundSystem::Open(const AudioOptions& options, const OutputBackends* backends,
                                               std::string* error) {
  const OutputBackends builtin = backends == nullptr ? BuiltinBackends() : OutputBackends();
  const OutputBackend* chosen = nullptr;
  std::unique_ptr<SoundOutput> out = (backends != nullptr ? *backends : builtin).Open(options, error, &chosen);
  if (!out) return nullptr;
  OutputReopener reopen;
  if (chosen != nullptr && chosen->server) {
    // The same back end and device again: a lost server comes back as it was.
    reopen = [open = chosen->open, options](std::string* why) { return open(options, why); };
  }
  auto system = std::make_unique<SoundSystem>(std::move(out), output_watch::kStallLimit, std::move(reopen),
                                              chosen != nullptr ? chosen->displayName : "the sound output");
  if (!system->Start()) {
    *error = "the sound output did not start";
    return nullptr;
  }
  return system;
}

}  // namespace tessarine
