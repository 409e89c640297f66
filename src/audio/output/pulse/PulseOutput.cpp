// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/pulse/PulseOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "audio/output/FlushToZero.h"

namespace tessarine {

namespace {

constexpr std::uint32_t kChannels = 2;
constexpr std::uint32_t kFrameBytes = kChannels * sizeof(float);
constexpr std::uint32_t kMinRate = 8000;
constexpr std::uint32_t kMaxRate = 384000;
// How long the server may take over each step of opening a stream.
constexpr std::chrono::milliseconds kAnswerLimit{2000};
// How long a new stream may take to be asked for its first data.
constexpr std::chrono::milliseconds kFirstWriteLimit{1000};
// What the stream asks of the server: data a block at a time (1 ms when no
// block size is asked for), the buffer kept filled to three blocks. Three
// 1 ms blocks played on the null sink without an underrun where two 1.3 ms
// ones had a few at the start, and sounded a key as soon
// (tools/latency/measure_latency.sh, README). A machine too busy for that
// underruns now and then: each underrun adds a block to the buffer, up to
// kMostBlocks. A user's PULSE_LATENCY_MSEC stands over all of it (libpulse
// applies it).
constexpr std::uint32_t kDefaultBlockUs = 1000;
constexpr std::uint32_t kTargetBlocks = 3;
constexpr std::uint32_t kMostBlocks = 8;

const char* kNoServer = "no PulseAudio or PipeWire sound server is running";

// Under the loop's lock: waits, letting the lock go meanwhile, until `done`
// or `limit` has passed.
bool WaitLocked(pa_threaded_mainloop* loop, const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pa_threaded_mainloop_unlock(loop);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pa_threaded_mainloop_lock(loop);
  }
  return true;
}

bool Failure(const std::string& why, std::string* error) {
  *error = why;
  return false;
}

// A connection to the server on a loop thread of its own.
class PulseConnection {
 public:
  PulseConnection() = default;
  ~PulseConnection() { Close(); }
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Locked on success: the caller works under the loop's lock and unlocks.
  bool Connect(std::string* error) {
    loop = pa_threaded_mainloop_new();
    if (loop == nullptr) return Failure("the PulseAudio library cannot make a loop", error);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tessarine");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "tessarine");
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Tessarine", props);
    pa_proplist_free(props);
    if (context == nullptr) return Failure("the PulseAudio library cannot make a context", error);
    pa_context_set_state_callback(context, &OnContextState, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return Failure(kNoServer, error);
    if (pa_threaded_mainloop_start(loop) < 0) return Failure("the PulseAudio library's loop does not start", error);
    pa_threaded_mainloop_lock(loop);
    const bool answered = WaitLocked(
        loop, [this] { return pa_context_get_state(context) == PA_CONTEXT_READY || Lost(); }, kAnswerLimit);
    if (answered && !Lost()) return true;
    pa_threaded_mainloop_unlock(loop);
    return Failure(answered ? kNoServer : "the PulseAudio or PipeWire sound server does not answer", error);
  }

  // Ends the connection, with whatever else was made on it by `before`
  // (under the lock), and the loop.
  void Close(const std::function<void()>& before = {}) {
    if (loop == nullptr) return;
    pa_threaded_mainloop_lock(loop);
    if (before) before();
    if (context != nullptr) {
      pa_context_set_state_callback(context, nullptr, nullptr);
      pa_context_disconnect(context);
      pa_context_unref(context);
      context = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
  }

  // Runs a query under the lock until its callbacks say it is done.
  bool Ask(const std::function<pa_operation*()>& start, const bool& done) {
    pa_operation* op = start();
    if (op == nullptr) return false;
    const bool answered = WaitLocked(
        loop, [&] { return done || Lost(); }, kAnswerLimit);
    pa_operation_unref(op);
    return answered && done;
  }

  bool Lost() const {
    const pa_context_state_t state = pa_context_get_state(context);
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
  }

  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  std::atomic<bool> lost{false};

 private:
  static void OnContextState(pa_context* c, void* data) {
    auto* self = static_cast<PulseConnection*>(data);
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) self->lost.store(true, std::memory_order_release);
  }
};

struct SinkList {
  std::vector<OutputDeviceInfo> sinks;
  std::vector<std::uint32_t> rates;  // beside `sinks`
  std::string defaultSink;
  bool serverDone = false;
  bool sinksDone = false;

  static void OnServer(pa_context*, const pa_server_info* info, void* data) {
    auto* self = static_cast<SinkList*>(data);
    if (info != nullptr && info->default_sink_name != nullptr) self->defaultSink = info->default_sink_name;
    self->serverDone = true;
  }
  static void OnSink(pa_context*, const pa_sink_info* info, int last, void* data) {
    auto* self = static_cast<SinkList*>(data);
    if (last != 0) {
      self->sinksDone = true;
      return;
    }
    if (info == nullptr || info->name == nullptr) return;
    self->sinks.push_back({info->name, info->description != nullptr ? info->description : info->name, false});
    self->rates.push_back(info->sample_spec.rate);
  }

  bool Fetch(PulseConnection& connection) {
    pa_context* c = connection.context;
    if (!connection.Ask([&] { return pa_context_get_server_info(c, &OnServer, this); }, serverDone)) return false;
    if (!connection.Ask([&] { return pa_context_get_sink_info_list(c, &OnSink, this); }, sinksDone)) return false;
    for (OutputDeviceInfo& s : sinks) s.isDefault = s.id == defaultSink;
    return true;
  }
};

class PulseOutput final : public SoundOutput {
 public:
  explicit PulseOutput(std::uint32_t frames) : askedBlock(frames) {}
  ~PulseOutput() override {
    Stop();
    connection.Close([this] {
      if (stream == nullptr) return;
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_set_write_callback(stream, nullptr, nullptr);
      pa_stream_set_underflow_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
      stream = nullptr;
    });
  }

  bool Open(const AudioOptions& options, std::string* error) {
    if (!connection.Connect(error)) return false;
    const bool ok = OpenLocked(options, error);
    pa_threaded_mainloop_unlock(connection.loop);
    if (!ok) return false;
    // A stream the server takes but never asks data of plays nothing: say
    // so, so that the next output is tried instead of silence.
    const auto end = std::chrono::steady_clock::now() + kFirstWriteLimit;
    while (writes.load(std::memory_order_acquire) == 0) {
      if (Failed() || std::chrono::steady_clock::now() > end)
        return Failure("the PulseAudio or PipeWire server took the stream but does not play it", error);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  std::uint32_t SampleRate() const override { return rate; }
  bool Failed() const override {
    return failed.load(std::memory_order_acquire) || connection.lost.load(std::memory_order_acquire);
  }
  std::string ApiName() const override { return "pulse"; }
  std::uint64_t Xruns() const override { return underflows.load(std::memory_order_relaxed); }
  std::uint32_t BlockFrames() const override { return blockFrames; }
  // What the server says lies between the data written last and the
  // speakers: the stream's buffer and the sink's own latency.
  std::uint32_t LatencyFrames() const override {
    return static_cast<std::uint32_t>(latencyUs.load(std::memory_order_relaxed) * rate / 1000000);
  }

  // The stream runs from Open on; starting only hands it the source.
  bool Start(AudioSource& s) override {
    source.store(&s, std::memory_order_release);
    return !Failed();
  }

  void Stop() override {
    source.store(nullptr, std::memory_order_seq_cst);
    while (rendering.load(std::memory_order_seq_cst)) std::this_thread::yield();
  }

 private:
  bool OpenLocked(const AudioOptions& options, std::string* error) {
    SinkList list;
    if (!list.Fetch(connection)) return Failure("the PulseAudio or PipeWire sound server does not answer", error);
    // The sink named (by name, else by part of its description), else the
    // one libpulse sends a stream given no device to.
    std::string wanted = options.device;
    const bool named = !wanted.empty();
    if (!named) {
      const char* env = std::getenv("PULSE_SINK");
      wanted = env != nullptr && *env != '\0' ? env : list.defaultSink;
    }
    auto at = std::find_if(list.sinks.begin(), list.sinks.end(), [&](const auto& s) { return s.id == wanted; });
    if (at == list.sinks.end() && named)
      at = std::find_if(list.sinks.begin(), list.sinks.end(),
                        [&](const auto& s) { return s.name.find(wanted) != std::string::npos; });
    if (at == list.sinks.end()) {
      if (named) return Failure("no PulseAudio sink named " + options.device, error);
      if (list.sinks.empty()) return Failure("the PulseAudio or PipeWire server has no sink to play to", error);
      at = list.sinks.begin();
    }
    const std::string sink = at->id;
    const std::uint32_t sinkRate = list.rates[static_cast<std::size_t>(at - list.sinks.begin())];
    rate = std::clamp(options.rate != 0 ? options.rate : sinkRate, kMinRate, kMaxRate);

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, kChannels};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Tessarine");
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "music");
    stream = pa_stream_new_with_proplist(connection.context, "Tessarine", &spec, &map, props);
    pa_proplist_free(props);
    if (stream == nullptr) return Failure("the PulseAudio server refused the stream", error);
    pa_stream_set_state_callback(stream, &OnStreamState, this);
    pa_stream_set_write_callback(stream, &OnWrite, this);
    pa_stream_set_underflow_callback(stream, &OnUnderflow, this);

    // The server asks for a block at a time and keeps the buffer at the
    // target: what is written now sounds after about that much.
    const std::uint32_t block =
        askedBlock != 0
            ? askedBlock
            : std::max<std::uint32_t>(
                  16, static_cast<std::uint32_t>((std::uint64_t{kDefaultBlockUs} * rate + 500000) / 1000000));
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = kTargetBlocks * block * kFrameBytes;
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = block * kFrameBytes;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const char* latency = std::getenv("PULSE_LATENCY_MSEC");
    growOnUnderrun = latency == nullptr || *latency == '\0';
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(stream, sink.c_str(), &attr, flags, nullptr, nullptr) < 0)
      return Failure(std::string("the PulseAudio server refused the stream (") +
                         pa_strerror(pa_context_errno(connection.context)) + ")",
                     error);
    const bool answered = WaitLocked(
        connection.loop, [this] { return pa_stream_get_state(stream) != PA_STREAM_CREATING; }, kAnswerLimit);
    if (!answered) return Failure("the PulseAudio or PipeWire sound server does not answer", error);
    if (pa_stream_get_state(stream) != PA_STREAM_READY)
      return Failure(std::string("the PulseAudio server refused the stream (") +
                         pa_strerror(pa_context_errno(connection.context)) + ")",
                     error);
    if (const pa_buffer_attr* got = pa_stream_get_buffer_attr(stream)) blockFrames = got->minreq / kFrameBytes;
    return true;
  }

  static void OnStreamState(pa_stream* s, void* data) {  // the loop's thread
    auto* self = static_cast<PulseOutput*>(data);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) self->failed.store(true, std::memory_order_release);
  }

  // The loop's thread, which holds the loop's lock.
  static void OnUnderflow(pa_stream* s, void* data) {
    auto* self = static_cast<PulseOutput*>(data);
    self->underflows.fetch_add(1, std::memory_order_relaxed);
    if (!self->growOnUnderrun || self->attr.tlength >= kMostBlocks * self->attr.minreq) return;
    self->attr.tlength += self->attr.minreq;
    if (pa_operation* op = pa_stream_set_buffer_attr(s, &self->attr, nullptr, nullptr)) pa_operation_unref(op);
  }

  // The server wants `bytes` more: the mix renders straight into the
  // library's buffers.  // audio thread (the loop's)
  static void OnWrite(pa_stream* s, std::size_t bytes, void* data) {
    SetFlushToZero();
    auto* self = static_cast<PulseOutput*>(data);
    while (bytes >= kFrameBytes) {
      void* buffer = nullptr;
      std::size_t size = bytes;
      if (pa_stream_begin_write(s, &buffer, &size) < 0 || buffer == nullptr) break;
      size = std::min(size, bytes) / kFrameBytes * kFrameBytes;
      if (size == 0) {
        pa_stream_cancel_write(s);
        break;
      }
      const auto frames = static_cast<std::uint32_t>(size / kFrameBytes);
      auto* out = static_cast<float*>(buffer);
      self->rendering.store(true, std::memory_order_seq_cst);
      if (AudioSource* source = self->source.load(std::memory_order_seq_cst))
        source->Render(out, frames);
      else
        std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
      self->rendering.store(false, std::memory_order_release);
      pa_stream_write(s, buffer, size, nullptr, 0, PA_SEEK_RELATIVE);
      bytes -= size;
    }
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(s, &latency, &negative) == 0)
      self->latencyUs.store(negative != 0 ? 0 : latency, std::memory_order_relaxed);
    self->writes.fetch_add(1, std::memory_order_release);
  }

  PulseConnection connection;
  const std::uint32_t askedBlock;  // frames; 0: the default
  std::uint32_t rate = 0;
  std::uint32_t blockFrames = 0;
  pa_buffer_attr attr{};        // what was asked of the server; the loop's thread
  bool growOnUnderrun = false;  // set before the stream runs
  pa_stream* stream = nullptr;
  std::atomic<AudioSource*> source{nullptr};
  std::atomic<bool> rendering{false};
  std::atomic<bool> failed{false};
  std::atomic<std::uint64_t> underflows{0};
  std::atomic<std::uint64_t> writes{0};
  std::atomic<std::uint64_t> latencyUs{0};
};

}  // namespace

std::unique_ptr<SoundOutput> OpenPulseOutput(const AudioOptions& options, std::string* error) {
  auto out = std::make_unique<PulseOutput>(options.framesAsked ? options.frames : 0);
  if (!out->Open(options, error)) return nullptr;
  return out;
}

bool ListPulseSinks(std::vector<OutputDeviceInfo>* devices, std::string* error) {
  PulseConnection connection;
  if (!connection.Connect(error)) return false;
  SinkList list;
  const bool ok = list.Fetch(connection);
  pa_threaded_mainloop_unlock(connection.loop);
  if (!ok) return Failure("the PulseAudio or PipeWire sound server does not answer", error);
  devices->insert(devices->end(), list.sinks.begin(), list.sinks.end());
  return true;
}

void AddPulseBackend(OutputBackends* backends) {
  OutputBackend backend;
  backend.name = "pulse";
  backend.aliases = {"pulseaudio", "pipewire"};
  backend.displayName = "PulseAudio/PipeWire";
  backend.server = true;
  backend.open = [](const AudioOptions& options, std::string* error) { return OpenPulseOutput(options, error); };
  backend.listDevices = &ListPulseSinks;
  backends->Add(std::move(backend));
}

}  // namespace tessarine
