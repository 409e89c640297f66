// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/jack/JackOutput.h"

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer/AudioSource.h"
#include "audio/output/FlushToZero.h"
#include "audio/output/VirtualMicrophone.h"
#include "audio/output/jack/JackMicrophone.h"
#include "platform/jack/JackClient.h"

namespace tessarine {

namespace {

constexpr const char* kNoServer =
    "the JACK server is not running (start it; with PipeWire, start Tessarine under pw-jack)";
// The mix is rendered this many frames at a time, whatever the period.
constexpr std::uint32_t kChunkFrames = 512;
static_assert(kChunkFrames <= jack_microphone::kMaxChunkFrames);
// A port unregistered while the server stalled may still hold its name.
constexpr std::chrono::milliseconds kPortNameWait{1000};

struct PortSpec {
  const char* name;
  unsigned long flags;
};
// The ports keep the names RtAudio gave them, so that connections a
// patchbay stored for the program still find them.
constexpr PortSpec kPlaybackPorts[] = {{"outport 0", JackPortIsOutput}, {"outport 1", JackPortIsOutput}};
// The virtual microphone's, while it is on; in JackMicrophone::Ports' order.
constexpr PortSpec kMicrophonePorts[] = {{jack_microphone::kOutLeft, JackPortIsOutput},
                                         {jack_microphone::kOutRight, JackPortIsOutput},
                                         {jack_microphone::kInLeft, JackPortIsInput},
                                         {jack_microphone::kInRight, JackPortIsInput}};

// A JACK "device" is a client that takes sound: the ports it has for it.
struct Destination {
  std::string client;
  std::vector<std::string> ports;
  bool physical = false;
};

// The clients with audio inputs other than ours, in the server's order.
std::vector<Destination> Destinations(jack_client_t* client) {
  std::vector<Destination> found;
  const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
  if (names == nullptr) return found;
  const std::string own = std::string(jack_get_client_name(client)) + ":";
  for (const char** p = names; *p != nullptr; ++p) {
    const std::string port = *p;
    if (port.compare(0, own.size(), own) == 0) continue;
    const std::string owner = port.substr(0, port.find(':'));
    auto it = std::find_if(found.begin(), found.end(), [&](const Destination& d) { return d.client == owner; });
    if (it == found.end()) it = found.insert(found.end(), Destination{owner, {}, false});
    it->ports.push_back(port);
    jack_port_t* handle = jack_port_by_name(client, *p);
    if (handle != nullptr && (jack_port_flags(handle) & JackPortIsPhysical) != 0) it->physical = true;
  }
  jack_free(names);
  return found;
}

// The destination `wanted` names (its number in the list or a part of its
// name); the first physical one when it names none. Null when there is none.
const Destination* Choose(const std::vector<Destination>& all, const std::string& wanted) {
  if (wanted.empty()) {
    for (const Destination& d : all)
      if (d.physical) return &d;
    return nullptr;
  }
  char* end = nullptr;
  const unsigned long number = std::strtoul(wanted.c_str(), &end, 10);
  if (end != wanted.c_str() && *end == '\0' && number < all.size()) return &all[number];
  for (const Destination& d : all)
    if (d.client.find(wanted) != std::string::npos) return &d;
  return nullptr;
}

class JackOutput final : public SoundOutput, public JackPart, public MicrophoneHost, public JackMicrophoneSeat {
 public:
  explicit JackOutput(std::shared_ptr<JackClient> c) : client(std::move(c)), xrunsAtOpen(client->Xruns()) {}
  // Its microphone, if one was made, has gone before (the keeper is detached first).
  ~JackOutput() override {
    Stop();
    client->Remove(this);
    client->ReleasePorts({left, right});
  }

  bool Open(const AudioOptions& options, std::string* error) {
    const std::vector<jack_port_t*> playback = RegisterPorts(kPlaybackPorts);
    if (playback.empty()) {
      *error = "the JACK server refused the output's ports";
      return false;
    }
    left = playback[0];
    right = playback[1];
    if (!client->Add(this)) {
      *error = "the program's JACK client has no room for the output";
      return false;
    }
    bool found = true;
    const bool open = client->WithHandle([&](jack_client_t* c) {
      const std::vector<Destination> all = Destinations(c);
      const Destination* to = Choose(all, options.device);
      found = to != nullptr || options.device.empty();
      if (to == nullptr || to->ports.empty()) return;
      // A mono destination gets both sides.
      jack_connect(c, jack_port_name(left), to->ports[0].c_str());
      jack_connect(c, jack_port_name(right), to->ports[std::min<std::size_t>(1, to->ports.size() - 1)].c_str());
    });
    if (!open) {
      *error = "the JACK server went away";
      return false;
    }
    if (!found) {
      *error = "no JACK client named " + options.device + " takes sound";
      return false;
    }
    return true;
  }

  std::uint32_t SampleRate() const override { return client->SampleRate(); }
  // The server stopped, threw the client out, or changed its rate under the mix.
  bool Failed() const override { return client->Lost() || client->RateChanged(); }
  bool TellsLoss() const override { return true; }
  std::uint64_t Xruns() const override { return client->Xruns() - xrunsAtOpen; }
  std::uint32_t BlockFrames() const override { return client->BufferFrames(); }
  // What the server counts from the output's ports to the device: the
  // largest playback latency of the ports.
  std::uint32_t LatencyFrames() const override {
    std::uint32_t most = 0;
    if (client->Lost()) return most;
    client->WithHandle([&](jack_client_t*) {
      for (jack_port_t* port : {left, right}) {
        jack_latency_range_t range{};
        jack_port_get_latency_range(port, JackPlaybackLatency, &range);
        most = std::max<std::uint32_t>(most, range.max);
      }
    });
    return most;
  }
  std::string ApiName() const override { return "jack"; }

  bool Start(AudioSource& s) override {
    source.store(&s, std::memory_order_seq_cst);
    return !Failed();
  }
  void Stop() override {
    source.store(nullptr, std::memory_order_seq_cst);
    while (rendering.load(std::memory_order_seq_cst)) std::this_thread::yield();
  }

  void Process(jack_nframes_t frames) noexcept override {
    rendering.store(true, std::memory_order_seq_cst);  // JACK's process thread
    AudioSource* from = source.load(std::memory_order_seq_cst);
    JackMicrophone* mic = microphone.load(std::memory_order_seq_cst);
    auto* l = static_cast<float*>(jack_port_get_buffer(left, frames));
    auto* r = static_cast<float*>(jack_port_get_buffer(right, frames));
    if (mic != nullptr) mic->Begin(frames);
    if (from == nullptr) {
      std::fill(l, l + frames, 0.0f);
      std::fill(r, r + frames, 0.0f);
      if (mic != nullptr) mic->Silence(frames);
    } else {
      SetFlushToZero();
      for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t n = std::min<std::uint32_t>(kChunkFrames, frames - done);
        // The mix is rendered once: the feed (the mixer's tap) keeps the
        // microphone's share and leaves the speakers theirs in `stereo`.
        from->Render(stereo.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
          l[done + i] = stereo[2 * i];
          r[done + i] = stereo[2 * i + 1];
        }
        if (mic != nullptr) mic->Chunk(done, n);
        done += n;
      }
    }
    rendering.store(false, std::memory_order_release);
  }

  // The virtual microphone: its ports on this client, run in this cycle.
  MicrophoneHost* Microphones() override { return this; }
  std::unique_ptr<VirtualMicrophone> Make(MicrophoneFeed& feed, const std::string& passThrough,
                                          std::string* error) override {
    std::vector<jack_port_t*> got = RegisterPorts(kMicrophonePorts);
    if (got.empty() && !client->Lost()) {
      JackClient::FinishClosing(kPortNameWait);
      got = RegisterPorts(kMicrophonePorts);
    }
    if (got.empty()) {
      *error = "the JACK server refused the microphone's ports";
      return nullptr;
    }
    auto mic = std::make_unique<JackMicrophone>(
        client, *this, feed, JackMicrophone::Ports{got[0], got[1], got[2], got[3]}, passThrough, std::move(keptLinks));
    keptLinks.clear();
    microphone.store(mic.get(), std::memory_order_seq_cst);
    return mic;
  }
  bool Sources(std::vector<std::string>* sources, std::string* error) override {
    if (client->WithHandle([&](jack_client_t* c) { *sources = JackCaptureSources(c); })) return true;
    *error = "the JACK server went away";
    return false;
  }
  void Leave(JackMicrophone& mic, std::vector<JackLink> links) override {
    JackMicrophone* expected = &mic;
    microphone.compare_exchange_strong(expected, nullptr, std::memory_order_seq_cst);
    // Dekker fashion with Process, as Stop.
    while (rendering.load(std::memory_order_seq_cst)) std::this_thread::yield();
    keptLinks = std::move(links);
  }

 private:
  // Every port of the output is registered here: the playback pair at open,
  // released in the destructor; the microphone's while it is on, released
  // by the microphone. All of `specs` or none.
  template <std::size_t N>
  std::vector<jack_port_t*> RegisterPorts(const PortSpec (&specs)[N]) {
    std::vector<jack_port_t*> ports;
    for (const PortSpec& spec : specs) {
      jack_port_t* port = client->RegisterPort(spec.name, JACK_DEFAULT_AUDIO_TYPE, spec.flags);
      if (port == nullptr) {
        client->ReleasePorts(std::move(ports));
        return {};
      }
      ports.push_back(port);
    }
    return ports;
  }

  const std::shared_ptr<JackClient> client;
  const std::uint64_t xrunsAtOpen;
  jack_port_t* left = nullptr;
  jack_port_t* right = nullptr;
  std::atomic<AudioSource*> source{nullptr};
  std::atomic<JackMicrophone*> microphone{nullptr};
  // The connections the user made to the last microphone's ports, made
  // again for the next one: turned off and on, or back after the server
  // stalled, it is wired as it was.  // GUI thread or the output watch
  std::vector<JackLink> keptLinks;
  std::atomic<bool> rendering{false};
  std::array<float, std::size_t{2} * kChunkFrames> stereo{};
};

std::unique_ptr<SoundOutput> OpenJackOutput(const AudioOptions& options, std::string* error) {
  try {
    std::string why;
    std::shared_ptr<JackClient> client = JackClient::Shared(&why);
    if (!client) {
      *error = kNoServer;
      return nullptr;
    }
    auto out = std::make_unique<JackOutput>(std::move(client));
    if (!out->Open(options, error)) return nullptr;
    return out;
  } catch (const std::exception& e) {
    *error = e.what();
  }
  return nullptr;
}

}  // namespace

bool ListJackMicrophoneSources(std::vector<std::string>* sources, std::string* error) {
  auto list = [sources](jack_client_t* client) { *sources = JackCaptureSources(client); };
  if (std::shared_ptr<JackClient> shared = JackClient::Existing(); shared && shared->WithHandle(list)) return true;
  jack_client_t* look = JackClient::OpenLook();
  if (look == nullptr) {
    *error = kNoServer;
    return false;
  }
  list(look);
  JackClient::CloseLook(look);
  return true;
}

namespace {

bool ListJackDevices(std::vector<OutputDeviceInfo>* devices, std::string* error) {
  auto list = [devices](jack_client_t* client) {
    const std::vector<Destination> all = Destinations(client);
    const Destination* def = Choose(all, "");
    for (std::size_t i = 0; i < all.size(); ++i) devices->push_back({std::to_string(i), all[i].client, &all[i] == def});
  };
  // The program's own client when it has one; else one just for the look.
  if (std::shared_ptr<JackClient> shared = JackClient::Existing(); shared && shared->WithHandle(list)) return true;
  jack_client_t* look = JackClient::OpenLook();
  if (look == nullptr) {
    *error = kNoServer;
    return false;
  }
  list(look);
  JackClient::CloseLook(look);
  return true;
}

}  // namespace

void AddJackBackend(OutputBackends* backends) {
  OutputBackend backend;
  backend.name = "jack";
  backend.displayName = "JACK";
  backend.server = true;
  backend.open = &OpenJackOutput;
  backend.listDevices = &ListJackDevices;
  backends->Add(std::move(backend));
}

}  // namespace tessarine
