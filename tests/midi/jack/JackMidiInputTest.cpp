// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK MIDI input against a real JACK server (dummy driver, started
// here): its port lives on the program's one client, the sound output's, and
// is fed from that client's process cycle.
#include "midi/jack/JackMidiInput.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/output/RealServerHelpers.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/output/jack/JackTestClients.h"
#include "platform/jack/JackClient.h"

namespace tessarine {
namespace {

using namespace test;

// A MIDI client of the test's own that sends one message when asked, at the
// start of its next cycle.
class Sender {
 public:
  Sender() {
    client = OpenTestClient("tess-test-send");
    if (client == nullptr) return;
    out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, &Sender::Process, this);
    ready = out != nullptr && jack_activate(client) == 0;
  }
  ~Sender() {
    if (client != nullptr) jack_client_close(client);
  }
  bool ConnectTo(const std::string& port) { return jack_connect(client, jack_port_name(out), port.c_str()) == 0; }
  void Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    pending.store(std::uint32_t{1} << 24 | std::uint32_t{status} << 16 | std::uint32_t{data1} << 8 | data2,
                  std::memory_order_release);
  }
  bool ready = false;

 private:
  static int Process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<Sender*>(arg);
    void* buffer = jack_port_get_buffer(self->out, frames);
    jack_midi_clear_buffer(buffer);
    const std::uint32_t m = self->pending.exchange(0, std::memory_order_acq_rel);
    if (m != 0) {
      const std::uint8_t bytes[3] = {std::uint8_t(m >> 16), std::uint8_t(m >> 8), std::uint8_t(m)};
      jack_midi_event_write(buffer, 0, bytes, sizeof bytes);
    }
    return 0;
  }
  jack_client_t* client = nullptr;
  jack_port_t* out = nullptr;
  std::atomic<std::uint32_t> pending{0};  // 1 << 24 | the message's three bytes; 0: none
};

class CountingWaker final : public MidiWaker {
 public:
  void Wake() override { wakes.fetch_add(1); }
  std::atomic<int> wakes{0};
};

class Collect final : public MidiChunkSink {
 public:
  void OnChunk(int, const MidiChunk& chunk) override {
    bytes.insert(bytes.end(), chunk.bytes.begin(), chunk.bytes.begin() + chunk.size);
  }
  std::vector<std::uint8_t> bytes;
};

// Sends a note-on through `sender` and drains `input` until it has come.
std::vector<std::uint8_t> RoundTrip(Sender& sender, MidiInput& input, CountingWaker& waker, std::uint8_t note) {
  Collect sink;
  const int before = waker.wakes.load();
  sender.Send(0x90, note, 0x64);
  WaitUpTo(std::chrono::milliseconds(2000), [&] { return waker.wakes.load() != before; });
  input.Drain(sink);
  return sink.bytes;
}

std::unique_ptr<SoundOutput> OpenJackSound(std::string* error) {
  const OutputBackend* jack = AllBackends().Find("jack");
  return jack != nullptr ? jack->open(AudioOptions{}, error) : nullptr;
}

// Sound first, as the program opens them: the MIDI port joins the sound's
// client, and its process cycle feeds the queue.
TEST(JackMidiInput, PortIsOnTheSoundsClientAndFedByIt) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  std::string error;
  auto sound = OpenJackSound(&error);
  ASSERT_NE(sound, nullptr) << error;
  CountingWaker waker;
  auto midi = OpenJackMidiInput(waker, &error);
  ASSERT_NE(midi, nullptr) << error;
  EXPECT_EQ(ClientsWithPorts(), (std::set<std::string>{"system", "Tessarine"}));

  Sender sender;
  ASSERT_TRUE(sender.ready);
  ASSERT_TRUE(sender.ConnectTo("Tessarine:midi_in"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(RoundTrip(sender, *midi, waker, 0x3c), (std::vector<std::uint8_t>{0x90, 0x3c, 0x64}));

  // The sound goes (another output chosen, say): the MIDI input plays on,
  // and a sound that comes back joins the same client again.
  sound.reset();
  EXPECT_EQ(RoundTrip(sender, *midi, waker, 0x3d), (std::vector<std::uint8_t>{0x90, 0x3d, 0x64}));
  sound = OpenJackSound(&error);
  ASSERT_NE(sound, nullptr) << error;
  EXPECT_EQ(JackClient::CurrentName(), "Tessarine");
  EXPECT_EQ(ClientsWithPorts(), (std::set<std::string>{"system", "Tessarine", "tess-test-send"}));
  EXPECT_EQ(RoundTrip(sender, *midi, waker, 0x3e), (std::vector<std::uint8_t>{0x90, 0x3e, 0x64}));
}

// MIDI first (the sound not yet on JACK): the sound output that comes later
// takes its ports on the MIDI input's client, not on a second one.
TEST(JackMidiInput, SoundThatComesLaterJoinsTheSameClient) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  CountingWaker waker;
  std::string error;
  auto midi = OpenJackMidiInput(waker, &error);
  ASSERT_NE(midi, nullptr) << error;
  auto sound = OpenJackSound(&error);
  ASSERT_NE(sound, nullptr) << error;
  EXPECT_EQ(ClientsWithPorts(), (std::set<std::string>{"system", "Tessarine"}));
}

// The server dies and another starts, in the program's order: the lost
// sound is let go and opened again while the lost MIDI input still holds
// the old client (the JACK library must not free that under it), then the
// MIDI input, told it is lost, is opened again and joins the new client.
TEST(JackMidiInput, LostWithItsServerAndOpenedOnTheNext) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  CountingWaker waker;
  std::string error;
  auto sound = OpenJackSound(&error);
  ASSERT_NE(sound, nullptr) << error;
  auto midi = OpenJackMidiInput(waker, &error);
  ASSERT_NE(midi, nullptr) << error;
  kill(server.pid, SIGKILL);
  EXPECT_TRUE(WaitUpTo(std::chrono::milliseconds(2000), [&] { return midi->Lost() && sound->Failed(); }));
  server.Kill();
  ASSERT_TRUE(server.Launch());

  sound.reset();
  sound = OpenJackSound(&error);
  ASSERT_NE(sound, nullptr) << error;
  // The server counts the new ports' latency once their connections stand.
  EXPECT_TRUE(WaitUpTo(std::chrono::milliseconds(2000), [&] { return sound->LatencyFrames() >= 256u; }))
      << "the new client does not answer";
  EXPECT_TRUE(midi->Lost());
  EXPECT_TRUE(midi->Sources().empty()) << "the lost client still lists";
  midi.reset();
  midi = OpenJackMidiInput(waker, &error);
  ASSERT_NE(midi, nullptr) << error;
  EXPECT_FALSE(midi->Lost());
  EXPECT_EQ(JackClient::CurrentName(), "Tessarine");
  EXPECT_EQ(ClientsWithPorts(), (std::set<std::string>{"system", "Tessarine"}));
}

}  // namespace
}  // namespace tessarine
