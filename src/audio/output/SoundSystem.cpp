#include "audio/output/SoundSystem.h"

#include "audio/output/ClockedOutput.h"
#include "audio/output/WavFileOutput.h"

namespace tessarine {

namespace {
constexpr std::uint32_t kFileRate = 44100;
}

SoundSystem::SoundSystem(std::unique_ptr<SoundOutput> out, std::chrono::milliseconds stallLimit)
    : output(std::move(out)), device(output->SampleRate()) {
  // Our own clocked outputs cannot go away; the offline one has no clock.
  const bool ours = dynamic_cast<OfflineOutput*>(output.get()) != nullptr ||
                    dynamic_cast<ClockedOutput*>(output.get()) != nullptr;
  if (!ours) watchdog = std::make_unique<OutputWatchdog>(*output, device, stallLimit);
}

bool SoundSystem::Start() {
  if (!watchdog) return output->Start(device);
  if (!output->Start(*watchdog)) return false;
  watchdog->Start();
  return true;
}

SoundSystem::~SoundSystem() { output->Stop(); }

std::unique_ptr<SoundSystem> SoundSystem::Open(const AudioOptions& options, ServerOutputOpener serverOpener,
                                               std::string* error) {
  std::unique_ptr<SoundOutput> out;
  switch (options.kind) {
    case AudioOptions::Kind::RtAudio:
      if (serverOpener == nullptr) {
        *error = "no sound server output in this program";
        return nullptr;
      }
      out = serverOpener(options, error);
      break;
    case AudioOptions::Kind::Null:
      out = std::make_unique<NullOutput>(kFileRate, options.frames);
      break;
    case AudioOptions::Kind::WavFile: {
      auto file = std::make_unique<WavFileOutput>(kFileRate, options.frames);
      if (!file->Open(options.wavPath)) {
        *error = "cannot write " + options.wavPath;
        return nullptr;
      }
      out = std::move(file);
      break;
    }
    case AudioOptions::Kind::Offline:
      out = std::make_unique<OfflineOutput>(options.offlineRate);
      break;
  }
  if (!out) return nullptr;
  auto system = std::make_unique<SoundSystem>(std::move(out));
  if (!system->Start()) {
    *error = "the sound output did not start";
    return nullptr;
  }
  return system;
}

}  // namespace tessarine
