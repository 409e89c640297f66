// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK MIDI client for the tests: connects to a port and sends messages
// at given times, each at the start of a process cycle.
//
//   tess_midi_send PORT MS:BYTE[,BYTE...] ...
//   tess_midi_send --physical NAME MS:BYTE[,BYTE...] ...
//
// MS counts from the moment the connection stands; bytes are hexadecimal,
// "400:90,3e,64" is a note-on of note 62 at 400 ms. Exits once all are sent.
// With --physical the client is named NAME, its port is flagged as hardware
// and it connects nothing itself: it waits (up to 10 s) to be connected, as a
// controller plugged in while the program runs is.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Timed {
  jack_time_t atUs = 0;
  std::vector<unsigned char> bytes;
};

std::vector<Timed> events;
std::atomic<std::size_t> nextEvent{0};
std::atomic<jack_time_t> startUs{0};
jack_port_t* out = nullptr;

int Process(jack_nframes_t frames, void*) {
  void* buffer = jack_port_get_buffer(out, frames);
  jack_midi_clear_buffer(buffer);
  const jack_time_t start = startUs.load();
  if (start == 0) return 0;
  const jack_time_t now = jack_get_time();
  std::size_t i = nextEvent.load();
  while (i < events.size() && start + events[i].atUs <= now) {
    jack_midi_event_write(buffer, 0, events[i].bytes.data(), events[i].bytes.size());
    ++i;
  }
  nextEvent.store(i);
  return 0;
}

bool ParseEvent(const std::string& text, Timed* event) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  event->atUs = static_cast<jack_time_t>(std::strtoull(text.substr(0, colon).c_str(), nullptr, 10)) * 1000;
  std::size_t pos = colon + 1;
  while (pos < text.size()) {
    const auto comma = text.find(',', pos);
    const std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    event->bytes.push_back(static_cast<unsigned char>(std::strtoul(part.c_str(), nullptr, 16)));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return !event->bytes.empty();
}

}  // namespace

int main(int argc, char** argv) {
  const bool physical = argc > 1 && std::string(argv[1]) == "--physical";
  const int first = physical ? 3 : 2;
  if (argc <= first) {
    std::fprintf(stderr, "usage: tess_midi_send [--physical NAME | PORT] MS:BYTE[,BYTE...] ...\n");
    return 2;
  }
  const char* target = argv[first - 1];
  for (int i = first; i < argc; ++i) {
    Timed e;
    if (!ParseEvent(argv[i], &e)) {
      std::fprintf(stderr, "tess_midi_send: bad event %s\n", argv[i]);
      return 2;
    }
    if (!events.empty() && e.atUs < events.back().atUs) {
      std::fprintf(stderr, "tess_midi_send: events must come in time order\n");
      return 2;
    }
    events.push_back(e);
  }
  jack_status_t status{};
  jack_client_t* client = jack_client_open(physical ? target : "tess-midi-send", JackNoStartServer, &status);
  if (client == nullptr) {
    std::fprintf(stderr, "tess_midi_send: no JACK server\n");
    return 1;
  }
  out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE,
                           JackPortIsOutput | (physical ? JackPortIsPhysical | JackPortIsTerminal : 0), 0);
  if (out == nullptr || jack_set_process_callback(client, &Process, nullptr) != 0 || jack_activate(client) != 0) {
    std::fprintf(stderr, "tess_midi_send: cannot start the client\n");
    return 1;
  }
  // The program's port may still be on its way.
  bool connected = false;
  for (int tries = 0; tries < (physical ? 200 : 100) && !connected; ++tries) {
    connected = physical ? jack_port_connected(out) > 0 : jack_connect(client, jack_port_name(out), target) == 0;
    if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!connected) {
    std::fprintf(stderr, physical ? "tess_midi_send: %s was never connected\n" : "tess_midi_send: cannot connect to %s\n",
                 target);
    jack_client_close(client);
    return 1;
  }
  // A new connection carries data from a later cycle on: let a few pass.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  startUs.store(jack_get_time());
  const auto limit = std::chrono::steady_clock::now() + std::chrono::microseconds(events.back().atUs) +
                     std::chrono::seconds(5);
  while (nextEvent.load() < events.size() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // One more cycle for the last message to leave.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool all = nextEvent.load() == events.size();
  jack_client_close(client);
  if (!all) std::fprintf(stderr, "tess_midi_send: not every message went out\n");
  return all ? 0 : 1;
}
