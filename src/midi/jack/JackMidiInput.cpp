// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/jack/JackMidiInput.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <memory>
#include <vector>

#include "midi/AdapterSupport.h"
#include "midi/MidiMapping.h"
#include "platform/jack/JackClient.h"

namespace tessarine {

namespace {

constexpr const char* kPortName = "midi_in";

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

// The input's port on the program's JACK client, the one the sound output
// plays through when it plays to JACK; the client's process thread feeds it.
class JackMidiInput final : public MidiInput, public JackPart {
 public:
  JackMidiInput(std::shared_ptr<JackClient> shared, MidiWaker& guiWaker) : client(std::move(shared)), waker(guiWaker) {}
  ~JackMidiInput() override {
    client->Remove(this);
    client->ReleasePorts({port});
  }

  bool Open(std::string* error) {
    port = client->RegisterPort(kPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | JackPortIsTerminal);
    if (port == nullptr) {
      *error = "the JACK MIDI port could not be made";
      return false;
    }
    if (!client->Add(this)) {
      *error = "the program's JACK client has no room for the MIDI input";
      return false;
    }
    return true;
  }

  void Drain(MidiChunkSink& sink) override {
    MidiChunk chunk;
    // Turned off: what software still sends to the port is let go.
    const bool off = choice == midi_setting::kNoInput;
    while (queue.Pop(&chunk))
      if (!off || chunk.SourceGone()) sink.OnChunk(0, chunk);
  }

  void Poll() override {
    if (!Lost()) Connect();
  }

  std::vector<std::string> Sources() override {
    std::vector<MidiSource> sources;
    client->WithHandle([&](jack_client_t* c) { sources = ListSources(c); });
    return SourceNames(sources);
  }

  void SelectSource(const std::string& source) override {
    choice = source;
    // Let go of everything connected so far; Connect makes what is chosen.
    client->WithHandle([this](jack_client_t* c) {
      const char** connected = jack_port_get_connections(port);
      if (connected == nullptr) return;
      for (const char** p = connected; *p != nullptr; ++p) jack_disconnect(c, *p, jack_port_name(port));
      jack_free(connected);
    });
    Connect();
  }

  std::string ApiName() const override { return "jack"; }
  std::uint64_t Dropped() const override { return queue.Dropped() + jackLost.load(std::memory_order_relaxed); }
  // The server stopped or threw the client out; the client stays to be closed.
  bool Lost() const override { return client->Lost(); }

  // Only copies the cycle's events out.  // JACK's process thread
  void Process(jack_nframes_t frames) noexcept override {
    void* buffer = jack_port_get_buffer(port, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    // What JACK could not fit into the port's buffer this cycle.
    if (const std::uint32_t lost = jack_midi_get_lost_event_count(buffer); lost != 0)
      jackLost.fetch_add(lost, std::memory_order_relaxed);
    // The port mixes its sources into one stream: when one of them goes
    // (killed, unplugged, disconnected), what the port holds is let go. The
    // graph is read without a lock.
    const int connectedNow = jack_port_connected(port);
    const bool gone = connectedNow < connections || goneOwed;
    connections = connectedNow;
    if (count == 0 && !gone) return;
    // Stamped with the clock as the cycle hands the events over: the frame
    // times' mapping to the clock drifts by milliseconds on some drivers
    // (the dummy one by tens), and JACK's clock is not the monotonic one.
    const std::int64_t at = MidiNowUs();
    for (std::uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) == 0) queue.PushBytes(event.buffer, event.size, at);
    }
    // After the cycle's events: a last note-off still counts. A full queue
    // takes it in a later cycle.
    if (gone) goneOwed = !queue.PushGone(at);
    waker.Wake();
  }

 private:
  // Connects every chosen source not yet connected; new ones appear here
  // on the next poll (hot-plug).
  void Connect() {
    client->WithHandle([this](jack_client_t* c) {
      const std::vector<MidiSource> sources = ListSources(c);
      const std::vector<bool> chosen = ChosenSources(sources, choice);
      for (std::size_t i = 0; i < sources.size(); ++i)
        if (chosen[i] && !jack_port_connected_to(port, sources[i].name.c_str()))
          jack_connect(c, sources[i].name.c_str(), jack_port_name(port));
    });
  }

  const std::shared_ptr<JackClient> client;
  MidiWaker& waker;
  jack_port_t* port = nullptr;
  MidiQueue queue;
  std::string choice;
  std::atomic<std::uint64_t> jackLost{0};
  // The process thread's own.
  int connections = 0;
  bool goneOwed = false;
};

}  // namespace

std::unique_ptr<MidiInput> OpenJackMidiInput(MidiWaker& waker, std::string* error) {
  std::string why;
  std::shared_ptr<JackClient> client = JackClient::Shared(&why);
  if (!client) {
    *error = "no JACK server is running";
    return nullptr;
  }
  auto input = std::make_unique<JackMidiInput>(std::move(client), waker);
  if (!input->Open(error)) return nullptr;
  return input;
}

bool ListJackMidiSources(std::FILE* out) {
  std::fprintf(out, "JACK (--midi-api=jack)\n");
  auto write = [out](jack_client_t* client) { WriteMidiSources(out, ListSources(client)); };
  if (std::shared_ptr<JackClient> shared = JackClient::Existing(); shared && shared->WithHandle(write)) return true;
  jack_client_t* look = JackClient::OpenLook();
  if (look == nullptr) {
    std::fprintf(out, "  unavailable: no JACK server is running\n");
    return false;
  }
  write(look);
  JackClient::CloseLook(look);
  return true;
}

}  // namespace tessarine
