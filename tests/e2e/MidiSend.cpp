// SPDX-License-Identifier: GPL-3.0-or-later
// A JACK MIDI client for the tests: connects to a port and sends messages
// at given times, each at the start of a process cycle.
//
//   tess_midi_send [--ports N] PORT MS:BYTE[,BYTE...][*COUNT] ...
//   tess_midi_send --physical NAME MS:BYTE[,BYTE...][*COUNT] ...
//
// MS counts from the moment the connection stands; bytes are hexadecimal,
// "400:90,3e,64" is a note-on of note 62 at 400 ms; "*COUNT" sends the
// message COUNT times at once (a burst). What does not fit into a cycle's
// port buffer goes out in the next cycles, in order. Exits once all are sent.
// With --ports N the client sends through N ports, all connected to PORT,
// the messages of a cycle dealt out among them in turn (so that together
// they can carry more than one port buffer holds). With --physical the
// client is named NAME, its port is flagged as hardware and it connects
// nothing itself: it waits (up to 10 s) to be connected, as a controller
// plugged in while the program runs is.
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

constexpr std::size_t kMaxPorts = 8;

std::vector<Timed> events;
std::atomic<std::size_t> nextEvent{0};
std::atomic<jack_time_t> startUs{0};
std::vector<jack_port_t*> outs;

int Process(jack_nframes_t frames, void*) {
  void* buffers[kMaxPorts] = {};
  for (std::size_t p = 0; p < outs.size(); ++p) {
    buffers[p] = jack_port_get_buffer(outs[p], frames);
    jack_midi_clear_buffer(buffers[p]);
  }
  const jack_time_t start = startUs.load();
  if (start == 0) return 0;
  const jack_time_t now = jack_get_time();
  std::size_t i = nextEvent.load();
  std::size_t full = 0;  // ports whose buffer took no more this cycle
  for (std::size_t p = 0; i < events.size() && start + events[i].atUs <= now && full < outs.size();
       p = (p + 1) % outs.size()) {
    if (buffers[p] == nullptr) continue;
    // Asked first: a write that fails counts as lost in the buffer, which
    // the receiver then reads, though the message goes out a cycle later.
    if (jack_midi_max_event_size(buffers[p]) < events[i].bytes.size() ||
        jack_midi_event_write(buffers[p], 0, events[i].bytes.data(), events[i].bytes.size()) != 0) {
      buffers[p] = nullptr;
      ++full;
      continue;
    }
    ++i;
  }
  nextEvent.store(i);
  return 0;
}

bool ParseEvent(const std::string& spec, Timed* event, std::size_t* count) {
  const auto star = spec.find('*');
  *count = star == std::string::npos ? 1 : std::strtoull(spec.substr(star + 1).c_str(), nullptr, 10);
  const std::string text = spec.substr(0, star);
  const auto colon = text.find(':');
  if (colon == std::string::npos || *count == 0) return false;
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
  std::size_t ports = 1;
  int arg = 1;
  if (argc > 2 && std::string(argv[1]) == "--ports") {
    ports = std::strtoull(argv[2], nullptr, 10);
    arg = 3;
  }
  const bool physical = argc > arg && std::string(argv[arg]) == "--physical";
  const int first = arg + (physical ? 2 : 1);
  if (argc <= first || ports < 1 || ports > kMaxPorts || (physical && ports != 1)) {
    std::fprintf(stderr, "usage: tess_midi_send [--ports N] [--physical NAME | PORT] MS:BYTE[,BYTE...][*COUNT] ...\n");
    return 2;
  }
  const char* target = argv[first - 1];
  for (int i = first; i < argc; ++i) {
    Timed e;
    std::size_t count = 0;
    if (!ParseEvent(argv[i], &e, &count)) {
      std::fprintf(stderr, "tess_midi_send: bad event %s\n", argv[i]);
      return 2;
    }
    if (!events.empty() && e.atUs < events.back().atUs) {
      std::fprintf(stderr, "tess_midi_send: events must come in time order\n");
      return 2;
    }
    events.insert(events.end(), count, e);
  }
  jack_status_t status{};
  jack_client_t* client = jack_client_open(physical ? target : "tess-midi-send", JackNoStartServer, &status);
  if (client == nullptr) {
    std::fprintf(stderr, "tess_midi_send: no JACK server\n");
    return 1;
  }
  for (std::size_t p = 0; p < ports; ++p) {
    const std::string name = p == 0 ? "out" : "out" + std::to_string(p + 1);
    jack_port_t* out =
        jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                           JackPortIsOutput | (physical ? JackPortIsPhysical | JackPortIsTerminal : 0), 0);
    if (out == nullptr) break;
    outs.push_back(out);
  }
  if (outs.size() != ports || jack_set_process_callback(client, &Process, nullptr) != 0 || jack_activate(client) != 0) {
    std::fprintf(stderr, "tess_midi_send: cannot start the client\n");
    return 1;
  }
  // The program's port may still be on its way.
  bool connected = false;
  std::vector<bool> linked(outs.size(), false);
  for (int tries = 0; tries < (physical ? 200 : 100) && !connected; ++tries) {
    connected = true;
    for (std::size_t p = 0; p < outs.size(); ++p) {
      if (!linked[p])
        linked[p] =
            physical ? jack_port_connected(outs[p]) > 0 : jack_connect(client, jack_port_name(outs[p]), target) == 0;
      connected = connected && linked[p];
    }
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
