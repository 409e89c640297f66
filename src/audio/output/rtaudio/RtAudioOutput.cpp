// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/rtaudio/RtAudioOutput.h"

#include <RtAudio.h>

#if defined(TESS_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/output/FlushToZero.h"

namespace tessarine {

namespace {

constexpr const char* kStreamName = "Tessarine";
// PulseAudio's own default is near 200 ms; ask for a small one. At 10 ms a
// key sounds within 25 ms (p95) on PulseAudio 16; an underrun there makes
// the server widen its own wake-up margin.
constexpr const char* kPulseLatencyMs = "10";

class RtAudioOutput;

// RtAudio's error callback has no user data. The errors that matter while
// playing (a write that fails because the server went away) are raised on
// the stream's own thread, inside the same loop that calls our callback, so
// the callback leaves its output here for the error callback to find.
thread_local RtAudioOutput* renderingOutput = nullptr;

void OnStreamError(RtAudioError::Type type, const std::string& message);

#if defined(TESS_HAVE_ALSA)
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif
void QuietJack(const char*) {}

// The sound libraries print their own complaints on stderr (ALSA on every
// probe without a card, JACK on every probe without a server); the program
// says what went wrong itself, in words that help.
void SilenceSoundLibraries() {
  static const bool done = [] {
#if defined(TESS_HAVE_ALSA)
    snd_lib_error_set_handler(&QuietAlsa);
#endif
    jack_set_error_function(&QuietJack);
    jack_set_info_function(&QuietJack);
    return true;
  }();
  (void)done;
}

// The reason a back end cannot be opened, in words a user can act on.
std::string NoDevice(RtAudio::Api api) {
  switch (api) {
    case RtAudio::UNIX_JACK:
      return "the JACK server is not running (start it; with PipeWire, start Tessarine under pw-jack)";
    case RtAudio::LINUX_PULSE:
      return "no PulseAudio or PipeWire sound server is running";
    case RtAudio::LINUX_ALSA:
      return "no sound card";
    default:
      return "no audio output device";
  }
}

bool FindDevice(RtAudio::Api api, RtAudio& audio, const std::string& wanted, unsigned* id, std::string* error) {
  const unsigned count = audio.getDeviceCount();
  if (count == 0) {
    *error = NoDevice(api);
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
  RtAudioOutput(RtAudio::Api which, std::unique_ptr<RtAudio> a, unsigned id, unsigned r, unsigned f)
      : api(which), audio(std::move(a)), deviceId(id), rate(r), frames(f) {}
  ~RtAudioOutput() override {
    if (ServerGone()) {
      // The JACK server is gone. RtAudio closes the stream on a thread of its
      // own; stopping it here would wait for good on a process thread that
      // no longer runs, closing it too would close it twice. Give RtAudio
      // its time; if it is still at it, let the object go rather than free
      // it under that thread (a few kilobytes once per lost server).
      for (int i = 0; i < 20 && audio->isStreamOpen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (audio->isStreamOpen()) {
        (void)audio.release();
        return;
      }
    }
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
      latency = static_cast<std::uint32_t>(audio->getStreamLatency());
    } catch (const RtAudioError& e) {
      *error = e.getMessage();
      return false;
    }
    return audio->isStreamOpen();
  }

  std::uint32_t SampleRate() const override { return rate; }
  bool Failed() const override { return failed.load(std::memory_order_acquire); }
  std::uint32_t BlockFrames() const override { return frames; }
  std::string ApiName() const override { return RtAudio::getApiName(audio->getCurrentApi()); }
  std::uint32_t LatencyFrames() const override { return latency; }
  std::uint64_t Xruns() const override { return xruns.load(std::memory_order_relaxed); }
  void MarkFailed() noexcept { failed.store(true, std::memory_order_release); }

  bool Start(AudioSource& s) override {
    source.store(&s, std::memory_order_release);
    try {
      if (!audio->isStreamRunning()) audio->startStream();
      started = true;
    } catch (const RtAudioError& e) {
      std::fprintf(stderr, "Tessarine: the sound output did not start (%s).\n", e.getMessage().c_str());
      source.store(&silence, std::memory_order_release);
      return false;
    }
    return true;
  }

  void Stop() override {
    // Stopping a JACK stream waits for its process thread, which a lost
    // server no longer runs.
    if (!ServerGone()) {
      try {
        if (audio->isStreamOpen() && audio->isStreamRunning()) audio->stopStream();
      } catch (const RtAudioError&) {
      }
    }
    started = false;
    source.store(&silence, std::memory_order_release);
  }

 private:
  static int Callback(void* out, void*, unsigned int n, double, RtAudioStreamStatus status, void* user) {
    auto* self = static_cast<RtAudioOutput*>(user);  // audio thread
    renderingOutput = self;
    self->calls.fetch_add(1, std::memory_order_relaxed);
    if ((status & RTAUDIO_OUTPUT_UNDERFLOW) != 0) self->xruns.fetch_add(1, std::memory_order_relaxed);
    SetFlushToZero();
    auto* stereo = static_cast<float*>(out);
    if (self->failed.load(std::memory_order_acquire)) {
      // The writes fail at once when the server is gone, so the stream's
      // thread would spin through them; aborting parks it instead.
      std::fill(stereo, stereo + 2 * static_cast<std::size_t>(n), 0.0f);
      return 2;
    }
    self->source.load(std::memory_order_acquire)->Render(stereo, n);
    return 0;
  }

  // True when no callback came for a good while (the server is gone).
  bool Stalled() {
    const std::uint64_t before = calls.load(std::memory_order_relaxed);
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (calls.load(std::memory_order_relaxed) != before) return false;
    }
    return true;
  }
  // A started JACK stream whose calls have stopped: its server went away.
  bool ServerGone() { return api == RtAudio::UNIX_JACK && started && audio->isStreamOpen() && Stalled(); }

  // Plays nothing: stands in for the source while the output is stopped.
  class Silence final : public AudioSource {
   public:
    void Render(float* stereo, std::uint32_t n) noexcept override { std::fill(stereo, stereo + 2 * n, 0.0f); }
    void RenderInt16(std::int16_t* stereo, std::uint32_t n) noexcept override {
      std::fill(stereo, stereo + 2 * n, std::int16_t{0});
    }
  };
  const RtAudio::Api api;
  std::unique_ptr<RtAudio> audio;
  unsigned deviceId;
  unsigned rate;
  unsigned frames;
  std::uint32_t latency = 0;
  Silence silence;
  std::atomic<AudioSource*> source{&silence};
  std::atomic<bool> failed{false};
  bool started = false;  // by Start, until Stop
  std::atomic<std::uint64_t> xruns{0};
  std::atomic<std::uint64_t> calls{0};
};

void OnStreamError(RtAudioError::Type type, const std::string& message) {
  // Errors of the program's own calls (opening, stopping) are caught where
  // they are made; an underrun is only an xrun, counted from the status.
  RtAudioOutput* out = renderingOutput;
  if (out == nullptr || type == RtAudioError::DEBUG_WARNING) return;
  if (message.find("underrun") != std::string::npos) return;
  out->MarkFailed();
}

std::unique_ptr<SoundOutput> OpenOutput(RtAudio::Api api, const AudioOptions& options, std::string* error) {
  SilenceSoundLibraries();
  try {
    // Chosen by name or by default, the Pulse path asks for a small latency
    // (a user's own setting stands).
    if (api == RtAudio::LINUX_PULSE) setenv("PULSE_LATENCY_MSEC", kPulseLatencyMs, 0);
    auto audio = std::make_unique<RtAudio>(api);
    audio->showWarnings(false);
    unsigned id = 0;
    if (!FindDevice(api, *audio, options.device, &id, error)) return nullptr;
    const RtAudio::DeviceInfo info = audio->getDeviceInfo(id);
    if (!info.probed || info.outputChannels < 1) {
      *error = "the audio device cannot play";
      return nullptr;
    }
    auto out = std::make_unique<RtAudioOutput>(
        api, std::move(audio), id, ChooseOutputRate(info.sampleRates, info.preferredSampleRate, options.rate),
        options.frames);
    if (out->Open(error)) return out;
    if (api == RtAudio::LINUX_PULSE) *error = "no PulseAudio or PipeWire sound server answered (" + *error + ")";
    return nullptr;
  } catch (const RtAudioError& e) {
    *error = e.getMessage();
  } catch (const std::exception& e) {
    *error = e.what();
  }
  return nullptr;
}

bool ListDevices(RtAudio::Api api, std::vector<OutputDeviceInfo>* devices, std::string* error) {
  SilenceSoundLibraries();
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

std::uint32_t ChooseOutputRate(const std::vector<unsigned>& rates, std::uint32_t preferred, std::uint32_t wanted) {
  auto offered = [&rates](unsigned r) {
    return r != 0 && (rates.empty() || std::find(rates.begin(), rates.end(), r) != rates.end());
  };
  if (offered(wanted)) return wanted;
  if (offered(preferred)) return preferred;
  for (unsigned r : {48000u, 44100u})
    if (offered(r)) return r;
  return rates.empty() ? 48000 : rates.back();
}

void AddRtAudioBackends(OutputBackends* backends) {
  std::vector<RtAudio::Api> apis;
  RtAudio::getCompiledApi(apis);
  for (RtAudio::Api api : apis) {
    OutputBackend backend;
    backend.name = RtAudio::getApiName(api);
    if (api == RtAudio::LINUX_PULSE) backend.aliases = {"pulseaudio", "pipewire"};
    switch (api) {
      case RtAudio::UNIX_JACK:
        backend.displayName = "JACK";
        break;
      case RtAudio::LINUX_PULSE:
        backend.displayName = "PulseAudio/PipeWire";
        break;
      default:
        backend.displayName = RtAudio::getApiDisplayName(api);
    }
    backend.server = true;
    backend.open = [api](const AudioOptions& options, std::string* error) { return OpenOutput(api, options, error); };
    backend.listDevices = [api](std::vector<OutputDeviceInfo>* devices, std::string* error) {
      return ListDevices(api, devices, error);
    };
    backends->Add(std::move(backend));
  }
}

}  // namespace tessarine
