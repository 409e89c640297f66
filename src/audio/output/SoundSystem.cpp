#include "audio/output/SoundSystem.h"

namespace tessarine {

SoundSystem::SoundSystem(std::unique_ptr<SoundOutput> out, std::chrono::milliseconds stallLimit)
    : output(std::move(out)), device(output->SampleRate()) {
  // Our own clocked outputs cannot go away; the offline one has no clock.
  if (!output->OwnClock() && output->Offline() == nullptr) watchdog = std::make_unique<OutputWatchdog>(*output, device, stallLimit);
}

bool SoundSystem::Start() {
  if (!watchdog) return output->Start(device);
  if (!output->Start(*watchdog)) return false;
  watchdog->Start();
  return true;
}

SoundSystem::~SoundSystem() { output->Stop(); }

std::unique_ptr<SoundSystem> SoundSystem::Open(const AudioOptions& options, const OutputBackends* backends,
                                               std::string* error) {
  const OutputBackends builtin = backends == nullptr ? BuiltinBackends() : OutputBackends();
  std::unique_ptr<SoundOutput> out = (backends != nullptr ? *backends : builtin).Open(options, error);
  if (!out) return nullptr;
  auto system = std::make_unique<SoundSystem>(std::move(out));
  if (!system->Start()) {
    *error = "the sound output did not start";
    return nullptr;
  }
  return system;
}

}  // namespace tessarine
