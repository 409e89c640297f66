// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/output/pipewire/PipeWireOutput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/output/RealServerHelpers.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/output/pipewire/PipeWireServer.h"

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using namespace test;

// Opens the PipeWire output, directly or through OpenSoundSystem, and checks both what reaches the
// null sink and what the output reports about itself. The tone tests share one course: play a
// looping voice, let it run for 300 ms, record the sink with pw-record, end the recorder and judge
// the file. Other tests change the graph's rate or quantum, stop the daemon, leave out the session
// manager or look for a server where there is none. PipeWireServer points the process's
// environment at its own folder, so it has to be constructed before an output is opened.
TEST(PipeWireOutput, PlaysAToneIntoTheDefaultSink) {
  PipeWireServer server;
  REQUIRE_SERVER(server);
  AudioOptions options;
  options.api = "pipewire";
  options.frames = 128;
  std::string error;
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error << "\n" << server.Log();
  EXPECT_EQ(system->Device().OutputRate(), 48000u);
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);
  std::this_thread::sleep_for(300ms);

  const std::string path = server.dir + "/rec.wav";
  // With stream.capture.sink set, pw-record captures what the target sink plays instead of looking
  // for a source such as a microphone.
  const pid_t recorder = SpawnLogged({"pw-record", "-P", "{ stream.capture.sink=true }", "--target",
                                      PipeWireServer::kSink, "--format", "s16", "--rate", "48000", "--channels",
                                      "2", path},
                                     server.log);
  ASSERT_GT(recorder, 0);
  std::this_thread::sleep_for(1200ms);
  // The recorder ends before the sound system is closed, so the file does not take in the silence
  // that follows.
  Finish(recorder);
  system.reset();

  const std::vector<std::int16_t> rec = ReadStereoWav(path);
  ExpectMostlyTone(rec, server.Log());
}

// The stream plays at the rate the graph runs at (48 kHz as a desktop runs
// it, or whatever it is made to run at), so PipeWire resamples nothing; the
// mix follows it, and the tone keeps its pitch. Without a block size asked
// for, the stream asks for a small quantum of its own.
TEST(PipeWireOutput, TheStreamOpensAtTheGraphsRate) {
  PipeWireServer server;
  REQUIRE_SERVER(server);
  // A value of 0 lifts the force and leaves the graph at its default, which is expected to be
  // 48000.
  for (const std::uint32_t forced : {0u, 44100u, 96000u}) {
    SCOPED_TRACE(forced);
    // Set before the output opens, because the rate is compared right after opening, without a
    // wait.
    ASSERT_TRUE(Shell("pw-metadata -n settings 0 clock.force-rate " + std::to_string(forced) + " >/dev/null"));
    const std::uint32_t graphRate = forced != 0 ? forced : 48000;
    AudioOptions options;
    options.api = "pipewire";
    std::string error;
    auto system = OpenSoundSystem(options, &error);
    ASSERT_NE(system, nullptr) << error << "\n" << server.Log();
    EXPECT_EQ(system->Device().OutputRate(), graphRate);
    EXPECT_EQ(system->Status().rate, graphRate);
    EXPECT_NE(system->Status().blockFrames, 0u);
    // The division gives 128 frames at 48000, 117 at 44100 (117.6 cut down) and 256 at 96000; 128
    // frames at 48 kHz last about 2.7 ms.
    EXPECT_LE(system->Status().blockFrames, graphRate / 375) << "the default quantum is about 2.7 ms";
    std::unique_ptr<SoundBuffer> sample;
    auto voice = ToneVoice(system->Device(), &sample);
    ASSERT_NE(voice, nullptr);
    voice->Play(mixer::kPlayLooping);
    std::this_thread::sleep_for(300ms);
    // Recorded at 48 kHz whatever the graph runs at: a 1 kHz tone there.
    const std::string path = server.dir + "/rec-" + std::to_string(forced) + ".wav";
    const pid_t recorder =
        SpawnLogged({"pw-record", "-P", "{ stream.capture.sink=true }", "--target", PipeWireServer::kSink, "--format",
                     "s16", "--rate", "48000", "--channels", "2", path},
                    server.log);
    ASSERT_GT(recorder, 0);
    std::this_thread::sleep_for(1200ms);
    Finish(recorder);
    // Closed within the round, so that the next rate meets a newly opened stream.
    system.reset();
    ExpectMostlyTone(ReadStereoWav(path), server.Log());
  }
  Shell("pw-metadata -n settings 0 clock.force-rate 0 >/dev/null");
}

// A quantum change is routine: the stream takes the new block size in its
// next cycle and plays on, with no loss seen and no new stream.
TEST(PipeWireOutput, AQuantumChangeIsFollowedAndTheToneGoesOn) {
  PipeWireServer server;
  REQUIRE_SERVER(server);
  AudioOptions options;
  options.api = "pipewire";
  std::string error;
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error << "\n" << server.Log();
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);
  std::this_thread::sleep_for(300ms);
  const std::string path = server.dir + "/rec-quantum.wav";
  // One recording spans both changes, so a gap at either switch ends up in the file that is judged
  // at the end.
  const pid_t recorder =
      SpawnLogged({"pw-record", "-P", "{ stream.capture.sink=true }", "--target", PipeWireServer::kSink, "--format",
                   "s16", "--rate", "48000", "--channels", "2", path},
                  server.log);
  ASSERT_GT(recorder, 0);
  std::this_thread::sleep_for(300ms);
  // The block first grows well past the default of about 128 frames at 48 kHz, then shrinks below
  // it, so both directions are covered.
  for (const std::uint32_t quantum : {512u, 64u}) {
    SCOPED_TRACE(quantum);
    ASSERT_TRUE(Shell("pw-metadata -n settings 0 clock.force-quantum " + std::to_string(quantum) + " >/dev/null"));
    // The status follows only once the graph has run a cycle with the new quantum, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return system->Status().blockFrames == quantum; }, 2s))
        << "block " << system->Status().blockFrames;
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(system->Status().playing) << "a quantum change is no lost server";
  }
  Finish(recorder);
  Shell("pw-metadata -n settings 0 clock.force-quantum 0 >/dev/null");
  system.reset();
  ExpectMostlyTone(ReadStereoWav(path), server.Log(), " across two quantum changes");
}

TEST(PipeWireOutput, DevicesAreTheGraphsSinksAndAnUnknownOneIsRefused) {
  PipeWireServer server;
  REQUIRE_SERVER(server);
  std::vector<OutputDeviceInfo> sinks;
  std::string error;
  ASSERT_TRUE(ListPipeWireSinks(&sinks, &error)) << error;
  ASSERT_EQ(sinks.size(), 1u);
  EXPECT_EQ(sinks[0].id, PipeWireServer::kSink);

  struct Case {
    const char* device;
    bool opens;
  };
  // "null" is not among the listed sinks, whose only id is kSink, yet it has to open too. Only the
  // unknown name is refused, and the error must repeat it so that the user can see which device
  // was meant.
  for (const Case& c : {Case{PipeWireServer::kSink, true}, Case{"null", true}, Case{"no such sink", false}}) {
    AudioOptions options;
    options.device = c.device;
    error.clear();
    auto out = OpenPipeWireOutput(options, &error);
    EXPECT_EQ(out != nullptr, c.opens) << c.device << ": " << error;
    if (!c.opens) {
      EXPECT_NE(error.find("no such sink"), std::string::npos) << error;
    }
  }
}

// Counts what it renders, so the test sees the graph pull it.
class CountingSource final : public AudioSource {
 public:
  // Writes silence into interleaved stereo, two floats a frame, but counts frames. Relaxed order
  // is enough because the count guards no other data.
  void Render(float* stereo, std::uint32_t frames) noexcept override {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    rendered.fetch_add(frames, std::memory_order_relaxed);
  }
  // Does not count, so the waits on rendered rely on the output asking for float frames through
  // Render.
  void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept override {
    std::fill(stereo, stereo + 2 * frames, std::int16_t{0});
  }
  std::atomic<std::uint64_t> rendered{0};
};

TEST(PipeWireOutput, AServerThatGoesAwayIsNoticedAndRenderingStops) {
  PipeWireServer server;
  REQUIRE_SERVER(server);
  std::string error;
  auto out = OpenPipeWireOutput(AudioOptions{}, &error);
  ASSERT_NE(out, nullptr) << error;
  CountingSource source;
  ASSERT_TRUE(out->Start(source));
  // 4800 frames are 100 ms at 48 kHz, enough to show that the graph pulls the stream repeatedly
  // and not just once.
  ASSERT_TRUE(WaitFor([&] { return source.rendered.load() >= 4800; })) << "the graph never pulled the stream";
  EXPECT_FALSE(out->Failed());

  server.StopDaemon();
  EXPECT_TRUE(WaitFor([&] { return out->Failed(); }, 1500ms)) << "the lost server went unnoticed";
  // Read only after Failed() is true: from then on not one more frame may be rendered, so the two
  // readings 200 ms apart must be equal.
  const std::uint64_t after = source.rendered.load();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(source.rendered.load(), after);
  // source is declared after out and is destroyed before it, so the output is stopped while the
  // source still exists.
  out->Stop();
}

TEST(PipeWireOutput, SoundResumesByItselfWhenTheServerIsBack) {
  PipeWireServer server;
  REQUIRE_SERVER(server);
  AudioOptions options;
  options.api = "pipewire";
  std::string error;
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  EXPECT_TRUE(system->Status().playing);
  EXPECT_EQ(system->Status().backend, "PipeWire");
  EXPECT_EQ(system->Status().api, "pipewire");  // what "found a sound output" names and MIDI follows

  server.StopDaemon();
  EXPECT_TRUE(WaitFor([&] { return !system->Status().playing; }, 2s)) << "the lost server went unnoticed";
  ASSERT_TRUE(server.StartDaemon()) << server.Log();
  // Nothing is reopened or played here; the sound system has to notice the new daemon and connect
  // by itself.
  EXPECT_TRUE(WaitFor([&] { return system->Status().playing; }, 10s)) << "no sound after the server came back";
  EXPECT_EQ(system->Status().rate, 48000u);
}

TEST(PipeWireOutput, AStreamNobodyLinksIsRefusedSoTheNextServerIsTried) {
  PipeWireServer server(false);  // no session manager: nothing links streams to the sink
  REQUIRE_SERVER(server);
  std::string error;
  EXPECT_EQ(OpenPipeWireOutput(AudioOptions{}, &error), nullptr);
  // The daemon does run in this case, so the error must name the session manager as the cause
  // rather than a server that is not there.
  EXPECT_NE(error.find("session manager"), std::string::npos) << error;
}

TEST(PipeWireOutput, WithoutAServerItSaysSo) {
  // mkdtemp writes the folder's final name over the X characters, so this must be a writable array
  // and not a pointer to a literal.
  char pattern[] = "/tmp/tess-nopipewire-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // The PipeWire library looks for its socket in PIPEWIRE_RUNTIME_DIR and then in XDG_RUNTIME_DIR.
  // Both point at the empty folder, so that a server of the user's own session is not found.
  setenv("PIPEWIRE_RUNTIME_DIR", pattern, 1);
  setenv("XDG_RUNTIME_DIR", pattern, 1);
  std::string error;
  EXPECT_EQ(OpenPipeWireOutput(AudioOptions{}, &error), nullptr);
  EXPECT_NE(error.find("no PipeWire server is running"), std::string::npos) << error;
  std::vector<OutputDeviceInfo> sinks;
  // Listing must fail as well, not succeed with an empty list, so that a caller can tell a missing
  // server from a graph without sinks.
  EXPECT_FALSE(ListPipeWireSinks(&sinks, &error));
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace tessarine
