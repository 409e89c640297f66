// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how long a MIDI note-on takes from its arrival on a JACK server
// to the program's KeyDown, through the program's own JACK input, queue,
// eventfd wake and router on a Qt event loop (the GUI thread's path).
//
//   midi_latency [--notes N] [--interval-ms MS]
//
// Needs a running JACK server (midi_latency.sh starts a private one). A
// sender client of its own writes each note-on at the start of a cycle; the
// arrival is the monotonic clock when the program's port takes it in that
// cycle, and the router's KeyDown reads the clock again. Prints the median, 90th and 99th
// percentiles and the maximum in microseconds.
#include <jack/jack.h>
#include <jack/midiport.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "midi/AdapterSupport.h"
#include "midi/MidiRouter.h"
#include "midi/jack/JackMidiInput.h"
#include "platform/qt/QtEventFdWake.h"

namespace tessarine {
namespace {

// The sender: one note-on (then its note-off) each time `due` is raised.
struct Sender {
  jack_client_t* client = nullptr;
  jack_port_t* out = nullptr;
  std::atomic<int> due{0};
  int sent = 0;

  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<Sender*>(arg);
    void* buffer = jack_port_get_buffer(self->out, frames);
    jack_midi_clear_buffer(buffer);
    if (self->due.load(std::memory_order_acquire) > self->sent) {
      const unsigned char on[3] = {0x90, 36, 100};
      const unsigned char off[3] = {0x80, 36, 0};
      jack_midi_event_write(buffer, 0, on, 3);
      jack_midi_event_write(buffer, 0, off, 3);
      ++self->sent;
    }
    return 0;
  }
};

// Notes the delay of each KeyDown after its message's arrival.
class Timing final : public MidiTarget {
 public:
  void MidiKeyDown(int) override { delays.push_back(MidiNowUs() - router->LastArrivalUs()); }
  void MidiKeyUp(int) override {}
  void MidiBend(int) override {}
  void MidiBendEnd() override {}
  void MidiMasterVolume(int) override {}
  void MidiKillAll() override {}
  const MidiRouter* router = nullptr;
  std::vector<std::int64_t> delays;
};

class EventFdWaker final : public MidiWaker {
 public:
  explicit EventFdWaker(QtEventFdWake& guiWake) : wake(guiWake) {}
  void Wake() override { wake.Signal(); }

 private:
  QtEventFdWake& wake;
};

std::int64_t Percentile(std::vector<std::int64_t> v, double p) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

int Run(int argc, char** argv) {
  int notes = 500;
  int intervalMs = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--notes") == 0) notes = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--interval-ms") == 0) intervalMs = std::max(1, std::atoi(argv[i + 1]));
  }
  QCoreApplication app(argc, argv);

  Sender sender;
  jack_status_t status{};
  sender.client = jack_client_open("tess-midi-latency", JackNoStartServer, &status);
  if (sender.client == nullptr) {
    std::fprintf(stderr, "midi_latency: no JACK server is running\n");
    return 1;
  }
  sender.out = jack_port_register(sender.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (sender.out == nullptr || jack_set_process_callback(sender.client, &Sender::Process, &sender) != 0 ||
      jack_activate(sender.client) != 0) {
    std::fprintf(stderr, "midi_latency: the sender did not start\n");
    return 1;
  }

  Timing timing;
  MidiRouter router(timing);
  timing.router = &router;
  std::unique_ptr<MidiInput> input;
  QtEventFdWake drain([&] {
    if (input) router.DrainFrom(*input);
  });
  EventFdWaker waker(drain);
  std::string error;
  input = OpenJackMidiInput(waker, &error);
  if (!input) {
    std::fprintf(stderr, "midi_latency: %s\n", error.c_str());
    return 1;
  }
  input->SelectSource(jack_port_name(sender.out));

  QTimer pace;
  int asked = 0;
  QObject::connect(&pace, &QTimer::timeout, [&] {
    if (asked < notes) {
      sender.due.store(++asked, std::memory_order_release);
    } else if (timing.delays.size() >= static_cast<std::size_t>(notes) || asked++ > notes + 100) {
      app.quit();
    }
  });
  // The connection takes effect from a later cycle: give it a few.
  QTimer::singleShot(200, [&] { pace.start(intervalMs); });
  app.exec();
  input.reset();
  jack_client_close(sender.client);

  if (timing.delays.empty()) {
    std::fprintf(stderr, "midi_latency: no note arrived\n");
    return 1;
  }
  std::printf("note-on to KeyDown over %zu notes (of %d sent), microseconds: median %lld, p90 %lld, p99 %lld, max %lld\n",
              timing.delays.size(), notes, static_cast<long long>(Percentile(timing.delays, 0.5)),
              static_cast<long long>(Percentile(timing.delays, 0.9)),
              static_cast<long long>(Percentile(timing.delays, 0.99)),
              static_cast<long long>(*std::max_element(timing.delays.begin(), timing.delays.end())));
  return 0;
}

}  // namespace
}  // namespace tessarine

int main(int argc, char** argv) { return tessarine::Run(argc, argv); }
