// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/pipewire/PipeWireMicrophone.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "audio/output/FlushToZero.h"
#include "audio/output/MicrophoneFeed.h"
#include "audio/output/pipewire/PipeWireNodes.h"

namespace tessarine {

namespace {

// Publishes a stereo microphone node in PipeWire that plays out what MicrophoneFeed gives it, and
// can record one other source, chosen by node name, into the same feed. Make opens the node first
// and then listens to the registry, whose callbacks keep a table of the capture sources and start
// or drop the recording stream as the chosen one comes and goes. The public calls take the thread
// loop's lock, except Alive, which reads an atomic flag. The two process callbacks run on the
// audio thread and meet the rest through the feed and the stream pointers.
constexpr std::uint32_t kChannels = 2;
// One frame is two interleaved floats, 8 bytes, so a buffer of 8192 bytes holds 1024 frames.
constexpr std::uint32_t kFrameBytes = kChannels * sizeof(float);
// How long the graph may take to take a new node.
constexpr int kTakeWaitMs = 2000;

bool Failure(const char* why, std::string* error) {
  *error = why;
  return false;
}

// Both streams ask for this one format, so their buffers go to and from the feed as float pairs
// without conversion. The pod returned lies in the builder's memory, which must last until the
// stream is connected.
const spa_pod* StereoFormat(spa_pod_builder* builder, std::uint32_t rate) {
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_F32;
  info.rate = rate;
  info.channels = kChannels;
  info.position[0] = SPA_AUDIO_CHANNEL_FL;
  info.position[1] = SPA_AUDIO_CHANNEL_FR;
  return spa_format_audio_raw_build(builder, SPA_PARAM_EnumFormat, &info);
}

// Used by both the live table and the one-off listing, so they offer the same sources. Our own
// node has the class Audio/Source as well; without the test on its name the microphone could be
// passed through into itself.
bool IsCaptureSource(const char* mediaClass, const char* name) {
  if (mediaClass == nullptr || name == nullptr) return false;
  if (std::strcmp(name, virtual_microphone::kName) == 0) return false;
  return std::strcmp(mediaClass, "Audio/Source") == 0 || std::strcmp(mediaClass, "Audio/Source/Virtual") == 0 ||
         std::strcmp(mediaClass, "Audio/Duplex") == 0;
}

// The loop and the core are borrowed: they are never released here and must outlive the
// microphone.
class PipeWireMicrophone final : public VirtualMicrophone {
 public:
  PipeWireMicrophone(pw_thread_loop* l, pw_core* c, MicrophoneFeed& f, std::uint32_t q)
      : loop(l), core(c), feed(f), quantum(q) {}

  // Also runs after an Open that failed halfway, so each part may still be null. Listeners are
  // removed before their objects are destroyed, so that the teardown does not call back into this
  // one.
  ~PipeWireMicrophone() override {
    pw_thread_loop_lock(loop);
    DropCapture();
    if (registry != nullptr) {
      spa_hook_remove(&registryListener);
      pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    }
    if (stream != nullptr) {
      spa_hook_remove(&streamListener);
      pw_stream_destroy(stream);
    }
    pw_thread_loop_unlock(loop);
  }

  // The choice is stored before the registry is listened to, so OnGlobal can start the capture as
  // soon as it meets the source. What a failed Connect has made is left to the destructor.
  bool Open(const std::string& source, std::string* error) {
    pw_thread_loop_lock(loop);
    wanted = source;
    const bool ok = Connect(error);
    pw_thread_loop_unlock(loop);
    return ok;
  }

  // The same name again leaves a running capture alone. A new one is started at once if its source
  // is in the table, else by OnGlobal when it appears; an empty name only ends the old capture.
  void SetPassThrough(const std::string& source) override {
    pw_thread_loop_lock(loop);
    if (source != wanted) {
      DropCapture();
      wanted = source;
      const auto present =
          std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.second == wanted; });
      if (!wanted.empty() && present != sources.end()) MakeCapture();
    }
    pw_thread_loop_unlock(loop);
  }

  bool Alive() const override { return !failed.load(std::memory_order_acquire); }

  MicrophoneStatus Status() override {
    MicrophoneStatus status;
    pw_thread_loop_lock(loop);
    status.where = std::string("PipeWire: node ") + virtual_microphone::kName;
    status.recording = pw_stream_get_state(stream, nullptr) == PW_STREAM_STATE_STREAMING;
    // A null capture is what tells a source still waited for from one that has its stream.
    if (wanted.empty())
      status.passThrough = "nothing passed through";
    else if (capture == nullptr)
      status.passThrough = wanted + " is not there; passed through once it is";
    else
      status.passThrough = wanted + (pw_stream_get_state(capture, nullptr) == PW_STREAM_STATE_STREAMING
                                         ? " passes through"
                                         : " is there, not yet passing through");
    pw_thread_loop_unlock(loop);
    return status;
  }

 private:
  bool Connect(std::string* error) {
    const std::uint32_t rate = feed.Rate();
    // A fraction of a second, frames over rate: 256/48000 asks for about 5.3 ms.
    const std::string latency = std::to_string(quantum) + "/" + std::to_string(rate);
    // A source made by a stream: the session manager sets up its ports and
    // has it scheduled. (As Audio/Source/Virtual, WirePlumber 0.4 links
    // recorders to it that the graph then never runs.) node.virtual says it
    // is no hardware.
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CLASS, "Audio/Source", PW_KEY_NODE_NAME, virtual_microphone::kName,
        PW_KEY_NODE_DESCRIPTION, virtual_microphone::kDescription, PW_KEY_NODE_NICK, virtual_microphone::kDescription,
        PW_KEY_APP_NAME, "Tessarine", PW_KEY_NODE_LATENCY, latency.c_str(), PW_KEY_AUDIO_CHANNELS, "2",
        SPA_KEY_AUDIO_POSITION, "FL,FR", PW_KEY_NODE_VIRTUAL, "true", nullptr);
    // Static because the listener keeps a pointer to the table and does not copy it.
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = &OnStateChanged;
      e.process = &OnProcess;
      return e;
    }();
    // The stream takes ownership of props, so they are not freed here.
    stream = pw_stream_new(core, virtual_microphone::kDescription, props);
    if (stream == nullptr) return Failure("PipeWire refused the microphone's node", error);
    pw_stream_add_listener(stream, &streamListener, &events, this);
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[1] = {StereoFormat(&builder, rate)};
    // Not linked by the session manager: it is an input others link to.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0)
      return Failure("PipeWire refused to connect the microphone's node", error);
    // At most 50 rounds of 40 ms. A state change wakes the wait early but still counts as a full
    // round, so the total can be shorter than kTakeWaitMs.
    for (int waited = 0; waited < kTakeWaitMs; waited += 40) {
      const pw_stream_state state = pw_stream_get_state(stream, nullptr);
      if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) break;
      // The failed flag also catches a fall back to unconnected, which the state test alone would
      // pass over.
      if (state == PW_STREAM_STATE_ERROR || failed.load())
        return Failure("PipeWire did not take the microphone", error);
      timespec wait{};
      // Turns 40 ms into the absolute deadline that the timed wait expects. That wait gives up the
      // lock meanwhile, which lets the loop thread deliver the state changes looked for here.
      pw_thread_loop_get_time(loop, &wait, 40'000'000);
      pw_thread_loop_timed_wait_full(loop, &wait);
    }
    // The sources, to link the pass-through whenever its source is there.
    static const pw_registry_events registryEvents = [] {
      pw_registry_events e{};
      e.version = PW_VERSION_REGISTRY_EVENTS;
      e.global = &OnGlobal;
      e.global_remove = &OnGlobalRemove;
      return e;
    }();
    // The registry announces the objects already there as well as later ones, so the table needs
    // no separate first listing.
    registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
    if (registry == nullptr) return Failure("PipeWire's registry cannot be read", error);
    pw_registry_add_listener(registry, &registryListener, &registryEvents, this);
    return true;
  }

  // Loop thread, the lock held.
  void MakeCapture() {
    const std::uint32_t rate = feed.Rate();
    const std::string latency = std::to_string(quantum) + "/" + std::to_string(rate);
    // The target is given by node name, the same string that wanted and the table hold.
    pw_properties* props = pw_properties_new(
        PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Communication",
        PW_KEY_APP_NAME, "Tessarine", PW_KEY_NODE_NAME, "tessarine_microphone_pass_through", PW_KEY_NODE_DESCRIPTION,
        "Tessarine Microphone pass-through", PW_KEY_NODE_LATENCY, latency.c_str(), PW_KEY_TARGET_OBJECT, wanted.c_str(),
        PW_KEY_NODE_DONT_RECONNECT, "true", nullptr);
    // State changes are not listened to here: losing the pass-through does not make the microphone
    // count as failed, and Status asks for the state itself.
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.process = &OnCapture;
      return e;
    }();
    capture = pw_stream_new(core, "Tessarine Microphone pass-through", props);
    // With capture still null, OnGlobal tries again when a node of that name is next announced.
    if (capture == nullptr) return;
    pw_stream_add_listener(capture, &captureListener, &events, this);
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[1] = {StereoFormat(&builder, rate)};
    // Unlike the microphone's own node, this stream is to be linked by the session manager, hence
    // AUTOCONNECT.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                    PW_STREAM_FLAG_RT_PROCESS);
    // Done before connecting, because from then on OnCapture may be writing to the feed on the
    // audio thread.
    feed.RestartCapture();
    // Dropping it resets capture to null, so a stream that never connected is not reported as
    // present.
    if (pw_stream_connect(capture, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) < 0) DropCapture();
  }

  // Needs the loop's lock. Does nothing without a capture, so callers need not check first.
  void DropCapture() {
    if (capture == nullptr) return;
    spa_hook_remove(&captureListener);
    pw_stream_destroy(capture);
    capture = nullptr;
  }

  static void OnGlobal(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                       const spa_dict* props) {
    auto* self = static_cast<PipeWireMicrophone*>(data);
    if (props == nullptr || std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0) return;
    const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
    if (!IsCaptureSource(spa_dict_lookup(props, PW_KEY_MEDIA_CLASS), name)) return;
    // Keyed by id because a removal reports only the id, and because two nodes may share a name.
    self->sources[id] = name;
    if (self->capture == nullptr && !self->wanted.empty() && self->wanted == name) self->MakeCapture();
  }

  static void OnGlobalRemove(void* data, std::uint32_t id) {
    auto* self = static_cast<PipeWireMicrophone*>(data);
    const auto it = self->sources.find(id);
    // Removals are reported for ports, links and other objects too; their ids were never entered.
    if (it == self->sources.end()) return;
    // Its capture stream goes too: the session manager would otherwise move
    // it to another source, and one made anew is linked when it is back.
    if (it->second == self->wanted) self->DropCapture();
    self->sources.erase(it);
  }

  // Failure is not final: reaching paused or streaming clears it again, and connecting leaves it
  // as it was.
  static void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
    auto* self = static_cast<PipeWireMicrophone*>(data);
    if (state == PW_STREAM_STATE_UNCONNECTED || state == PW_STREAM_STATE_ERROR)
      self->failed.store(true, std::memory_order_release);
    else if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)
      self->failed.store(false, std::memory_order_release);
    // Wakes the wait in Connect, so it sees the new state before its 40 ms are over.
    pw_thread_loop_signal(self->loop, false);
  }

  static void OnProcess(void* data) {  // audio thread
    SetFlushToZero();
    auto* self = static_cast<PipeWireMicrophone*>(data);
    pw_buffer* b = pw_stream_dequeue_buffer(self->stream);
    if (b == nullptr) return;
    spa_data& d = b->buffer->datas[0];
    if (d.data != nullptr) {
      std::uint32_t frames = d.maxsize / kFrameBytes;
      // The graph's request limits the fill: with room for 1024 frames and 256 requested, 256 are
      // pulled and the chunk's size becomes 2048 bytes. Zero means no request, and the whole
      // buffer is filled.
      if (b->requested != 0) frames = std::min<std::uint32_t>(frames, static_cast<std::uint32_t>(b->requested));
      self->feed.Pull(static_cast<float*>(d.data), frames);
      d.chunk->offset = 0;
      d.chunk->stride = kFrameBytes;
      d.chunk->size = frames * kFrameBytes;
    }
    // Queued even when it had no memory to fill, or the stream would run out of buffers.
    pw_stream_queue_buffer(self->stream, b);
  }

  static void OnCapture(void* data) {  // audio thread
    auto* self = static_cast<PipeWireMicrophone*>(data);
    pw_buffer* b = pw_stream_dequeue_buffer(self->capture);
    if (b == nullptr) return;
    const spa_data& d = b->buffer->datas[0];
    if (d.data != nullptr && d.chunk != nullptr) {
      // The offset is limited first so that the subtraction below cannot wrap. With maxsize 8192,
      // offset 4096 and size 8192, 4096 bytes remain, which is 512 frames; a trailing part of a
      // frame is dropped.
      const std::uint32_t offset = std::min(d.chunk->offset, d.maxsize);
      const std::uint32_t bytes = std::min(d.chunk->size, d.maxsize - offset);
      self->feed.Capture(reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(d.data) + offset),
                         bytes / kFrameBytes);
    }
    pw_stream_queue_buffer(self->capture, b);
  }

  pw_thread_loop* loop;
  pw_core* core;
  MicrophoneFeed& feed;
  const std::uint32_t quantum;
  pw_stream* stream = nullptr;
  pw_stream* capture = nullptr;
  pw_registry* registry = nullptr;
  // The hooks are linked into PipeWire's listener lists by address, so the object must not move
  // while they are registered.
  spa_hook streamListener{};
  spa_hook captureListener{};
  spa_hook registryListener{};
  std::string wanted;                            // the loop's lock guards it
  std::map<std::uint32_t, std::string> sources;  // capture sources there, by id; loop thread
  std::atomic<bool> failed{false};
};

}  // namespace

std::unique_ptr<VirtualMicrophone> PipeWireMicrophones::Make(MicrophoneFeed& feed, const std::string& source,
                                                             std::string* error) {
  auto mic = std::make_unique<PipeWireMicrophone>(loop, core, feed, quantum);
  // On failure the unique_ptr destroys the microphone here, which takes down whatever Open had set
  // up.
  if (!mic->Open(source, error)) return nullptr;
  return mic;
}

bool PipeWireMicrophones::Sources(std::vector<std::string>* sources, std::string* error) {
  return ListPipeWireSources(sources, error);
}

// Appends to the list without clearing it, one entry per matching node, so nodes that share a name
// appear more than once.
bool ListPipeWireSources(std::vector<std::string>* sources, std::string* error) {
  return ForEachPipeWireNode(
      [sources](const spa_dict& props) {
        const char* name = spa_dict_lookup(&props, PW_KEY_NODE_NAME);
        if (IsCaptureSource(spa_dict_lookup(&props, PW_KEY_MEDIA_CLASS), name)) sources->push_back(name);
      },
      error);
}

}  // namespace tessarine
