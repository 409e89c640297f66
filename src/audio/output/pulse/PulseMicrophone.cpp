// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/pulse/PulseMicrophone.h"

#include <pulse/pulseaudio.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "audio/output/FlushToZero.h"
#include "audio/output/MicrophoneFeed.h"

namespace tessarine {

namespace {

using Clock = std::chrono::steady_clock;
// A server that does not answer within this long is taken as not there.
constexpr std::chrono::milliseconds kAnswerLimit{2000};
// What the microphone's stream keeps queued at the null sink: a call hears
// the keys this much later. 5 ms played without a slip with half the cores
// busy; 10 ms slipped as well once all of them were.
constexpr std::uint32_t kQueuedMs = 5;
// The pass-through's own delay, as module-loopback is asked for it.
constexpr int kLoopbackMs = 5;
constexpr std::uint32_t kChannels = 2;
// Two floats, 8 bytes: the smallest piece that OnWrite hands over.
constexpr std::uint32_t kFrameBytes = kChannels * sizeof(float);

// For process 4321 this gives the property followed by ="4321". OwnerOf looks for that same form,
// quote included, so the two must change together.
std::string OwnerMark() {
  return std::string(pulse_microphone::kOwnerProperty) + "=\"" + std::to_string(getpid()) + "\"";
}

// A connection of its own on a threaded main loop; every wait is bounded.
class PulseConnection {
 public:
  PulseConnection() = default;
  // The thread is stopped first, so no callback runs while the context is taken down. Stopping
  // waits for that thread, so the lock must not be held here.
  ~PulseConnection() {
    if (loop != nullptr) pa_threaded_mainloop_stop(loop);
    if (context != nullptr) {
      pa_context_disconnect(context);
      pa_context_unref(context);
    }
    if (loop != nullptr) pa_threaded_mainloop_free(loop);
  }
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  bool Connect(const char* name, std::string* error) {
    loop = pa_threaded_mainloop_new();
    if (loop == nullptr) return Fail("the Pulse main loop cannot be made", error);
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), name);
    if (context == nullptr) return Fail("the Pulse context cannot be made", error);
    // Set before connecting, and the thread starts only after that, so up to there nothing else
    // touches the context and no lock is needed.
    pa_context_set_state_callback(context, &OnState, this);
    // Without autospawn, looking for a server does not start one.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return Fail("no PulseAudio server is running", error);
    if (pa_threaded_mainloop_start(loop) < 0) return Fail("the Pulse main loop does not start", error);
    Lock lock(*this);
    // The wait also ends well when the context has failed, since that is settled too; hence the
    // second test for ready.
    if (!WaitLocked([this] { return Settled(); }) || pa_context_get_state(context) != PA_CONTEXT_READY)
      return Fail("no PulseAudio server is running", error);
    return true;
  }

  bool Ready() const { return context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY; }

  // The loop's thread holds this same lock while it runs callbacks, so whoever has it sees no
  // callback half done. A callback must not take it again.
  struct Lock {
    explicit Lock(PulseConnection& c) : loop(c.loop) { pa_threaded_mainloop_lock(loop); }
    ~Lock() { pa_threaded_mainloop_unlock(loop); }
    pa_threaded_mainloop* loop;
  };

  // Waits, the lock held, until `done` holds, the server is lost or time is up.
  bool WaitLocked(const std::function<bool()>& done) {
    // The limit counts from here for each wait, so a method that makes several requests can take
    // several times as long.
    const auto end = Clock::now() + kAnswerLimit;
    while (!done()) {
      // `done` is tested first, so an answer that has arrived counts even if the server is lost
      // right after. While connecting, the context is not settled yet and the wait goes on.
      if (Clock::now() > end || (Settled() && !Ready())) return false;
      // The lock is let go so that the loop's thread can deliver the answer. State it guards may
      // therefore have changed whenever a wait returns.
      pa_threaded_mainloop_unlock(loop);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      pa_threaded_mainloop_lock(loop);
    }
    return true;
  }
  // Runs an operation to its end, the lock held; false when it did not end in time.
  bool Finish(pa_operation* op) {
    // The library gives no operation when the request could not even be sent.
    if (op == nullptr) return false;
    const bool ended = WaitLocked([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    // A cancelled operation no longer calls back. That matters because callers pass pointers to
    // their own locals, which are gone once they return.
    if (!ended) pa_operation_cancel(op);
    pa_operation_unref(op);
    return ended;
  }

  // Loads a module and waits for its index; PA_INVALID_INDEX when refused.
  std::uint32_t LoadModule(const char* name, const std::string& arguments) {
    // The index stays invalid unless the answer brings one, so a refusal, a timeout and a lost
    // server look the same to the caller.
    struct Result {
      bool done = false;
      std::uint32_t index = PA_INVALID_INDEX;
    } result;
    Finish(pa_context_load_module(
        context, name, arguments.c_str(),
        [](pa_context*, std::uint32_t index, void* data) {
          auto* r = static_cast<Result*>(data);
          r->index = index;
          r->done = true;
        },
        &result));
    return result.index;
  }
  void UnloadModule(std::uint32_t index) {
    // Lets callers pass the index of a module that was never loaded, as after an Open that stopped
    // half way.
    if (index == PA_INVALID_INDEX) return;
    Finish(pa_context_unload_module(context, index, nullptr, nullptr));
  }

  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;

 private:
  static bool Fail(const char* why, std::string* error) {
    *error = why;
    return false;
  }
  // States in which connecting is over, well or badly. Ready can still turn into failed later,
  // which is why WaitLocked asks for both.
  bool Settled() const {
    const pa_context_state_t s = pa_context_get_state(context);
    return s == PA_CONTEXT_READY || s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED;
  }
  static void OnState(pa_context*, void* data) {
    auto* self = static_cast<PulseConnection*>(data);
    pa_threaded_mainloop_signal(self->loop, 0);
  }
};

struct ModuleEntry {
  std::uint32_t index;
  std::string argument;
};

// Finds modules by the mark in their argument, whichever process loaded them. Called with the lock
// held; when the answer does not come in time the list holds what had arrived.
std::vector<ModuleEntry> MarkedModulesLocked(PulseConnection& c) {
  std::vector<ModuleEntry> marked;
  c.Finish(pa_context_get_module_info_list(
      c.context,
      [](pa_context*, const pa_module_info* info, int eol, void* data) {
        // The list comes one module a call, then a last call with `eol` set and no module.
        if (eol != 0 || info == nullptr || info->argument == nullptr) return;
        if (std::strstr(info->argument, pulse_microphone::kOwnerProperty) != nullptr)
          static_cast<std::vector<ModuleEntry>*>(data)->push_back({info->index, info->argument});
      },
      &marked));
  return marked;
}

// The process a marked module's argument names; 0 when it names none.
pid_t OwnerOf(const std::string& argument) {
  // With ="4321" in the argument, the number is read from just after the opening quote and stops
  // at the closing one, giving 4321.
  const std::string key = std::string(pulse_microphone::kOwnerProperty) + "=\"";
  const std::size_t at = argument.find(key);
  if (at == std::string::npos) return 0;
  return static_cast<pid_t>(std::atol(argument.c_str() + at + key.size()));
}

// Unloads the marked modules whose process is gone and returns how many it asked to unload. It
// works on a copied list, so unloading does not disturb the loop.
int RemoveLeftoversLocked(PulseConnection& c) {
  int removed = 0;
  for (const ModuleEntry& m : MarkedModulesLocked(c)) {
    const pid_t owner = OwnerOf(m.argument);
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH says that it is
    // gone; a refusal for lack of rights means it lives under another user. Numbers of 0 or below
    // are skipped first, since kill would take them for process groups.
    if (owner <= 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
    c.UnloadModule(m.index);
    ++removed;
  }
  return removed;
}

// The feed's blocks go through OnWrite into a playback stream on a null sink; a remapped source
// reads that sink's monitor and is what other programs record from. The pass-through is a loopback
// module that plays the wanted source into the same sink, where the server mixes both. Requests
// from outside take the lock, callbacks run with it held.
class PulseMicrophone final : public VirtualMicrophone {
 public:
  // The feed is kept by reference and pulled from the loop's thread, so it must outlive this
  // object.
  explicit PulseMicrophone(MicrophoneFeed& f) : feed(f) {}

  ~PulseMicrophone() override {
    // Without a loop there is no lock to take and nothing was loaded.
    if (connection.loop == nullptr) return;
    // Released at the end of this body, before the connection is destroyed as a member and stops
    // its thread.
    PulseConnection::Lock lock(connection);
    if (stream != nullptr) {
      // With the callback cleared under the lock, the feed is not pulled again.
      pa_stream_set_write_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    // A lost server cannot be asked to unload anything, and asking would gain nothing.
    if (connection.Ready()) {
      // Newest first: nothing is left that plays into what went before it.
      connection.UnloadModule(loopback);
      connection.UnloadModule(remap);
      connection.UnloadModule(nullSink);
    }
  }

  // On failure it returns with whatever was loaded so far; the destructor unloads that when Make
  // drops the object.
  bool Open(const std::string& source, std::string* error) {
    if (!connection.Connect("Tessarine Microphone", error)) return false;
    PulseConnection::Lock lock(connection);
    // Comes first because modules left by a dead process hold the very names asked for below.
    RemoveLeftoversLocked(connection);
    // The sink and the stream both take the feed's rate, so nothing is resampled between them.
    const std::string rate = std::to_string(feed.Rate());
    const std::string mark = OwnerMark();
    // The property list stands in single quotes and each value in double ones, so that the space
    // in the description does not split the argument.
    nullSink = connection.LoadModule(
        "module-null-sink", std::string("sink_name=") + pulse_microphone::kSinkName +
                                " format=float32le channels=2 rate=" + rate +
                                " sink_properties='device.description=\"Tessarine Microphone feed\" " + mark + "'");
    if (nullSink == PA_INVALID_INDEX) {
      *error = "the Pulse server refused the microphone's sink (module-null-sink)";
      return false;
    }
    // Needs the null sink to exist, since its master is that sink's monitor.
    remap = connection.LoadModule("module-remap-source", std::string("source_name=") + virtual_microphone::kName +
                                                             " master=" + pulse_microphone::kSinkName +
                                                             ".monitor channels=2 remix=no" +
                                                             " source_properties='device.description=\"" +
                                                             virtual_microphone::kDescription + "\" " + mark + "'");
    if (remap == PA_INVALID_INDEX) {
      *error = "the Pulse server refused the microphone's source (module-remap-source)";
      return false;
    }
    if (!ConnectStreamLocked(error)) return false;
    // Set before subscribing, so that the first event already finds its handler.
    pa_context_set_subscribe_callback(connection.context, &OnEvent, this);
    connection.Finish(pa_context_subscribe(
        connection.context,
        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_MODULE), nullptr,
        nullptr));
    // Set only after the subscription: events until then find nothing wanted and are ignored, and
    // LoopbackLocked tries a source that is already there. One that appears later is caught by
    // OnEvent.
    wanted = source;
    LoopbackLocked();
    return true;
  }

  void SetPassThrough(const std::string& source) override {
    PulseConnection::Lock lock(connection);
    // Asking again for the same source leaves the running loopback alone, without a gap in the
    // sound.
    if (source == wanted) return;
    wanted = source;
    // The fields are cleared before unloading, because that wait lets go of the lock. The removal
    // event of the old module then no longer matches `loopback` and cannot disturb a new one.
    const std::uint32_t old = loopback;
    loopback = PA_INVALID_INDEX;
    loopbackInput = PA_INVALID_INDEX;
    connection.UnloadModule(old);
    LoopbackLocked();
  }

  void SetPassThroughGain(float newGain) override {
    PulseConnection::Lock lock(connection);
    // Kept even when there is no loopback; OnSinkInput applies it once one is playing.
    gain = newGain;
    VolumeLocked();
  }

  bool Alive() const override { return connection.Ready(); }

  // Asks the server and waits, up to the answer limit, so it must not be called from the loop's
  // thread.
  MicrophoneStatus Status() override {
    MicrophoneStatus status;
    PulseConnection::Lock lock(connection);
    status.where = std::string("PulseAudio: source ") + virtual_microphone::kName;
    struct Query {
      bool running = false;
    } query;
    connection.Finish(pa_context_get_source_info_by_name(
        connection.context, virtual_microphone::kName,
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
          // The source runs while somebody records from it. Without an answer the query stays
          // false.
          if (eol == 0 && info != nullptr) static_cast<Query*>(data)->running = info->state == PA_SOURCE_RUNNING;
        },
        &query));
    status.recording = query.running;
    if (wanted.empty())
      status.passThrough = "nothing passed through";
    else if (loopback == PA_INVALID_INDEX)
      status.passThrough = wanted + " is not there; passed through once it is";
    else
      status.passThrough = wanted + " passes through";
    return status;
  }

 private:
  bool ConnectStreamLocked(std::string* error) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = feed.Rate();
    spec.channels = kChannels;
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Tessarine");
    stream = pa_stream_new_with_proplist(connection.context, "Tessarine Microphone", &spec, &map, props);
    // The stream has its own copy of the properties, so this one is freed whether or not the
    // stream was made.
    pa_proplist_free(props);
    if (stream == nullptr) {
      *error = "the Pulse server refused the microphone's stream";
      return false;
    }
    pa_stream_set_write_callback(stream, &OnWrite, this);
    pa_buffer_attr attr{};
    // The largest value leaves a setting to the server, here and for prebuf and fragsize.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // At 48000 Hz, 5 ms are 240 frames or 1920 bytes. The server asks for more in steps of at
    // least a quarter of that, 60 frames or 480 bytes.
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kQueuedMs * 1000, &spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kQueuedMs * 1000 / 4, &spec));
    attr.fragsize = static_cast<std::uint32_t>(-1);
    // Adjusting the latency makes the target cover the sink's own buffer as well. Not moving keeps
    // the microphone's sound from being sent to another sink, such as the speakers.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_playback(stream, pulse_microphone::kSinkName, &attr, flags, nullptr, nullptr) < 0 ||
        !connection.WaitLocked([this] {
          const pa_stream_state_t s = pa_stream_get_state(stream);
          return s == PA_STREAM_READY || s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED;
        }) ||
        pa_stream_get_state(stream) != PA_STREAM_READY) {
      *error = "the microphone's stream did not start on the Pulse server";
      return false;
    }
    return true;
  }

  // The main loop's thread or the lock held: tries to pass `wanted` through.
  void LoopbackLocked() {
    // `loading` covers the time between the request and its answer, when `loopback` is still
    // invalid; without it a second call would load a second loopback.
    if (wanted.empty() || loopback != PA_INVALID_INDEX || loading) return;
    loading = true;
    // Since its source may not be moved, the module ends with that source instead of going on with
    // another one, and OnEvent can wait for the wanted one to return.
    const std::string arguments =
        "source=" + wanted + " sink=" + pulse_microphone::kSinkName + " latency_msec=" + std::to_string(kLoopbackMs) +
        " source_dont_move=true sink_dont_move=true remix=no" +
        " sink_input_properties='media.name=\"Tessarine Microphone pass-through\" " + OwnerMark() + "'";
    // Not waited for: this also runs in callbacks, and a wait on the loop's thread would hold up
    // the very answer it waits for.
    pa_operation* op =
        pa_context_load_module(connection.context, "module-loopback", arguments.c_str(), &OnLoopbackLoaded, this);
    if (op == nullptr)
      loading = false;
    else
      pa_operation_unref(op);
  }

  static void OnLoopbackLoaded(pa_context*, std::uint32_t index, void* data) {
    auto* self = static_cast<PulseMicrophone*>(data);
    self->loading = false;
    if (index == PA_INVALID_INDEX) return;  // not there: waited for
    self->loopback = index;
    // Volume is set on a sink input, but loading gives only the module's index. The list is
    // searched for the input this module owns.
    pa_operation* op = pa_context_get_sink_input_info_list(self->connection.context, &OnSinkInput, self);
    if (op != nullptr) pa_operation_unref(op);
  }

  static void OnSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
    auto* self = static_cast<PulseMicrophone*>(data);
    // Compared with the loopback of this moment, so an answer about one replaced meanwhile is
    // ignored.
    if (eol != 0 || info == nullptr || info->owner_module != self->loopback) return;
    self->loopbackInput = info->index;
    self->loopbackChannels = info->channel_map.channels;
    self->VolumeLocked();
  }

  void VolumeLocked() {
    // Nothing plays yet; the stored gain is set when OnSinkInput finds the input.
    if (loopbackInput == PA_INVALID_INDEX) return;
    pa_cvolume volume;
    // The volume needs as many channels as the input has, two if that is not known. A gain of 1
    // gives the normal volume, 0 or less mutes.
    pa_cvolume_set(&volume, loopbackChannels == 0 ? kChannels : loopbackChannels,
                   gain <= 0.0f ? PA_VOLUME_MUTED : pa_sw_volume_from_linear(gain));
    pa_operation* op = pa_context_set_sink_input_volume(connection.context, loopbackInput, &volume, nullptr, nullptr);
    if (op != nullptr) pa_operation_unref(op);
  }

  // Runs on the loop's thread with the lock held, so it only sends requests and leaves the answers
  // to callbacks. The type packs the kind of object and what happened to it into separate bits.
  static void OnEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* data) {
    auto* self = static_cast<PulseMicrophone*>(data);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto what = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_MODULE && what == PA_SUBSCRIPTION_EVENT_REMOVE && index == self->loopback) {
      // Its source went away, and module-loopback with it.
      self->loopback = PA_INVALID_INDEX;
      self->loopbackInput = PA_INVALID_INDEX;
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && what == PA_SUBSCRIPTION_EVENT_NEW &&
               self->loopback == PA_INVALID_INDEX && !self->wanted.empty()) {
      // The event brings only an index, so the new source's name has to be asked for.
      pa_operation* op = pa_context_get_source_info_by_index(
          context, index,
          [](pa_context*, const pa_source_info* info, int eol, void* d) {
            auto* mic = static_cast<PulseMicrophone*>(d);
            // `wanted` is read when the answer comes, so a choice changed in between counts.
            // LoopbackLocked checks again that none is loaded or loading.
            if (eol == 0 && info != nullptr && info->name != nullptr && mic->wanted == info->name)
              mic->LoopbackLocked();
          },
          self);
      if (op != nullptr) pa_operation_unref(op);
    }
  }

  static void OnWrite(pa_stream* s, std::size_t bytes, void* data) {  // the microphone's audio thread
    SetFlushToZero();
    auto* self = static_cast<PulseMicrophone*>(data);
    // The server may offer less room than was asked for, so writing goes on until less than one
    // frame is left.
    while (bytes >= kFrameBytes) {
      void* where = nullptr;
      // In, the bytes wanted; out, the bytes there is room for, which may be fewer or more.
      std::size_t n = bytes;
      if (pa_stream_begin_write(s, &where, &n) < 0 || where == nullptr) return;
      if (n < kFrameBytes) {
        pa_stream_cancel_write(s);  // a begun write is given back, as the output does
        return;
      }
      // Only whole frames are written: room for 1924 bytes gives 240 frames, 1920 bytes.
      const auto frames = static_cast<std::uint32_t>(n / kFrameBytes);
      self->feed.Pull(static_cast<float*>(where), frames);
      // No free function is passed, since the memory came from pa_stream_begin_write and is the
      // library's.
      pa_stream_write(s, where, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
      // Taking the smaller value keeps the unsigned count from wrapping below zero when more was
      // written than asked for.
      bytes -= std::min<std::size_t>(bytes, frames * kFrameBytes);
    }
  }

  MicrophoneFeed& feed;
  PulseConnection connection;
  pa_stream* stream = nullptr;
  // Invalid until the server has loaded the module, which is how the destructor knows what to
  // skip.
  std::uint32_t nullSink = PA_INVALID_INDEX;
  std::uint32_t remap = PA_INVALID_INDEX;
  // The pass-through; the main loop's lock guards these.
  std::string wanted;
  std::uint32_t loopback = PA_INVALID_INDEX;
  std::uint32_t loopbackInput = PA_INVALID_INDEX;
  std::uint8_t loopbackChannels = 0;
  bool loading = false;
  // The pass-through stays muted until SetPassThroughGain sets something above 0.
  float gain = 0.0f;
};

}  // namespace

std::unique_ptr<VirtualMicrophone> PulseMicrophones::Make(MicrophoneFeed& feed, const std::string& source,
                                                          std::string* error) {
  auto mic = std::make_unique<PulseMicrophone>(feed);
  // Dropping `mic` here runs its destructor, which takes away what Open had already loaded.
  if (!mic->Open(source, error)) return nullptr;
  return mic;
}

bool PulseMicrophones::Sources(std::vector<std::string>* sources, std::string* error) {
  return ListPulseSources(sources, error);
}

bool ListPulseSources(std::vector<std::string>* sources, std::string* error) {
  PulseConnection connection;
  if (!connection.Connect("Tessarine", error)) return false;
  // Declared after the connection, so it is released before the connection's destructor stops the
  // thread.
  PulseConnection::Lock lock(connection);
  const bool answered = connection.Finish(pa_context_get_source_info_list(
      connection.context,
      [](pa_context*, const pa_source_info* info, int eol, void* data) {
        if (eol != 0 || info == nullptr || info->name == nullptr) return;
        // Monitors carry what a sink plays rather than what a device captures, and the microphone
        // must not be offered as its own pass-through.
        if (info->monitor_of_sink != PA_INVALID_INDEX || std::strcmp(info->name, virtual_microphone::kName) == 0)
          return;
        static_cast<std::vector<std::string>*>(data)->push_back(info->name);
      },
      sources));
  // `sources` may then hold part of the list, so the result has to be checked before using it.
  if (!answered) *error = "the Pulse server does not answer";
  return answered;
}

int RemoveLeftoverPulseMicrophones() {
  PulseConnection connection;
  std::string error;
  // -1 tells an unreachable server from 0, nothing to remove; the reason in `error` is dropped.
  if (!connection.Connect("Tessarine", &error)) return -1;
  PulseConnection::Lock lock(connection);
  return RemoveLeftoversLocked(connection);
}

}  // namespace tessarine
