// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a tone through a PulseAudio daemon of our own with a null sink,
// recorded from its monitor with parec, and lives through the daemon's
// going away and stalling; the stream at its sink's rate, its buffer; a
// switch between it and a JACK server while a tone plays; RtAudio's rate
// choice. (JACK has an output of its own, tested beside.)
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer/TestVoice.h"
#include "audio/output/RealServerHelpers.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/output/pulse/PulseOutput.h"
#include "audio/output/rtaudio/RtAudioOutput.h"

namespace tessarine {
namespace {

using namespace test;

// A private PulseAudio daemon with one 48 kHz stereo null sink, reached
// through a socket in a fresh directory, so no user session is touched.
class PulseServer {
 public:
  static constexpr const char* kSink = "ci_null";

  PulseServer() {
    char pattern[] = "/tmp/tess-pulse-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    log = dir + "/pulse.log";
    home.push_back(std::make_unique<ScopedEnv>("HOME", dir));
    home.push_back(std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", dir));
    home.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", dir + "/config"));
    home.push_back(std::make_unique<ScopedEnv>("PULSE_SERVER", "unix:" + dir + "/pulse.sock"));
    ready = Launch();
  }

  // Starts the daemon (again) on the same socket; true once its sink plays.
  bool Launch() {
    daemon = SpawnLogged({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                          "--use-pid-file=no", "-L",
                          std::string("module-null-sink sink_name=") + kSink + " rate=48000 channels=2", "-L",
                          "module-native-protocol-unix socket=" + dir + "/pulse.sock auth-anonymous=1"},
                         log);
    if (!WaitFor([] { return Shell("pactl info >/dev/null 2>&1"); })) return false;
    // An idle null sink holds a new stream back for up to two seconds; a
    // silent low-latency stream keeps it running.
    keepAwake = SpawnLogged({"pacat", "--latency-msec=10", "-d", kSink, "--raw", "--format=s16le", "--rate=48000",
                             "--channels=2", "/dev/zero"},
                            log);
    return WaitFor([] {
      const long us = SinkLatencyUs();
      return us >= 0 && us < 100000;
    });
  }

  // Kills the daemon as a crash would.
  void Kill() {
    if (daemon > 0) kill(daemon, SIGKILL);
    Finish(daemon);
    Finish(keepAwake);
    daemon = keepAwake = -1;
  }

  ~PulseServer() {
    Finish(keepAwake);
    Finish(daemon);
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }

  std::string Log() const { return CommandOutput("cat '" + log + "' 2>/dev/null"); }

  // The sink's current latency in microseconds, or -1 when it cannot be read.
  static long SinkLatencyUs() {
    const std::string sinks = CommandOutput("pactl list sinks 2>/dev/null");
    const auto at = sinks.find("Latency: ");
    if (at == std::string::npos) return -1;
    return std::strtol(sinks.c_str() + at + 9, nullptr, 10);
  }

  std::string dir;
  std::string log;
  pid_t daemon = -1;
  pid_t keepAwake = -1;
  bool ready = false;

 private:
  template <typename Condition>
  bool WaitFor(Condition condition) {
    for (int i = 0; i < 100 && daemon > 0; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::vector<std::unique_ptr<ScopedEnv>> home;
};

TEST(RtAudioOutput, PlaysAToneThroughPulseAudio) {
  for (const char* program : {"pulseaudio", "pactl", "pacat", "parec"})
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  PulseServer server;
  ASSERT_TRUE(server.ready) << "pulseaudio did not start or its sink stayed slow\n" << server.Log();
  AudioOptions options;
  options.api = "pulse";
  std::string error;
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  ASSERT_NE(system->Device().OutputRate(), 0u);

  // A looping 1 kHz tone at half scale, 48 periods; Pulse resamples to the
  // sink's 48 kHz whatever rate the stream took.
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);
  // Let the stream's first blocks reach the sink, so the recording holds
  // the tone from its start.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const std::string path = server.dir + "/rec.wav";
  const pid_t recorder = SpawnLogged({"parec", "-d", std::string(PulseServer::kSink) + ".monitor",
                                      "--file-format=wav", "--format=s16le", "--rate=48000", "--channels=2", path},
                                     server.log);
  ASSERT_GT(recorder, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  // parec closes the file, writing the header's sizes, on SIGTERM.
  Finish(recorder);
  system.reset();

  const std::vector<std::int16_t> rec = ReadStereoWav(path);
  ExpectMostlyTone(rec, server.Log());
}

TEST(RtAudioOutput, PulseServerKilledAndRestartedWhilePlaying) {
  for (const char* program : {"pulseaudio", "pactl", "pacat", "parec"})
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  PulseServer server;
  ASSERT_TRUE(server.ready) << "pulseaudio did not start or its sink stayed slow\n" << server.Log();
  KillAndRestartWhilePlaying(server, "pulse", [&] {
    const std::string path = server.dir + "/rec.wav";
    const pid_t recorder = SpawnLogged({"parec", "-d", std::string(PulseServer::kSink) + ".monitor",
                                        "--file-format=wav", "--format=s16le", "--rate=48000", "--channels=2", path},
                                       server.log);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    Finish(recorder);
    return ReadStereoWav(path);
  });
}

std::vector<std::int16_t> RecordPulse(PulseServer& server) {
  const std::string path = server.dir + "/rec.wav";
  const pid_t recorder = SpawnLogged({"parec", "-d", std::string(PulseServer::kSink) + ".monitor", "--file-format=wav",
                                      "--format=s16le", "--rate=48000", "--channels=2", path},
                                     server.log);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  Finish(recorder);
  return ReadStereoWav(path);
}

// The daemon stops for five seconds (SIGSTOP) while the tone plays, with the
// stream's thread held in a write, and then goes on. The lost output is let
// go while its thread is still held: when that thread goes on, what it
// touches must still be there (no crash, no use after free), and the tone
// comes back by itself.
TEST(RtAudioOutput, PulseServerThatStallsIsLivedThrough) {
  for (const char* program : {"pulseaudio", "pactl", "pacat", "parec"})
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  PulseServer server;
  ASSERT_TRUE(server.ready) << "pulseaudio did not start or its sink stayed slow\n" << server.Log();
  AudioOptions options;
  options.api = "pulse";
  std::string error;
  testing::internal::CaptureStderr();
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  ASSERT_FALSE(system->FailedOver());

  ASSERT_EQ(kill(server.daemon, SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));
  const bool noticed = system->FailedOver();
  ASSERT_EQ(kill(server.daemon, SIGCONT), 0);
  EXPECT_TRUE(noticed);
  const bool back = WaitUpTo(std::chrono::milliseconds(20000), [&] { return !system->FailedOver(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<std::int16_t> rec = back ? RecordPulse(server) : std::vector<std::int16_t>{};
  system.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(back) << "the sound did not come back:\n" << err;
  ExpectMostlyTone(rec, server.Log(), " after the stall");
}

// The Pulse client's latency request is put in the environment once, when
// the table is built on the GUI thread; an open (also one on the watch
// thread, while the GUI thread may read the environment) never writes it.
TEST(RtAudioOutput, PulseLatencyIsAskedForOnceWhenTheTableIsBuilt) {
  ScopedEnv pulse("PULSE_SERVER", "unix:/nonexistent/tess-no-pulse");
  ScopedEnv latency("PULSE_LATENCY_MSEC", "");  // put back as it was at the end
  unsetenv("PULSE_LATENCY_MSEC");
  OutputBackends table;
  AddRtAudioBackends(&table);
  const OutputBackend* backend = table.Find("pulse");
  if (backend == nullptr) GTEST_SKIP() << "RtAudio was built without PulseAudio";
  ASSERT_NE(std::getenv("PULSE_LATENCY_MSEC"), nullptr);
  EXPECT_STREQ(std::getenv("PULSE_LATENCY_MSEC"), "10");

  setenv("PULSE_LATENCY_MSEC", "25", 1);  // the user's own stands
  OutputBackends again;
  AddRtAudioBackends(&again);
  EXPECT_STREQ(std::getenv("PULSE_LATENCY_MSEC"), "25");

  unsetenv("PULSE_LATENCY_MSEC");
  std::string error;
  EXPECT_EQ(backend->open(AudioOptions{}, &error), nullptr);
  EXPECT_EQ(std::getenv("PULSE_LATENCY_MSEC"), nullptr) << "an open wrote the environment";
}

// Where the program's own Pulse output is built, it comes first and RtAudio
// adds none beside it, nor its latency request to the environment, which
// libpulse would apply to the native stream over its own small buffer.
TEST(RtAudioOutput, TheNativePulseOutputKeepsRtAudiosAway) {
  ScopedEnv latency("PULSE_LATENCY_MSEC", "");  // put back as it was at the end
  unsetenv("PULSE_LATENCY_MSEC");
  OutputBackends table;
  AddPulseBackend(&table);
  AddRtAudioBackends(&table);
  const auto named =
      std::count_if(table.All().begin(), table.All().end(), [](const OutputBackend& b) { return b.name == "pulse"; });
  EXPECT_EQ(named, 1);
  EXPECT_EQ(std::getenv("PULSE_LATENCY_MSEC"), nullptr);
  EXPECT_NE(table.Find("alsa"), nullptr) << "RtAudio's other outputs are still added";
}

// Each device opens at its own rate: the one a JACK server lists, the one an
// ALSA card prefers; one asked for by name where the device has it.
TEST(RtAudioOutput, TheRateIsTheDevicesOwn) {
  const struct {
    std::vector<unsigned> offered;
    std::uint32_t preferred, wanted, chosen;
  } cases[] = {
      {{44100}, 44100, 0, 44100},      // a JACK server at 44.1 kHz
      {{44100}, 44100, 48000, 44100},  // it has no other
      {{96000}, 96000, 0, 96000},
      {{8000, 44100, 48000, 96000}, 48000, 0, 48000},  // a card at 48 kHz, which offers 44.1 too
      {{8000, 44100, 48000, 96000}, 44100, 0, 44100},  // one at 44.1
      {{8000, 44100, 48000, 96000}, 48000, 96000, 96000},
      {{8000, 44100, 48000, 96000}, 48000, 22050, 48000},  // not offered
      {{32000, 44100}, 0, 0, 44100},                       // no preference
      {{32000, 88200}, 0, 0, 88200},
      {{}, 0, 0, 48000},  // offers any
      {{}, 0, 32000, 32000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.preferred << " " << c.wanted);
    EXPECT_EQ(ChooseOutputRate(c.offered, c.preferred, c.wanted), c.chosen);
  }
}

// The stream opens at the rate of the sink it plays to, which need not be
// the daemon's default sample spec (44.1 kHz here): Pulse resamples
// nothing, and the mix runs at that rate. Each sink below is new to the
// case, so no stream has moved its rate (a null sink takes up the rate of
// the streams it plays).
TEST(RtAudioOutput, PulseStreamOpensAtItsSinksRate) {
  for (const char* program : {"pulseaudio", "pactl", "pacat"})
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  PulseServer server;
  ASSERT_TRUE(server.ready) << "pulseaudio did not start or its sink stayed slow\n" << server.Log();
  const struct {
    const char* newSink;    // loaded for the case at `rate`; "" for none
    const char* pulseSink;  // PULSE_SINK, "" for none
    const char* device;     // --audio-device, "" for none
    std::uint32_t rate;
  } cases[] = {
      {"", "", "", 48000},                   // the default sink
      {"rate32k", "rate32k", "", 32000},     // where libpulse sends a stream given no device
      {"rate96k", "", "Ninety-six", 96000},  // named by a part of its description
      {"rate22k", "", "rate22k", 22050},     // named by its name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.newSink) + " / " + c.pulseSink + " / " + c.device);
    if (*c.newSink != '\0') {
      const std::string description = c.rate == 96000 ? "Ninety-six" : c.newSink;
      ASSERT_TRUE(Shell(std::string("pactl load-module module-null-sink sink_name=") + c.newSink +
                        " rate=" + std::to_string(c.rate) +
                        " channels=2 sink_properties=device.description=" + description + " >/dev/null"));
    }
    std::unique_ptr<ScopedEnv> pulseSink;
    if (*c.pulseSink != '\0') pulseSink = std::make_unique<ScopedEnv>("PULSE_SINK", c.pulseSink);
    AudioOptions options;
    options.api = "pulse";
    options.device = c.device;
    std::string error;
    auto system = OpenSoundSystem(options, &error);
    ASSERT_NE(system, nullptr) << error;
    EXPECT_EQ(system->Device().OutputRate(), c.rate);
    EXPECT_EQ(system->Status().rate, c.rate);
    // What the server says of the stream: our rate, not one it converts from.
    const std::string inputs = CommandOutput("pactl list sink-inputs 2>/dev/null");
    const std::string ours = inputs.substr(inputs.rfind("Sink Input #"));
    EXPECT_NE(ours.find("float32le 2ch " + std::to_string(c.rate) + "Hz"), std::string::npos) << ours;
    EXPECT_NE(ours.find("application.name = \"Tessarine\""), std::string::npos) << ours;
    if (c.rate == 48000) {
      // The latency shown is the server's own for the stream, as pactl tells
      // it: the stream's buffer and the sink's latency (within a block, as
      // the two are read at different moments).
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      const std::string now = CommandOutput("pactl list sink-inputs 2>/dev/null");
      const std::size_t at = now.find("Latency: ", now.rfind("Sink Input #"));
      ASSERT_NE(at, std::string::npos) << now;
      const std::size_t sinkAt = now.find("Sink Latency: ", at);
      ASSERT_NE(sinkAt, std::string::npos) << now;
      const double serverMs = (std::stod(now.substr(at + 9)) + std::stod(now.substr(sinkAt + 14))) / 1000.0;
      const double shownMs = system->Status().latencyFrames * 1000.0 / c.rate;
      EXPECT_GT(shownMs, 0.0);
      EXPECT_NEAR(shownMs, serverMs, 1.5) << now.substr(at, 60);
    }
    system.reset();
  }
}

// The server's sinks are the devices, the default one marked; a sink that
// is not there is refused in words.
TEST(RtAudioOutput, PulseSinksAreTheDevices) {
  for (const char* program : {"pulseaudio", "pactl", "pacat"})
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  PulseServer server;
  ASSERT_TRUE(server.ready) << "pulseaudio did not start or its sink stayed slow\n" << server.Log();
  ASSERT_TRUE(
      Shell("pactl load-module module-null-sink sink_name=second sink_properties=device.description=Second"
            " >/dev/null"));
  const OutputBackend* pulse = AllBackends().Find("pulse");
  ASSERT_NE(pulse, nullptr);
  std::vector<OutputDeviceInfo> sinks;
  std::string error;
  ASSERT_TRUE(pulse->listDevices(&sinks, &error)) << error;
  ASSERT_EQ(sinks.size(), 2u);
  EXPECT_EQ(sinks[0].id, PulseServer::kSink);
  EXPECT_TRUE(sinks[0].isDefault);
  EXPECT_EQ(sinks[1].id, "second");
  EXPECT_EQ(sinks[1].name, "Second");
  EXPECT_FALSE(sinks[1].isDefault);
  AudioOptions options;
  options.device = "no such sink";
  EXPECT_EQ(pulse->open(options, &error), nullptr);
  EXPECT_NE(error.find("no PulseAudio sink named no such sink"), std::string::npos) << error;
}

// Renders silence, late now and then from the `lateFrom`th render on: each
// time long enough for the server's small buffer to run dry.
class LateSilence final : public AudioSource {
 public:
  explicit LateSilence(int lateFrom) : from(lateFrom) {}
  void Render(float* stereo, std::uint32_t frames) noexcept override {
    const int n = renders.fetch_add(1);
    if (late.load() && n >= from && (n - from) % 200 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::fill(stereo, stereo + 2 * frames, 0.0f);
  }
  void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept override {
    std::fill(stereo, stereo + 2 * frames, std::int16_t{0});
  }
  std::atomic<int> renders{0};
  std::atomic<bool> late{true};

 private:
  const int from;
};

// What the server holds of the stream before it sounds, in microseconds:
// its buffer and the sink's latency, as `pactl` says them; -1 when not said.
long PulseLatencyUs() {
  const std::string inputs = CommandOutput("pactl list sink-inputs 2>/dev/null");
  const auto buffer = inputs.rfind("Buffer Latency: ");
  const auto sink = inputs.rfind("Sink Latency: ");
  if (buffer == std::string::npos || sink == std::string::npos) return -1;
  return std::strtol(inputs.c_str() + buffer + 16, nullptr, 10) + std::strtol(inputs.c_str() + sink + 14, nullptr, 10);
}

// An underrun is counted, and the stream asks for a block more buffer, so a
// machine too busy for the smallest buffer soon plays without underruns.
TEST(RtAudioOutput, PulseStreamCountsUnderrunsAndGrowsItsBuffer) {
  for (const char* program : {"pulseaudio", "pactl", "pacat"})
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  PulseServer server;
  ASSERT_TRUE(server.ready) << "pulseaudio did not start or its sink stayed slow\n" << server.Log();
  const OutputBackend* pulse = AllBackends().Find("pulse");
  ASSERT_NE(pulse, nullptr);
  std::string error;
  auto output = pulse->open(AudioOptions{}, &error);
  ASSERT_NE(output, nullptr) << error;
  EXPECT_EQ(output->BlockFrames(), 48u) << "1 ms blocks at 48 kHz";
  LateSilence source(1000);
  ASSERT_TRUE(output->Start(source));
  for (int i = 0; i < 300 && source.renders.load() < 900; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::uint64_t xrunsBefore = output->Xruns();
  auto largestBuffer = [] {
    long most = -1;
    for (int i = 0; i < 8; ++i) {
      most = std::max(most, PulseLatencyUs());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return most;
  };
  const long before = largestBuffer();
  for (int i = 0; i < 500 && output->Xruns() < xrunsBefore + 4; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  source.late = false;
  EXPECT_GE(output->Xruns(), xrunsBefore + 4) << "renders 30 ms late are underruns with a 3 ms buffer";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long after = largestBuffer();
  output->Stop();
  std::printf("pulse latency: %ld us before the underruns, %ld us after\n", before, after);
  EXPECT_GT(before, 0);
  EXPECT_GT(after, before + 1500) << "the buffer did not grow after the underruns";
}

// What jack_rec records of the program's ports for a second.
std::vector<std::int16_t> RecordJack() {
  const std::string path = "/tmp/tess-jackrec-" + std::to_string(getpid()) + ".wav";
  Shell("jack_rec -f " + path + " -d 1 -b 16 'Tessarine:outport 0' 'Tessarine:outport 1' >/dev/null 2>&1");
  std::vector<std::int16_t> rec = ReadStereoWav(path);
  std::remove(path.c_str());
  return rec;
}

// A tone playing through JACK is switched to PulseAudio and back while it
// plays, as "Sound Output..." does: each server plays it in turn.
TEST(RtAudioOutput, SwitchesBetweenRealServersWhilePlaying) {
  for (const char* program : {"pulseaudio", "pactl", "pacat", "parec"})
    if (!OnPath(program)) GTEST_SKIP() << program << " is not installed";
  JackServer jack;
  ASSERT_TRUE(jack.ready) << "jackd did not start";
  PulseServer pulse;
  ASSERT_TRUE(pulse.ready) << "pulseaudio did not start or its sink stayed slow\n" << pulse.Log();
  AudioOptions toJack;
  toJack.api = "jack";
  AudioOptions toPulse;
  toPulse.api = "pulse";
  std::string error;
  auto system = OpenSoundSystem(toJack, &error);
  ASSERT_NE(system, nullptr) << error;
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(mixer::kPlayLooping);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  ASSERT_TRUE(system->Switch(toPulse, AllBackends(), &error)) << error;
  EXPECT_EQ(system->Status().api, "pulse");
  EXPECT_TRUE(system->Status().playing);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string path = pulse.dir + "/rec.wav";
  const pid_t recorder = SpawnLogged({"parec", "-d", std::string(PulseServer::kSink) + ".monitor", "--file-format=wav",
                                      "--format=s16le", "--rate=48000", "--channels=2", path},
                                     pulse.log);
  ASSERT_GT(recorder, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  Finish(recorder);
  ExpectMostlyTone(ReadStereoWav(path), pulse.Log(), " through PulseAudio");

  ASSERT_TRUE(system->Switch(toJack, AllBackends(), &error)) << error;
  EXPECT_EQ(system->Status().backend, "JACK");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ExpectMostlyTone(RecordJack(), "", " back through JACK");
  EXPECT_TRUE(Playing(*voice));
  system.reset();
}

// With nothing to play to, each failure says what is missing and what to do,
// and the sound libraries' own complaints stay off stderr.
TEST(RtAudioOutput, NothingToPlayToIsSaidInWordsAndQuietly) {
  ScopedEnv jack("JACK_DEFAULT_SERVER", "tess-no-such-server");
  ScopedEnv noStart("JACK_NO_START_SERVER", "1");
  ScopedEnv pulse("PULSE_SERVER", "unix:/nonexistent/tess-no-pulse");
  const struct {
    const char* api;
    std::vector<const char*> said;
  } cases[] = {
      {"jack", {"JACK server is not running", "pw-jack"}},
      {"pulse", {"PulseAudio or PipeWire"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.api);
    AudioOptions options;
    options.api = c.api;
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenSoundSystem(options, &error), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const char* words : c.said) EXPECT_NE(error.find(words), std::string::npos) << words << " in " << error;
  }
  // Without an API every server is tried, ALSA last; whatever this machine
  // has, nothing but the program's own words may reach stderr.
  AudioOptions any;
  std::string error;
  testing::internal::CaptureStderr();
  auto system = OpenSoundSystem(any, &error);
  system.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  if (!error.empty()) {
    for (const char* words : {"JACK: the JACK server is not running", "PulseAudio/PipeWire: ", "ALSA: "})
      EXPECT_NE(error.find(words), std::string::npos) << words << " in " << error;
  }
}

}  // namespace
}  // namespace tessarine
