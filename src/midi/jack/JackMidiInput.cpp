// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/jack/JackMidiInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <vector>

#include "midi/AdapterSupport.h"
#include "midi/MidiMapping.h"

namespace tessarine {

namespace {

constexpr const char* kClientName = "Tessarine";
constexpr const char* kPortName = "midi_in";
constexpr const char* kPortFullName = "Tessarine:midi_in";

void QuietJack(const char*) {}

// The JACK library prints its own complaints on stderr on every try without
// a server; the program says what is missing itself.
jack_client_t* OpenClient(const char* name) {
  jack_set_error_function(&QuietJack);
  jack_set_info_function(&QuietJack);
  jack_status_t status{};
  return jack_client_open(name, JackNoStartServer, &status);
}

std::vector<MidiSource> ListSources(jack_client_t* client) {
  std::vector<MidiSource> sources;
  const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
  if (ports == nullptr) return sources;
  for (const char** p = ports; *p != nullptr; ++p) {
    jack_port_t* port = jack_port_by_name(client, *p);
    if (port == nullptr || jack_port_is_mine(client, port)) continue;
    sources.push_back({*p, (jack_port_flags(port) & JackPortIsPhysical) != 0});
  }
  jack_free(ports);
  return sources;
}

class JackMidiInput final : public MidiInput {
 public:
  JackMidiInput(jack_client_t* client, MidiWaker& waker) : client_(client), waker_(waker) {}
  ~JackMidiInput() override {
    jack_deactivate(client_);
    jack_client_close(client_);
  }

  bool Open(std::string* error) {
    port_ = jack_port_register(client_, kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal, 0);
    if (port_ == nullptr) {
      *error = "the JACK MIDI port could not be made";
      return false;
    }
    jack_on_info_shutdown(client_, &JackMidiInput::ShutDown, this);
    if (jack_set_process_callback(client_, &JackMidiInput::Process, this) != 0 || jack_activate(client_) != 0) {
      *error = "the JACK MIDI client could not start";
      return false;
    }
    // Another client of ours (the sound) holds the name: answer to it by alias.
    if (std::string(jack_port_name(port_)) != kPortFullName && jack_port_by_name(client_, kPortFullName) == nullptr)
      jack_port_set_alias(port_, kPortFullName);
    return true;
  }

  void Drain(MidiChunkSink& sink) override {
    MidiChunk chunk;
    // Turned off: what software still sends to the port is let go.
    const bool off = choice_ == midi_setting::kNoInput;
    while (queue_.Pop(&chunk))
      if (!off || chunk.SourceGone()) sink.OnChunk(0, chunk);
  }

  void Poll() override {
    if (!Lost()) Connect();
  }

  std::vector<std::string> Sources() override { return SourceNames(ListSources(client_)); }

  void SelectSource(const std::string& source) override {
    choice_ = source;
    // Let go of everything connected so far; Connect makes what is chosen.
    const char** connected = jack_port_get_connections(port_);
    if (connected != nullptr) {
      for (const char** p = connected; *p != nullptr; ++p) jack_disconnect(client_, *p, jack_port_name(port_));
      jack_free(connected);
    }
    Connect();
  }

  std::string ApiName() const override { return "jack"; }
  bool Lost() const override { return lost_.load(std::memory_order_acquire); }
  std::uint64_t Dropped() const override { return queue_.Dropped() + jackLost_.load(std::memory_order_relaxed); }

 private:
  // The server stopped or threw the client out; the client stays to be closed.
  static void ShutDown(jack_status_t, const char*, void* arg) {
    static_cast<JackMidiInput*>(arg)->lost_.store(true, std::memory_order_release);
  }

  // Connects every chosen source not yet connected; new ones appear here
  // on the next poll (hot-plug).
  void Connect() {
    const std::vector<MidiSource> sources = ListSources(client_);
    const std::vector<bool> chosen = ChosenSources(sources, choice_);
    for (std::size_t i = 0; i < sources.size(); ++i)
      if (chosen[i] && !jack_port_connected_to(port_, sources[i].name.c_str()))
        jack_connect(client_, sources[i].name.c_str(), jack_port_name(port_));
  }

  // JACK's process thread: only copies the cycle's events out.
  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<JackMidiInput*>(arg);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    // What JACK could not fit into the port's buffer this cycle.
    if (const std::uint32_t lost = jack_midi_get_lost_event_count(buffer); lost != 0)
      self->jackLost_.fetch_add(lost, std::memory_order_relaxed);
    // The port mixes its sources into one stream: when one of them goes
    // (killed, unplugged, disconnected), what the port holds is let go. The
    // graph is read without a lock.
    const int connections = jack_port_connected(self->port_);
    const bool gone = connections < self->connections_ || self->goneOwed_;
    self->connections_ = connections;
    if (count == 0 && !gone) return 0;
    // Stamped with the clock as the cycle hands the events over: the frame
    // times' mapping to the clock drifts by milliseconds on some drivers
    // (the dummy one by tens), and JACK's clock is not the monotonic one.
    const std::int64_t at = MidiNowUs();
    for (std::uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) == 0) self->queue_.PushBytes(event.buffer, event.size, at);
    }
    // After the cycle's events: a last note-off still counts. A full queue
    // takes it in a later cycle.
    if (gone) self->goneOwed_ = !self->queue_.PushGone(at);
    self->waker_.Wake();
    return 0;
  }

  jack_client_t* client_;
  MidiWaker& waker_;
  jack_port_t* port_ = nullptr;
  MidiQueue queue_;
  std::string choice_;
  std::atomic<bool> lost_{false};
  std::atomic<std::uint64_t> jackLost_{0};
  // The process thread's own.
  int connections_ = 0;
  bool goneOwed_ = false;
};

}  // namespace

std::unique_ptr<MidiInput> OpenJackMidiInput(MidiWaker& waker, std::string* error) {
  jack_client_t* client = OpenClient(kClientName);
  if (client == nullptr) {
    *error = "no JACK server is running";
    return nullptr;
  }
  auto input = std::make_unique<JackMidiInput>(client, waker);
  if (!input->Open(error)) return nullptr;
  return input;
}

bool ListJackMidiSources(std::FILE* out) {
  std::fprintf(out, "JACK (--midi-api=jack)\n");
  jack_client_t* client = OpenClient("Tessarine list");
  if (client == nullptr) {
    std::fprintf(out, "  unavailable: no JACK server is running\n");
    return false;
  }
  WriteMidiSources(out, ListSources(client));
  jack_client_close(client);
  return true;
}

}  // namespace tessarine
