// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK output against a real JACK server (dummy driver, started here):
// plays a tone and records it back (jack_rec, or a client of the test's own),
// and lives through what a server does while it plays: it stops, stalls,
// changes its period, comes later, names the program anew.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer/TestVoice.h"
#include "audio/output/RealServerHelpers.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/output/jack/JackTestClients.h"
#include "platform/jack/JackClient.h"

namespace tessarine {
namespace {

using namespace test;

// jack_rec's second of the program's two ports.
std::vector<std::int16_t> RecordASecond(const std::string& client = "Tessarine") {
  const std::string path = "/tmp/tess-jackrec-" + std::to_string(getpid()) + ".wav";
  Shell("jack_rec -f " + path + " -d 1 -b 16 '" + client + ":outport 0' '" + client + ":outport 1' >/dev/null 2>&1");
  std::vector<std::int16_t> rec = ReadStereoWav(path);
  std::remove(path.c_str());
  return rec;
}

class SilentSource final : public AudioSource {
 public:
  void Render(float* stereo, std::uint32_t frames) noexcept override { std::fill(stereo, stereo + 2 * frames, 0.0f); }
  void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept override {
    std::fill(stereo, stereo + 2 * frames, std::int16_t{0});
  }
};

// Opens the JACK output as the program does, with a looping tone playing.
struct Playing {
  explicit Playing(HeardEvents* heard = nullptr) {
    AudioOptions options;
    options.api = "jack";
    system = OpenSoundSystem(options, &error);
    if (!system) return;
    if (heard != nullptr) system->SetListener([heard](bool lost, const std::string& text) { heard->Add(lost, text); });
    voice = ToneVoice(system->Device(), &sample);
    if (voice) voice->Play(mixer::kPlayLooping);
  }
  std::string error;
  std::unique_ptr<SoundSystem> system;
  std::unique_ptr<SoundBuffer> sample;
  std::unique_ptr<SoundBuffer> voice;
};

TEST(JackOutput, PlaysAToneThroughJack) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  AudioOptions options;
  options.api = "jack";
  std::string error;
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  EXPECT_EQ(system->Device().OutputRate(), 48000u);

  // A looping 1 kHz tone at half scale, 48 periods.
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);

  const std::string path = "/tmp/tess-jackrec-" + std::to_string(getpid()) + ".wav";
  ASSERT_TRUE(Shell("jack_rec -f " + path + " -d 1 -b 16 'Tessarine:outport 0' 'Tessarine:outport 1' >/dev/null 2>&1"));
  system.reset();

  const std::vector<std::int16_t> rec = ReadStereoWav(path);
  std::remove(path.c_str());

  // The recording holds the tone: strong at 1 kHz, at about half scale.
  ExpectMostlyTone(rec);
}

TEST(JackOutput, ServerThatStopsLeavesTheProgramPlayingOnSilent) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  AudioOptions options;
  options.api = "jack";
  std::string error;
  testing::internal::CaptureStderr();
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  std::unique_ptr<SoundBuffer> sample;
  auto voice =
      test::MakeMonoVoice(system->Device(), &sample, 48000, 4800, [](int) -> std::int16_t { return 0; });  // 100 ms
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Finish(server.pid);
  server.pid = -1;
  // A pass started after the server went still ends and reports so.
  voice->Play(0);
  std::uint32_t status = mixer::kStatusPlaying;
  for (int i = 0; i < 200 && (status & mixer::kStatusPlaying) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    voice->GetStatus(&status);
  }
  EXPECT_EQ(status & mixer::kStatusPlaying, 0u);
  EXPECT_TRUE(system->FailedOver());
  system.reset();  // closing after the server died must not hang
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string message = output_watch::kFailedMessage;
  ASSERT_NE(err.find(message), std::string::npos) << err;
  EXPECT_EQ(err.find(message, err.find(message) + 1), std::string::npos) << err;
}

TEST(JackOutput, JackServerKilledAndRestartedWhilePlaying) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  const std::string path = "/tmp/tess-jackrec-" + std::to_string(getpid()) + ".wav";
  KillAndRestartWhilePlaying(server, "jack", [&] {
    Shell("jack_rec -f " + path + " -d 1 -b 16 'Tessarine:outport 0' 'Tessarine:outport 1' >/dev/null 2>&1");
    std::vector<std::int16_t> rec = ReadStereoWav(path);
    std::remove(path.c_str());
    return rec;
  });
}

// Started with no JACK server: the program waits on the silent clock, and a
// server started later plays the tone without the program doing anything,
// at whatever rate the server runs (the silent clock ran at 48 kHz).
TEST(JackOutput, JackServerStartedLaterIsPlayedThrough) {
  for (const unsigned rate : {48000u, 44100u}) {
    SCOPED_TRACE(rate);
    JackServer server(false);
    AudioOptions options;
    options.api = "jack";
    std::string error;
    ASSERT_EQ(OpenSoundSystem(options, &error), nullptr);
    HeardEvents heard;
    testing::internal::CaptureStderr();
    std::unique_ptr<SoundSystem> system = SoundSystem::WaitFor(options, AllBackends());
    ASSERT_NE(system, nullptr);
    system->SetListener([&heard](bool lost, const std::string& text) { heard.Add(lost, text); });
    ASSERT_TRUE(system->Start());
    std::unique_ptr<SoundBuffer> sample;
    auto voice = ToneVoice(system->Device(), &sample);
    ASSERT_NE(voice, nullptr);
    voice->Play(mixer::kPlayLooping);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(system->FailedOver());

    ASSERT_TRUE(server.Launch(rate)) << "jackd did not start";
    const bool found = WaitUpTo(std::chrono::milliseconds(15000), [&] { return !system->FailedOver(); });
    if (!found) {
      system.reset();
      FAIL() << "the server started later was not played through:\n" << testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(system->Device().OutputRate(), rate);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<std::int16_t> rec = RecordASecond();
    system.reset();
    testing::internal::GetCapturedStderr();
    const auto events = heard.All();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].first);
    EXPECT_FALSE(events[1].first);
    ExpectMostlyTone(rec, "", "", rate);
  }
}

// A JACK server stopped and started again at another rate (44.1 kHz, then
// 48 kHz) is played through again by itself: the mix follows its rate and
// the tone keeps its pitch; nobody is told to start the program again.
TEST(JackOutput, JackServerRestartedAtAnotherRatePlaysAgainAtTheRightPitch) {
  JackServer server(false);
  ASSERT_TRUE(server.Launch(44100)) << "jackd did not start";
  AudioOptions options;
  options.api = "jack";
  std::string error;
  HeardEvents heard;
  testing::internal::CaptureStderr();
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  system->SetListener([&heard](bool lost, const std::string& text) { heard.Add(lost, text); });
  EXPECT_EQ(system->Device().OutputRate(), 44100u);
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ExpectMostlyTone(RecordASecond(), "", " at 44.1 kHz", 44100);
  // Long enough for the output to settle, so a gap in its calls counts.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));

  server.Kill();
  ASSERT_TRUE(WaitUpTo(std::chrono::milliseconds(5000), [&] { return system->FailedOver(); }));
  ASSERT_TRUE(server.Launch(48000)) << "jackd did not start again";
  const bool back = WaitUpTo(std::chrono::milliseconds(20000), [&] { return !system->FailedOver(); });
  if (!back) {
    system.reset();
    FAIL() << "the sound did not come back:\n" << testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(system->Device().OutputRate(), 48000u);
  EXPECT_EQ(system->Status().rate, 48000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::int16_t> rec = RecordASecond();
  std::uint32_t status = 0;
  voice->GetStatus(&status);
  EXPECT_NE(status & mixer::kStatusPlaying, 0u);
  system.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("again to play"), std::string::npos) << err;
  const auto events = heard.All();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].first);
  EXPECT_NE(events[1].second.find("back"), std::string::npos) << events[1].second;
  ExpectMostlyTone(rec, "", " after the restart at 48 kHz", 48000);
}

TEST(JackOutput, NoServerReportsFailure) {
  setenv("JACK_DEFAULT_SERVER", "tess-no-such-server", 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  AudioOptions options;
  options.api = "jack";
  std::string error;
  EXPECT_EQ(OpenSoundSystem(options, &error), nullptr);
  EXPECT_FALSE(error.empty());
  options.api = "no-such-api";
  EXPECT_EQ(OpenSoundSystem(options, &error), nullptr);
}

// A source that is late once, so the server misses a period, and checks on
// every render that denormal floats are flushed to zero.
class LateOnceSource final : public AudioSource {
 public:
  void Render(float* stereo, std::uint32_t frames) noexcept override {
    volatile float tiny = 1e-30f;
    const float product = tiny * 1e-10f;  // a denormal unless flushed
    if (product != 0.0f) denormalSeen.store(true);
    if (renders.fetch_add(1) == 50) std::this_thread::sleep_for(std::chrono::milliseconds(40));
    std::fill(stereo, stereo + 2 * frames, 0.0f);
  }
  void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept override {
    std::fill(stereo, stereo + 2 * frames, std::int16_t{0});
  }
  std::atomic<int> renders{0};
  std::atomic<bool> denormalSeen{false};
};

TEST(JackOutput, CountsXrunsAndRendersWithDenormalsFlushed) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  const OutputBackend* jack = AllBackends().Find("jack");
  ASSERT_NE(jack, nullptr);
  AudioOptions options;
  std::string error;
  auto output = jack->open(options, &error);
  ASSERT_NE(output, nullptr) << error;
  EXPECT_EQ(output->BlockFrames(), 256u) << "the server's period";
  EXPECT_EQ(output->Xruns(), 0u);
  LateOnceSource source;
  ASSERT_TRUE(output->Start(source));
  for (int i = 0; i < 300 && (output->Xruns() == 0 || source.renders.load() <= 60); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  output->Stop();
  EXPECT_GT(source.renders.load(), 50);
  EXPECT_GE(output->Xruns(), 1u) << "a render 40 ms late is an xrun at 256 frames";
  EXPECT_FALSE(source.denormalSeen.load());
}

// A server that stops for five seconds (SIGSTOP) and then goes on: the
// program neither crashes nor opens another client; the silent clock plays
// meanwhile, and the tone comes back on the same client, ports and name.
TEST(JackOutput, StalledServerIsWaitedForAndPlaysAgain) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  HeardEvents heard;
  testing::internal::CaptureStderr();
  Playing play(&heard);
  ASSERT_NE(play.system, nullptr) << play.error;
  ASSERT_NE(play.voice, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // settled
  ASSERT_FALSE(play.system->FailedOver());

  ASSERT_EQ(kill(server.pid, SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  const bool noticed = play.system->FailedOver();
  ASSERT_EQ(kill(server.pid, SIGCONT), 0);
  EXPECT_TRUE(noticed) << "five seconds without calls were not taken for a loss";

  const bool back = WaitUpTo(std::chrono::milliseconds(10000), [&] { return !play.system->FailedOver(); });
  const std::vector<std::int16_t> rec = back ? RecordASecond() : std::vector<std::int16_t>{};
  const std::set<std::string> clients = ClientsWithPorts();
  const std::string name = JackClient::CurrentName();
  play.system.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(back) << "the sound did not come back after the server went on:\n" << err;
  EXPECT_EQ(name, "Tessarine");
  EXPECT_EQ(clients, (std::set<std::string>{"system", "Tessarine"})) << "one client of ours, the first one";
  const auto events = heard.All();
  ASSERT_GE(events.size(), 2u);
  EXPECT_TRUE(events.front().first);
  EXPECT_FALSE(events.back().first);
  EXPECT_NE(events.back().second.find("back"), std::string::npos) << events.back().second;
  ExpectMostlyTone(rec, err, " after the stall");
}

// The server is killed a second after the start, before the output has
// played long enough for a gap in its calls to count: the loss is known
// because JACK tells its clients, well within a second.
TEST(JackOutput, LostServerIsNoticedWithinASecond) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  testing::internal::CaptureStderr();
  Playing play;
  ASSERT_NE(play.system, nullptr) << play.error;
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_FALSE(play.system->FailedOver());
  const auto killed = std::chrono::steady_clock::now();
  kill(server.pid, SIGKILL);
  const bool noticed = WaitUpTo(std::chrono::milliseconds(1000), [&] { return play.system->FailedOver(); });
  const auto after =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count();
  std::printf("jack: the killed server was noticed after %lld ms\n", static_cast<long long>(after));
  server.Kill();
  play.system.reset();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(noticed) << "not noticed within a second";
}

// The period goes 128 -> 256 -> 64 while a tone plays into a client of the
// test's own: the output follows each change on the same client, with the
// same ports and the connection that was made to them, and the sound goes on.
TEST(JackOutput, PeriodChangesAreFollowedOnTheSameClient) {
  JackServer server(true, 128);
  ASSERT_TRUE(server.ready) << "jackd did not start";
  testing::internal::CaptureStderr();
  Playing play;
  ASSERT_NE(play.system, nullptr) << play.error;
  EXPECT_EQ(play.system->Status().blockFrames, 128u);
  Recorder recorder;
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(Shell("jack_connect 'Tessarine:outport 0' '" + recorder.Port() + "'"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const struct { unsigned frames; } steps[] = {{256}, {64}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.frames);
    ASSERT_TRUE(Shell("jack_bufsize " + std::to_string(step.frames) + " >/dev/null"));
    const bool followed =
        WaitUpTo(std::chrono::milliseconds(2000), [&] { return play.system->Status().blockFrames == step.frames; });
    EXPECT_TRUE(followed) << "blocks of " << play.system->Status().blockFrames;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_FALSE(play.system->FailedOver());
    EXPECT_EQ(JackClient::CurrentName(), "Tessarine");
    EXPECT_TRUE(recorder.ConnectedTo("Tessarine:outport 0")) << "the connection to the program was lost";
  }
  EXPECT_EQ(ClientsWithPorts(), (std::set<std::string>{"system", "Tessarine", "tess-test-rec"}));
  bool sounded = false;
  const std::size_t silence = recorder.LongestSilenceAfterSound(&sounded);
  std::printf("jack: the longest silence across the changes was %zu frames\n", silence);
  play.system.reset();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(sounded) << "nothing reached the connected client";
  // A change may cost the server a cycle or two; seconds of silence mean the
  // client was closed and another opened.
  EXPECT_LT(silence, 48000u / 10) << silence << " silent frames in a row";
}

// What the dialog shows as the output's latency is the server's own figure
// for the program's ports, not the device's: here they also play into a
// client of the test's own that declares 1000 frames of its own, so the
// server counts those for them.
TEST(JackOutput, LatencyIsWhatTheServerCountsForThePorts) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  struct Delay {
    static void Latency(jack_latency_callback_mode_t mode, void* arg) {
      if (mode != JackPlaybackLatency) return;
      jack_latency_range_t range{1000, 1000};
      jack_port_set_latency_range(static_cast<jack_port_t*>(arg), JackPlaybackLatency, &range);
    }
  };
  jack_client_t* delay = OpenTestClient("tess-test-delay");
  ASSERT_NE(delay, nullptr);
  jack_port_t* in = jack_port_register(delay, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  ASSERT_NE(in, nullptr);
  jack_set_latency_callback(delay, &Delay::Latency, in);
  ASSERT_EQ(jack_activate(delay), 0);

  const OutputBackend* jack = AllBackends().Find("jack");
  ASSERT_NE(jack, nullptr);
  std::string error;
  auto output = jack->open(AudioOptions{}, &error);
  ASSERT_NE(output, nullptr) << error;
  SilentSource silence;
  ASSERT_TRUE(output->Start(silence));
  const std::uint32_t device = output->LatencyFrames();
  EXPECT_GE(device, 256u) << "at least the period to the dummy device";
  ASSERT_TRUE(Shell("jack_connect 'Tessarine:outport 0' tess-test-delay:in"));
  jack_recompute_total_latencies(delay);
  const bool counted = WaitUpTo(std::chrono::milliseconds(2000), [&] { return output->LatencyFrames() == 1000u; });
  EXPECT_TRUE(counted) << output->LatencyFrames() << " frames";
  output->Stop();
  output.reset();
  jack_client_close(delay);
}

// A second copy on the same server gets another name from it; the output
// says which, so that the window can tell the copies apart.
TEST(JackOutput, TheNameTheServerGaveIsKnown) {
  JackServer server;
  ASSERT_TRUE(server.ready) << "jackd did not start";
  jack_client_t* first = OpenTestClient("Tessarine");
  ASSERT_NE(first, nullptr);
  const OutputBackend* jack = AllBackends().Find("jack");
  ASSERT_NE(jack, nullptr);
  std::string error;
  auto output = jack->open(AudioOptions{}, &error);
  ASSERT_NE(output, nullptr) << error;
  const std::string name = JackClient::CurrentName();
  EXPECT_NE(name, "Tessarine");
  EXPECT_EQ(name.rfind("Tessarine", 0), 0u) << name;
  EXPECT_EQ(ClientsWithPorts().count(name), 1u) << name << " has no ports";
  output.reset();
  jack_client_close(first);
}

}  // namespace
}  // namespace tessarine
