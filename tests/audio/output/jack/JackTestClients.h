// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Clients of the JACK tests' own on the test's server: one that records its
// inputs, one that plays a tone, and a look at the ports a client has.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/jack/JackClient.h"

namespace tessarine::test {

// A client of the test's own. The JACK library frees by itself the clients
// a process still has open from a server that died when the next one opens:
// the program's closes under way are let finish first.
inline jack_client_t* OpenTestClient(const char* name) {
  JackClient::FinishClosing(std::chrono::milliseconds(2000));
  return jack_client_open(name, JackNoStartServer, nullptr);
}

// The clients that have ports on the server, by name.
inline std::set<std::string> ClientsWithPorts() {
  std::set<std::string> clients;
  jack_client_t* c = OpenTestClient("tess-test-look");
  if (c == nullptr) return clients;
  if (const char** ports = jack_get_ports(c, nullptr, nullptr, 0)) {
    for (const char** p = ports; *p != nullptr; ++p) {
      const std::string name = *p;
      clients.insert(name.substr(0, name.find(':')));
    }
    jack_free(ports);
  }
  jack_client_close(c);
  clients.erase("tess-test-look");
  return clients;
}

// The short names of the ports `client` has on the server.
inline std::set<std::string> PortsOf(const std::string& client) {
  std::set<std::string> names;
  jack_client_t* c = OpenTestClient("tess-test-ports");
  if (c == nullptr) return names;
  if (const char** ports = jack_get_ports(c, nullptr, nullptr, 0)) {
    const std::string prefix = client + ":";
    for (const char** p = ports; *p != nullptr; ++p) {
      const std::string name = *p;
      if (name.compare(0, prefix.size(), prefix) == 0) names.insert(name.substr(prefix.size()));
    }
    jack_free(ports);
  }
  jack_client_close(c);
  return names;
}

// A client of the test's own: input ports whose every frame is kept, in
// order, from its process callback (room for 30 s at 48 kHz each).
class Recorder {
 public:
  explicit Recorder(std::vector<std::string> inputs = {"in"}, const char* name = "tess-test-rec") {
    client = OpenTestClient(name);
    if (client == nullptr) return;
    for (const std::string& input : inputs) {
      ins.push_back(jack_port_register(client, input.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
      if (ins.back() == nullptr) return;
    }
    frames.assign(ins.size(), std::vector<float>(kRoom, 0.0f));
    jack_set_process_callback(client, &Recorder::Process, this);
    ready = jack_activate(client) == 0;
  }
  ~Recorder() {
    if (client != nullptr) jack_client_close(client);
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  std::string Port(std::size_t input = 0) const { return jack_port_name(ins[input]); }
  bool ConnectedTo(const std::string& port, std::size_t input = 0) const {
    return jack_port_connected_to(ins[input], port.c_str()) != 0;
  }
  // Connects another client's output port to one of the inputs.
  bool Connect(const std::string& from, std::size_t input = 0) const {
    return jack_connect(client, from.c_str(), Port(input).c_str()) == 0;
  }
  std::size_t Count() const { return written.load(std::memory_order_acquire); }
  // The longest run of silent frames from the first sound on, and whether
  // anything sounded at all.
  std::size_t LongestSilenceAfterSound(bool* sounded, std::size_t input = 0) const {
    const std::size_t n = Count();
    std::size_t longest = 0, run = 0;
    *sounded = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::fabs(frames[input][i]) > 1e-3f) {
        *sounded = true;
        run = 0;
      } else if (*sounded) {
        longest = std::max(longest, ++run);
      }
    }
    return longest;
  }
  // The first frame from `from` on that is not silent; Count() when none is.
  std::size_t FirstSound(std::size_t input, std::size_t from) const {
    const std::size_t n = Count();
    for (std::size_t i = from; i < n; ++i)
      if (std::fabs(frames[input][i]) > 1e-4f) return i;
    return n;
  }
  // What one input got in frames [from, to), as 16-bit stereo with the same
  // frame on both sides (what the tone measures take).
  std::vector<std::int16_t> Stereo(std::size_t input, std::size_t from, std::size_t to) const {
    std::vector<std::int16_t> out;
    to = std::min(to, Count());
    for (std::size_t i = from; i < to; ++i) {
      const float x = std::clamp(frames[input][i], -1.0f, 1.0f);
      const auto v = static_cast<std::int16_t>(std::lrint(x * 32767.0f));
      out.push_back(v);
      out.push_back(v);
    }
    return out;
  }
  // What every input gets over the next `ms`, each as Stereo gives it.
  std::vector<std::vector<std::int16_t>> Record(int ms) const {
    const std::size_t from = Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const std::size_t to = Count();
    std::vector<std::vector<std::int16_t>> all;
    for (std::size_t i = 0; i < ins.size(); ++i) all.push_back(Stereo(i, from, to));
    return all;
  }
  bool ready = false;

 private:
  static constexpr std::size_t kRoom = 48000 * 30;
  static int Process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<Recorder*>(arg);
    const std::size_t at = self->written.load(std::memory_order_relaxed);
    const std::size_t k = std::min<std::size_t>(n, kRoom - at);
    for (std::size_t p = 0; p < self->ins.size(); ++p) {
      const auto* x = static_cast<const float*>(jack_port_get_buffer(self->ins[p], n));
      std::copy(x, x + k, self->frames[p].begin() + static_cast<std::ptrdiff_t>(at));
    }
    self->written.store(at + k, std::memory_order_release);
    return 0;
  }
  jack_client_t* client = nullptr;
  std::vector<jack_port_t*> ins;
  std::vector<std::vector<float>> frames;
  std::atomic<std::size_t> written{0};
};

// A client of the test's own with one output port "out" playing a sine at
// `hz` (a whole number) and `amplitude`, seamless at 48 kHz.
class TonePlayer {
 public:
  TonePlayer(const char* name, int hz, double amplitude) {
    client = OpenTestClient(name);
    if (client == nullptr) return;
    out = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (out == nullptr) return;
    for (int i = 0; i < 48000; ++i)
      wave.push_back(static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / 48000.0)));
    jack_set_process_callback(client, &TonePlayer::Process, this);
    ready = jack_activate(client) == 0;
  }
  ~TonePlayer() {
    if (client != nullptr) jack_client_close(client);
  }
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;
  std::string Port() const { return jack_port_name(out); }
  bool ready = false;

 private:
  static int Process(jack_nframes_t n, void* arg) {
    auto* self = static_cast<TonePlayer*>(arg);
    auto* x = static_cast<float*>(jack_port_get_buffer(self->out, n));
    for (jack_nframes_t i = 0; i < n; ++i) {
      x[i] = self->wave[self->at];
      self->at = (self->at + 1) % self->wave.size();
    }
    return 0;
  }
  jack_client_t* client = nullptr;
  jack_port_t* out = nullptr;
  std::vector<float> wave;
  std::size_t at = 0;  // the process thread's
};

}  // namespace tessarine::test
