#include "audio/output/rtaudio/RtAudioOutput.h"

#include <RtAudio.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace tessarine {

namespace {

constexpr unsigned kPreferredRate = 44100;
constexpr unsigned kFallbackRate = 48000;
constexpr const char* kStreamName = "Tessarine";
// PulseAudio's own default is near 200 ms; ask for a small one.
constexpr const char* kPulseLatencyMs = "20";

// RtAudio's error callback has no user data, so a running stream's failure
// is noted process-wide (there is one stream). The sound system's watchdog
// reads it, tells the user and carries on silent.
std::atomic<bool> streamFailed{false};

void OnStreamError(RtAudioError::Type type, const std::string&) {
  if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
  streamFailed.store(true, std::memory_order_release);
}

unsigned ChooseRate(const RtAudio::DeviceInfo& info) {
  const auto& rates = info.sampleRates;
  if (rates.empty() || std::find(rates.begin(), rates.end(), kPreferredRate) != rates.end()) return kPreferredRate;
  if (info.preferredSampleRate != 0) return info.preferredSampleRate;
  return std::find(rates.begin(), rates.end(), kFallbackRate) != rates.end() ? kFallbackRate : rates.back();
}

bool FindDevice(RtAudio& audio, const std::string& wanted, unsigned* id, std::string* error) {
  const unsigned count = audio.getDeviceCount();
  if (count == 0) {
    *error = "no audio output device";
    return false;
  }
  if (wanted.empty()) {
    *id = audio.getDefaultOutputDevice();
    return true;
  }
  char* end = nullptr;
  const unsigned long number = std::strtoul(wanted.c_str(), &end, 10);
  if (end != wanted.c_str() && *end == '\0' && number < count) {
    *id = static_cast<unsigned>(number);
    return true;
  }
  for (unsigned i = 0; i < count; ++i) {
    const RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
    if (info.outputChannels >= 1 && info.name.find(wanted) != std::string::npos) {
      *id = i;
      return true;
    }
  }
  *error = "no audio device named " + wanted;
  return false;
}

class RtAudioOutput final : public SoundOutput {
 public:
  RtAudioOutput(std::unique_ptr<RtAudio> a, unsigned id, unsigned r, unsigned f)
      : audio(std::move(a)), deviceId(id), rate(r), frames(f) {}
  ~RtAudioOutput() override {
    Stop();
    try {
      if (audio->isStreamOpen()) audio->closeStream();
    } catch (const RtAudioError&) {
    }
  }

  // The stream is opened once, with this output as its user data: Start only
  // hands it the source, so no reopening is needed.
  bool Open(std::string* error) {
    RtAudio::StreamParameters params;
    params.deviceId = deviceId;
    params.nChannels = 2;
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_MINIMIZE_LATENCY;
    options.streamName = kStreamName;
    try {
      audio->openStream(&params, nullptr, RTAUDIO_FLOAT32, rate, &frames, &Callback, this, &options, &OnStreamError);
      rate = audio->getStreamSampleRate();
    } catch (const RtAudioError& e) {
      *error = e.getMessage();
      return false;
    }
    return audio->isStreamOpen();
  }

  std::uint32_t SampleRate() const override { return rate; }
  bool Failed() const override { return streamFailed.load(std::memory_order_acquire); }
  std::uint32_t BlockFrames() const override { return frames; }
  std::string ApiName() const override { return RtAudio::getApiName(audio->getCurrentApi()); }

  bool Start(AudioSource& s) override {
    source.store(&s, std::memory_order_release);
    try {
      if (!audio->isStreamRunning()) audio->startStream();
    } catch (const RtAudioError& e) {
      std::fprintf(stderr, "Tessarine: the sound output did not start (%s).\n", e.getMessage().c_str());
      source.store(&silence, std::memory_order_release);
      return false;
    }
    return true;
  }

  void Stop() override {
    try {
      if (audio->isStreamOpen() && audio->isStreamRunning()) audio->stopStream();
    } catch (const RtAudioError&) {
    }
    source.store(&silence, std::memory_order_release);
  }

 private:
  static int Callback(void* out, void*, unsigned int n, double, RtAudioStreamStatus, void* user) {
    auto* self = static_cast<RtAudioOutput*>(user);  // audio thread
    self->source.load(std::memory_order_acquire)->Render(static_cast<float*>(out), n);
    return 0;
  }

  // Plays nothing: stands in for the source while the output is stopped.
  class Silence final : public AudioSource {
   public:
    void Render(float* stereo, std::uint32_t n) noexcept override { std::fill(stereo, stereo + 2 * n, 0.0f); }
    void RenderInt16(std::int16_t* stereo, std::uint32_t n) noexcept override {
      std::fill(stereo, stereo + 2 * n, std::int16_t{0});
    }
  };
  std::unique_ptr<RtAudio> audio;
  unsigned deviceId;
  unsigned rate;
  unsigned frames;
  Silence silence;
  std::atomic<AudioSource*> source{&silence};
};

std::unique_ptr<SoundOutput> OpenOutput(RtAudio::Api api, const AudioOptions& options, std::string* error) {
  try {
    if (api == RtAudio::LINUX_PULSE) setenv("PULSE_LATENCY_MSEC", kPulseLatencyMs, 0);
    auto audio = std::make_unique<RtAudio>(api);
    audio->showWarnings(false);
    unsigned id = 0;
    if (!FindDevice(*audio, options.device, &id, error)) return nullptr;
    const RtAudio::DeviceInfo info = audio->getDeviceInfo(id);
    if (!info.probed || info.outputChannels < 1) {
      *error = "the audio device cannot play";
      return nullptr;
    }
    auto out = std::make_unique<RtAudioOutput>(std::move(audio), id, ChooseRate(info), options.frames);
    if (!out->Open(error)) return nullptr;
    streamFailed.store(false);
    return out;
  } catch (const RtAudioError& e) {
    *error = e.getMessage();
  } catch (const std::exception& e) {
    *error = e.what();
  }
  return nullptr;
}

bool ListDevices(RtAudio::Api api, std::vector<OutputDeviceInfo>* devices, std::string* error) {
  try {
    RtAudio audio(api);
    audio.showWarnings(false);
    const unsigned count = audio.getDeviceCount();
    const unsigned def = count != 0 ? audio.getDefaultOutputDevice() : 0;
    for (unsigned i = 0; i < count; ++i) {
      const RtAudio::DeviceInfo info = audio.getDeviceInfo(i);
      if (!info.probed || info.outputChannels < 1) continue;
      devices->push_back({std::to_string(i), info.name, i == def});
    }
    return true;
  } catch (const RtAudioError& e) {
    *error = e.getMessage();
  }
  return false;
}

}  // namespace

void AddRtAudioBackends(OutputBackends* backends) {
  std::vector<RtAudio::Api> apis;
  RtAudio::getCompiledApi(apis);
  for (RtAudio::Api api : apis) {
    OutputBackend backend;
    backend.name = RtAudio::getApiName(api);
    if (api == RtAudio::LINUX_PULSE) backend.aliases = {"pulseaudio", "pipewire"};
    backend.displayName = RtAudio::getApiDisplayName(api);
    backend.server = true;
    backend.open = [api](const AudioOptions& options, std::string* error) { return OpenOutput(api, options, error); };
    backend.listDevices = [api](std::vector<OutputDeviceInfo>* devices, std::string* error) {
      return ListDevices(api, devices, error);
    };
    backends->Add(std::move(backend));
  }
}

}  // namespace tessarine
