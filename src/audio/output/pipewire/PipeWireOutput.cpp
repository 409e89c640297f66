// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/pipewire/PipeWireOutput.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <thread>

#include "audio/output/FlushToZero.h"
#include "audio/output/pipewire/PipeWireMicrophone.h"
#include "audio/output/pipewire/PipeWireNodes.h"

namespace tessarine {

namespace {

// The graph's usual rate, which a stream is first opened at; a graph found
// running at another rate gets the stream again at that one, so that
// PipeWire resamples nothing.
constexpr std::uint32_t kUsualRate = 48000;
constexpr std::uint32_t kMinRate = 8000;
constexpr std::uint32_t kMaxRate = 384000;
// The quantum asked for when no block size is: 128 frames at 48 kHz. At 64
// the graph missed cycles on a loaded machine, at 256 a key took 4 ms more
// to sound (tools/latency/measure_latency.sh, README).
constexpr std::uint32_t kDefaultQuantumUs = 2667;
constexpr std::uint32_t kChannels = 2;
// 8 bytes: left and right are interleaved, so one frame is two 4-byte floats.
constexpr std::uint32_t kFrameBytes = kChannels * sizeof(float);
// How long a new stream may take to be linked and pulled for the first time.
constexpr int kFirstCycleWaitMs = 1000;

// Lets a failing step store its reason and return false in one statement.
bool Failure(const char* why, std::string* error) {
  *error = why;
  return false;
}

class PipeWireOutput final : public SoundOutput {
 public:
  // `frames`: the quantum asked for, 0 for the default.
  PipeWireOutput(std::uint32_t frames, std::uint32_t sampleRate)
      : askedQuantum(frames), rate(sampleRate != 0 ? sampleRate : kUsualRate), followGraph(sampleRate == 0) {}
  ~PipeWireOutput() override {
    Stop();
    microphones.reset();
    if (loop != nullptr) pw_thread_loop_stop(loop);
    if (stream != nullptr) pw_stream_destroy(stream);
    if (core != nullptr) pw_core_disconnect(core);
    if (context != nullptr) pw_context_destroy(context);
    if (loop != nullptr) pw_thread_loop_destroy(loop);
  }

  bool Open(const AudioOptions& options, std::string* error) {
    InitPipeWire();
    loop = pw_thread_loop_new("tessarine-pipewire", nullptr);
    if (loop == nullptr) return Failure("PipeWire's loop cannot be made", error);
    context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (context == nullptr) return Failure("PipeWire cannot be set up", error);
    if (pw_thread_loop_start(loop) < 0) return Failure("PipeWire's loop does not start", error);
    pw_thread_loop_lock(loop);
    bool ok = ConnectCore(error) && ConnectStream(options, error);
    pw_thread_loop_unlock(loop);
    if (!ok || !FirstCycle(error)) return false;
    const std::uint32_t graphRate = GraphRate();
    if (followGraph && graphRate != rate && graphRate >= kMinRate && graphRate <= kMaxRate) {
      // The graph runs at another rate than the one guessed: the stream
      // again, at the graph's.
      pw_thread_loop_lock(loop);
      // Unhooked first: the old stream's last word (unconnected) is no failure.
      spa_hook_remove(&streamListener);
      streamListener = spa_hook{};
      pw_stream_destroy(stream);
      stream = nullptr;
      lastFrames.store(0, std::memory_order_relaxed);
      rate = graphRate;
      ok = ConnectStream(options, error);
      pw_thread_loop_unlock(loop);
      if (!ok || !FirstCycle(error)) return false;
    }
    // Made once the stream is final, so that they ask for its quantum (the
    // rate they take from the mix when made).
    microphones = std::make_unique<PipeWireMicrophones>(loop, core, quantum);
    return true;
  }

  std::uint32_t SampleRate() const override { return rate; }
  bool Failed() const override { return failed.load(std::memory_order_acquire); }
  std::string ApiName() const override { return "pipewire"; }
  // On this output's own connection.
  MicrophoneHost* Microphones() override { return microphones.get(); }
  // Cycles in which the graph had no buffer for us to fill.
  std::uint64_t Xruns() const override { return missed.load(std::memory_order_relaxed); }
  std::uint32_t BlockFrames() const override { return lastFrames.load(std::memory_order_relaxed); }
  // The graph's delay to the device plus the block being filled.
  std::uint32_t LatencyFrames() const override {
    pw_time time{};
    if (stream == nullptr || pw_stream_get_time_n(stream, &time, sizeof(time)) < 0 || time.rate.denom == 0) return 0;
    // The delay is counted in the graph's ticks; ours are frames at our rate.
    const double frames = double(time.delay) * time.rate.num * rate / time.rate.denom;
    return frames < 0 ? 0 : static_cast<std::uint32_t>(frames) + BlockFrames();
  }

  // The stream runs from Open on; starting only hands it the source.
  bool Start(AudioSource& s) override {
    // Release, so that the audio thread sees the source fully set up when it loads the pointer.
    source.store(&s, std::memory_order_release);
    return !Failed();
  }

  void Stop() override {
    // Once this returns, no Render call on the old source is running or can begin, so the caller
    // may destroy it. Stop clears source and then reads rendering, while OnProcess sets rendering
    // and then reads source; with sequentially consistent order at least one of them sees the
    // other's store. Weaker orders could let both miss it.
    source.store(nullptr, std::memory_order_seq_cst);
    while (rendering.load(std::memory_order_seq_cst)) std::this_thread::yield();
  }

 private:
  // A stream nobody links (no session manager, no sink) is taken but never
  // pulled: say so, so that the next server is tried instead of silence.
  bool FirstCycle(std::string* error) {
    for (int waited = 0; waited < kFirstCycleWaitMs; waited += 10) {
      if (lastFrames.load(std::memory_order_relaxed) != 0) return true;
      if (Failed()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Failure("PipeWire took the stream but does not play it (is a session manager such as WirePlumber running?)",
                   error);
  }

  // The rate of the clock that drives the graph the stream is in; 0 when
  // not known.
  std::uint32_t GraphRate() const {
    pw_time time{};
    if (pw_stream_get_time_n(stream, &time, sizeof(time)) < 0 || time.rate.num != 1) return 0;
    return time.rate.denom;
  }

  bool ConnectCore(std::string* error) {
    core = pw_context_connect(context, nullptr, 0);
    if (core == nullptr) return Failure("no PipeWire server is running", error);
    static const pw_core_events coreEvents = [] {
      pw_core_events e{};
      e.version = PW_VERSION_CORE_EVENTS;
      e.error = &OnCoreError;
      return e;
    }();
    pw_core_add_listener(core, &coreListener, &coreEvents, this);
    return true;
  }

  bool ConnectStream(const AudioOptions& options, std::string* error) {
    // The quantum asked for, in the stream's frames.
    quantum = askedQuantum != 0
                  ? askedQuantum
                  : static_cast<std::uint32_t>((std::uint64_t{kDefaultQuantumUs} * rate + 500000) / 1000000);
    const std::string latency = std::to_string(quantum) + "/" + std::to_string(rate);
    pw_properties* props =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
                          PW_KEY_APP_NAME, "Tessarine", PW_KEY_NODE_NAME, "Tessarine", PW_KEY_NODE_LATENCY,
                          latency.c_str(), nullptr);
    if (!options.device.empty()) pw_properties_set(props, PW_KEY_TARGET_OBJECT, options.device.c_str());
    static const pw_stream_events streamEvents = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = &OnStateChanged;
      e.process = &OnProcess;
      return e;
    }();
    stream = pw_stream_new(core, "Tessarine", props);
    if (stream == nullptr) return Failure("PipeWire refused the stream", error);
    pw_stream_add_listener(stream, &streamListener, &streamEvents, this);

    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = rate;
    info.channels = kChannels;
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags =
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0)
      return Failure("PipeWire refused to connect the stream", error);
    // Wait until the graph has taken the stream (or turned it down).
    for (int i = 0; i < 50; ++i) {
      const pw_stream_state state = pw_stream_get_state(stream, nullptr);
      if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING || state == PW_STREAM_STATE_ERROR)
        return true;  // taken (an error may yet be mended); the first-cycle wait decides
      if (Failed()) break;
      timespec wait{};
      pw_thread_loop_get_time(loop, &wait, 40'000'000);  // on the clock the loop waits by
      pw_thread_loop_timed_wait_full(loop, &wait);
    }
    return Failure("PipeWire did not take the stream", error);
  }

  // The server went away or refused us.  // PipeWire's loop thread
  static void OnCoreError(void* data, std::uint32_t id, int, int res, const char*) {
    auto* self = static_cast<PipeWireOutput*>(data);
    // An error on another object does not end the output unless the connection itself is broken
    // (EPIPE).
    if (id == PW_ID_CORE || res == -EPIPE) self->failed.store(true, std::memory_order_release);
    // Wakes Connect to look again; false means that the loop does not wait for it to do so.
    pw_thread_loop_signal(self->loop, false);
  }

  // An error state alone is not the end: the session manager reports "no
  // node available" when it links us before the sink is there, and links us
  // once it is. A stream that stays unplayed is caught by the first-cycle
  // wait or, later, by the watchdog's stall limit.
  static void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto* self = static_cast<PipeWireOutput*>(data);
    // The second state is the new one; the first, unnamed, is the one it left.
    if (state == PW_STREAM_STATE_UNCONNECTED) self->failed.store(true, std::memory_order_release);
    pw_thread_loop_signal(self->loop, false);
  }

  static void OnProcess(void* data) {  // audio thread
    SetFlushToZero();
    auto* self = static_cast<PipeWireOutput*>(data);
    pw_buffer* b = pw_stream_dequeue_buffer(self->stream);
    if (b == nullptr) {
      self->missed.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    spa_data& d = b->buffer->datas[0];
    if (d.data != nullptr) {
      // The buffer's room is the upper bound, and a request can only lower it: 8192 bytes hold
      // 1024 frames, and a request for 256 leaves 256. A request of 0 means that the graph
      // suggests nothing, so the buffer is filled.
      std::uint32_t frames = d.maxsize / kFrameBytes;
      if (b->requested != 0) frames = std::min<std::uint32_t>(frames, static_cast<std::uint32_t>(b->requested));
      auto* out = static_cast<float*>(d.data);
      // Must come before source is read; Stop relies on this order.
      self->rendering.store(true, std::memory_order_seq_cst);
      AudioSource* s = self->source.load(std::memory_order_seq_cst);
      if (s != nullptr)
        s->Render(out, frames);
      else
        std::fill(out, out + frames * kChannels, 0.0f);
      // Only after Render has returned, since this lets a waiting Stop go on and the source be
      // destroyed.
      self->rendering.store(false, std::memory_order_release);
      self->lastFrames.store(frames, std::memory_order_relaxed);
      // Tells the graph which part of the buffer is valid; 256 frames make a size of 2048 bytes.
      d.chunk->offset = 0;
      d.chunk->stride = kFrameBytes;
      d.chunk->size = frames * kFrameBytes;
    }
    // A dequeued buffer is handed back even if it had no memory to fill, or the stream would run
    // out of buffers.
    pw_stream_queue_buffer(self->stream, b);
  }

  const std::uint32_t askedQuantum;
  std::uint32_t quantum = 0;  // asked for, in frames at `rate`
  std::uint32_t rate;         // the stream's, and so the mix's
  const bool followGraph;     // no rate was asked for: the graph's is taken
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook coreListener{};
  spa_hook streamListener{};
  std::atomic<AudioSource*> source{nullptr};
  std::atomic<bool> rendering{false};
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> missed{0};
  std::atomic<std::uint32_t> lastFrames{0};
  std::unique_ptr<PipeWireMicrophones> microphones;
};

}  // namespace

std::unique_ptr<SoundOutput> OpenPipeWireOutput(const AudioOptions& options, std::string* error) {
  AudioOptions resolved = options;
  if (!options.device.empty()) {
    // By node name, or by (part of) the description the device list shows.
    std::vector<OutputDeviceInfo> sinks;
    if (!ListPipeWireSinks(&sinks, error)) return nullptr;
    auto match = [&](auto&& test) { return std::find_if(sinks.begin(), sinks.end(), test); };
    auto sink = match([&](const OutputDeviceInfo& d) { return d.id == options.device; });
    if (sink == sinks.end())
      sink = match([&](const OutputDeviceInfo& d) { return d.name.find(options.device) != std::string::npos; });
    if (sink == sinks.end()) {
      *error = "no PipeWire sink named " + options.device;
      return nullptr;
    }
    resolved.device = sink->id;
  }
  auto out = std::make_unique<PipeWireOutput>(options.framesAsked ? options.frames : 0, options.rate);
  if (!out->Open(resolved, error)) return nullptr;
  return out;
}

bool ListPipeWireSinks(std::vector<OutputDeviceInfo>* devices, std::string* error) {
  return ForEachPipeWireNode(
      [devices](const spa_dict& props) {
        const char* mediaClass = spa_dict_lookup(&props, PW_KEY_MEDIA_CLASS);
        const char* name = spa_dict_lookup(&props, PW_KEY_NODE_NAME);
        if (mediaClass == nullptr || name == nullptr || std::strcmp(mediaClass, "Audio/Sink") != 0) return;
        const char* description = spa_dict_lookup(&props, PW_KEY_NODE_DESCRIPTION);
        devices->push_back({name, description != nullptr ? description : name, false});
      },
      error);
}

void AddPipeWireBackend(OutputBackends* backends) {
  OutputBackend backend;
  backend.name = "pipewire";
  backend.displayName = "PipeWire";
  // Makes SoundSystem::Open reopen this output after a loss, and lets WaitFor accept it by name.
  backend.server = true;
  backend.open = [](const AudioOptions& options, std::string* error) { return OpenPipeWireOutput(options, error); };
  backend.listDevices = &ListPipeWireSinks;
  backends->Add(std::move(backend));
}

}  // namespace tessarine
