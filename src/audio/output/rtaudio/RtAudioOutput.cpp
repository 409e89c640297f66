// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/rtaudio/RtAudioOutput.h"

#include <RtAudio.h>

#if defined(TESS_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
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
// How long a closing output waits for its stream to close; a stream whose
// server stalls is left to close on a thread of its own.
constexpr std::chrono::milliseconds kCloseWait{1000};

// What the stream's callback reaches. It outlives the stream: it is freed
// only with the RtAudio object, once its stream has closed, so a callback
// that comes late (its server stalled, then went on) never finds it gone.
struct StreamState {
  // Where the callback renders to; null: silence.
  std::atomic<AudioSource*> source{nullptr};
  std::atomic<bool> rendering{false};  // inside the source's Render
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> xruns{0};
};

// RtAudio's error callback has no user data. The errors that matter while
// playing (a write that fails because the server went away) are raised on
// the stream's own thread, inside the same loop that calls our callback, so
// the callback leaves its state here for the error callback to find.
thread_local StreamState* renderingState = nullptr;

void OnStreamError(RtAudioError::Type type, const std::string& message);

#if defined(TESS_HAVE_ALSA)
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA prints its own complaints on stderr on every probe without a card;
// the program says what went wrong itself, in words that help.
void SilenceSoundLibraries() {
#if defined(TESS_HAVE_ALSA)
  static const bool done = [] {
    snd_lib_error_set_handler(&QuietAlsa);
    return true;
  }();
  (void)done;
#endif
}

// The reason a back end cannot be opened, in words a user can act on.
std::string NoDevice(RtAudio::Api api) {
  switch (api) {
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

// Closes the stream and frees the RtAudio object with the state its
// callback reaches, in that order, on a thread of its own; waits for that
// up to kCloseWait. Closing joins the stream's thread, which a stalled server
// holds in a write until it goes on or goes away: the program does not wait
// for that, and nothing the thread may still touch is freed before.
void CloseAside(std::unique_ptr<RtAudio> audio, std::unique_ptr<StreamState> state) {
  struct Closing {
    std::mutex mutex;
    std::condition_variable done;
    bool closed = false;
  };
  auto closing = std::make_shared<Closing>();
  auto work = [closing, audio = std::shared_ptr<RtAudio>(std::move(audio)),
               state = std::shared_ptr<StreamState>(std::move(state))]() mutable {
    try {
      if (audio->isStreamOpen()) audio->closeStream();
    } catch (const RtAudioError&) {
    }
    audio.reset();
    state.reset();
    std::lock_guard<std::mutex> lock(closing->mutex);
    closing->closed = true;
    closing->done.notify_all();
  };
  try {
    std::thread(work).detach();
  } catch (const std::system_error&) {
    work();
    return;
  }
  std::unique_lock<std::mutex> lock(closing->mutex);
  closing->done.wait_for(lock, kCloseWait, [&] { return closing->closed; });
}

class RtAudioOutput final : public SoundOutput {
 public:
  RtAudioOutput(std::unique_ptr<RtAudio> a, unsigned id, unsigned r, unsigned f)
      : audio(std::move(a)), state(std::make_unique<StreamState>()), deviceId(id), rate(r), frames(f) {}
  ~RtAudioOutput() override {
    Stop();
    CloseAside(std::move(audio), std::move(state));
  }

  // The stream is opened once, with the state as its user data: Start only
  // hands it the source, so no reopening is needed.
  bool Open(std::string* error) {
    RtAudio::StreamParameters params;
    params.deviceId = deviceId;
    params.nChannels = 2;
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_MINIMIZE_LATENCY;
    options.streamName = kStreamName;
    try {
      audio->openStream(&params, nullptr, RTAUDIO_FLOAT32, rate, &frames, &Callback, state.get(), &options,
                        &OnStreamError);
      rate = audio->getStreamSampleRate();
      latency = static_cast<std::uint32_t>(audio->getStreamLatency());
    } catch (const RtAudioError& e) {
      *error = e.getMessage();
      return false;
    }
    return audio->isStreamOpen();
  }

  std::uint32_t SampleRate() const override { return rate; }
  bool Failed() const override { return state->failed.load(std::memory_order_acquire); }
  std::uint32_t BlockFrames() const override { return frames; }
  std::string ApiName() const override { return RtAudio::getApiName(audio->getCurrentApi()); }
  std::uint32_t LatencyFrames() const override { return latency; }
  std::uint64_t Xruns() const override { return state->xruns.load(std::memory_order_relaxed); }

  bool Start(AudioSource& s) override {
    state->source.store(&s, std::memory_order_seq_cst);
    try {
      if (!audio->isStreamRunning()) audio->startStream();
    } catch (const RtAudioError& e) {
      std::fprintf(stderr, "Tessarine: the sound output did not start (%s).\n", e.getMessage().c_str());
      Stop();
      return false;
    }
    return true;
  }

  // The stream runs on, silent, until it is closed: stopping it waits for
  // the server (a drain), which may stall.
  void Stop() override {
    state->source.store(nullptr, std::memory_order_seq_cst);
    while (state->rendering.load(std::memory_order_seq_cst)) std::this_thread::yield();
  }

 private:
  static int Callback(void* out, void*, unsigned int n, double, RtAudioStreamStatus status, void* user) {
    auto* s = static_cast<StreamState*>(user);  // audio thread
    renderingState = s;
    if ((status & RTAUDIO_OUTPUT_UNDERFLOW) != 0) s->xruns.fetch_add(1, std::memory_order_relaxed);
    SetFlushToZero();
    auto* stereo = static_cast<float*>(out);
    if (s->failed.load(std::memory_order_acquire)) {
      // The writes fail at once when the server is gone, so the stream's
      // thread would spin through them; aborting parks it instead.
      std::fill(stereo, stereo + 2 * static_cast<std::size_t>(n), 0.0f);
      return 2;
    }
    s->rendering.store(true, std::memory_order_seq_cst);
    AudioSource* from = s->source.load(std::memory_order_seq_cst);
    if (from != nullptr)
      from->Render(stereo, n);
    else
      std::fill(stereo, stereo + 2 * static_cast<std::size_t>(n), 0.0f);
    s->rendering.store(false, std::memory_order_release);
    return 0;
  }

  std::unique_ptr<RtAudio> audio;
  std::unique_ptr<StreamState> state;
  unsigned deviceId;
  unsigned rate;
  unsigned frames;
  std::uint32_t latency = 0;
};

void OnStreamError(RtAudioError::Type type, const std::string& message) {
  // Errors of the program's own calls (opening, stopping) are caught where
  // they are made; an underrun is only an xrun, counted from the status.
  StreamState* s = renderingState;
  if (s == nullptr || type == RtAudioError::DEBUG_WARNING) return;
  if (message.find("underrun") != std::string::npos) return;
  s->failed.store(true, std::memory_order_release);
}

std::unique_ptr<SoundOutput> OpenOutput(RtAudio::Api api, const AudioOptions& options, std::string* error) {
  SilenceSoundLibraries();
  try {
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
        std::move(audio), id, ChooseOutputRate(info.sampleRates, info.preferredSampleRate, options.rate),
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
    // JACK has an output of its own, on the program's one JACK client; a
    // native Pulse output may have come first too.
    if (api == RtAudio::UNIX_JACK || backends->Find(RtAudio::getApiName(api)) != nullptr) continue;
    OutputBackend backend;
    backend.name = RtAudio::getApiName(api);
    if (api == RtAudio::LINUX_PULSE) {
      backend.aliases = {"pulseaudio", "pipewire"};
      backend.displayName = "PulseAudio/PipeWire";
      // Chosen by name or by default, the Pulse path asks for a small
      // latency (a user's own setting stands). Set here, once, on the thread
      // that builds the table before anything opens: setenv is not safe
      // while another thread reads the environment, as the reopening does.
      setenv("PULSE_LATENCY_MSEC", kPulseLatencyMs, 0);  // NOLINT(concurrency-mt-unsafe): see above
    } else {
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
