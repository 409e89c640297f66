// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a tone through a real JACK server (dummy driver, started here) and
// records it back with jack_rec; likewise through a PulseAudio daemon of our
// own with a null sink, recorded from its monitor with parec.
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
#include "audio/output/rtaudio/RtAudioOutput.h"

namespace tessarine {
namespace {

using namespace test;

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

bool OnPath(const std::string& program) { return Shell("command -v " + program + " >/dev/null 2>&1"); }

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, got);
    pclose(pipe);
  }
  return out;
}

// Sets an environment variable for the life of the object, then puts back
// what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* n, const std::string& value) : name(n) {
    if (const char* old = std::getenv(n)) previous = old;
    hadPrevious = std::getenv(n) != nullptr;
    setenv(n, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (hadPrevious)
      setenv(name, previous.c_str(), 1);
    else
      unsetenv(name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name;
  std::string previous;
  bool hadPrevious = false;
};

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

class JackServer {
 public:
  explicit JackServer(bool launch = true) {
    name = "tess-test-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    if (launch) ready = Launch();
  }
  ~JackServer() { Finish(pid); }
  // Starts the server (again) under the same name; true once it answers.
  bool Launch(std::uint32_t rate = 48000) {
    pid = Spawn({"jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", std::to_string(rate), "-p", "256"});
    for (int i = 0; i < 100 && pid > 0; ++i) {
      if (Shell("jack_lsp >/dev/null 2>&1")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Kill() {
    Finish(pid);
    pid = -1;
  }
  std::string name;
  pid_t pid = -1;
  bool ready = false;
};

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

TEST(RtAudioOutput, PlaysAToneThroughJack) {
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
  voice->Play(ds::kPlayLooping);

  const std::string path = "/tmp/tess-jackrec-" + std::to_string(getpid()) + ".wav";
  ASSERT_TRUE(Shell("jack_rec -f " + path + " -d 1 -b 16 'Tessarine:outport 0' 'Tessarine:outport 1' >/dev/null 2>&1"));
  system.reset();

  const std::vector<std::int16_t> rec = ReadStereoWav(path);
  std::remove(path.c_str());

  // The recording holds the tone: strong at 1 kHz, at about half scale.
  ExpectMostlyTone(rec);
}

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
  voice->Play(ds::kPlayLooping);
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

TEST(RtAudioOutput, ServerThatStopsLeavesTheProgramPlayingOnSilent) {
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
  voice->Play(ds::kPlayLooping);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Finish(server.pid);
  server.pid = -1;
  // A pass started after the server went still ends and reports so.
  voice->Play(0);
  std::uint32_t status = ds::kStatusPlaying;
  for (int i = 0; i < 200 && (status & ds::kStatusPlaying) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    voice->GetStatus(&status);
  }
  EXPECT_EQ(status & ds::kStatusPlaying, 0u);
  EXPECT_TRUE(system->FailedOver());
  system.reset();  // closing after the server died must not hang
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string message = output_watch::kFailedMessage;
  ASSERT_NE(err.find(message), std::string::npos) << err;
  EXPECT_EQ(err.find(message, err.find(message) + 1), std::string::npos) << err;
}

// What the sound system told its listener, in order.
class HeardEvents {
 public:
  void Add(bool lost, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    events.emplace_back(lost, text);
  }
  std::vector<std::pair<bool, std::string>> All() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }

 private:
  std::mutex mutex;
  std::vector<std::pair<bool, std::string>> events;
};

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename Condition>
bool WaitUpTo(std::chrono::milliseconds limit, Condition done) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Plays a tone through `api`, kills the server, and starts it again: while
// it is away no thread spins, the window is told, and the tone comes back by
// itself. `record` gets about a second of what the server plays.
template <typename Server, typename Record>
void KillAndRestartWhilePlaying(Server& server, const char* api, Record record) {
  AudioOptions options;
  options.api = api;
  std::string error;
  HeardEvents heard;  // before the system, which may tell it to the end
  testing::internal::CaptureStderr();
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  system->SetListener([&heard](bool lost, const std::string& text) { heard.Add(lost, text); });
  std::unique_ptr<SoundBuffer> sample;
  auto voice = ToneVoice(system->Device(), &sample);
  ASSERT_NE(voice, nullptr);
  voice->Play(ds::kPlayLooping);
  // Long enough for the output to settle, so a gap in its calls counts.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  EXPECT_FALSE(system->FailedOver());

  server.Kill();
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUpTo(std::chrono::milliseconds(5000), [&] { return system->FailedOver(); }));
  const auto noticed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  std::printf("%s: the lost server was noticed after %lld ms\n", api, static_cast<long long>(noticed.count()));
  std::fflush(stdout);
  ASSERT_FALSE(heard.All().empty());
  EXPECT_TRUE(heard.All().front().first) << "the first word is of the loss";
  EXPECT_FALSE(system->Status().playing);

  // While the server is away the silent clock plays and the retries come
  // every second or two: a small fraction of one core, where a thread
  // spinning in failing writes would take all of it.
  const double cpuBefore = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  std::printf("%s: %.3f s of CPU in 2 s without the server\n", api, cpu);
  EXPECT_LT(cpu, 0.5) << "a thread spins while the server is away";

  ASSERT_TRUE(server.Launch()) << "the server did not start again";
  const bool back =
      WaitUpTo(std::chrono::milliseconds(20000), [&] { return !system->FailedOver() && heard.All().size() >= 2; });
  if (!back) {
    system.reset();
    FAIL() << "the sound did not come back:\n" << testing::internal::GetCapturedStderr();
  }
  const auto events = heard.All();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[1].first);
  EXPECT_NE(events[1].second.find("back"), std::string::npos) << events[1].second;
  EXPECT_TRUE(system->Status().playing);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const std::vector<std::int16_t> rec = record();
  system.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(output_watch::kFailedMessage), std::string::npos) << err;
  EXPECT_NE(err.find(output_watch::kBackMessage), std::string::npos) << err;
  ExpectMostlyTone(rec, "", " after the restart");
}

TEST(RtAudioOutput, JackServerKilledAndRestartedWhilePlaying) {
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

bool Playing(SoundBuffer& voice) {
  std::uint32_t status = 0;
  voice.GetStatus(&status);
  return (status & ds::kStatusPlaying) != 0;
}

// What jack_rec records of the program's ports for a second.
std::vector<std::int16_t> RecordJack() {
  const std::string path = "/tmp/tess-jackrec-" + std::to_string(getpid()) + ".wav";
  Shell("jack_rec -f " + path + " -d 1 -b 16 'Tessarine:outport 0' 'Tessarine:outport 1' >/dev/null 2>&1");
  std::vector<std::int16_t> rec = ReadStereoWav(path);
  std::remove(path.c_str());
  return rec;
}

// Started with no JACK server: the program waits on the silent clock, and a
// server started later plays the tone without the program doing anything,
// at whatever rate the server runs (the silent clock ran at 48 kHz).
TEST(RtAudioOutput, JackServerStartedLaterIsPlayedThrough) {
  for (const std::uint32_t rate : {48000u, 44100u}) {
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
    voice->Play(ds::kPlayLooping);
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
    const std::vector<std::int16_t> rec = RecordJack();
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
TEST(RtAudioOutput, JackServerRestartedAtAnotherRatePlaysAgainAtTheRightPitch) {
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
  voice->Play(ds::kPlayLooping);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ExpectMostlyTone(RecordJack(), "", " at 44.1 kHz", 44100);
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
  const std::vector<std::int16_t> rec = RecordJack();
  EXPECT_TRUE(Playing(*voice));
  system.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("again to play"), std::string::npos) << err;
  const auto events = heard.All();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(events[0].first);
  EXPECT_NE(events[1].second.find("back"), std::string::npos) << events[1].second;
  ExpectMostlyTone(rec, "", " after the restart at 48 kHz", 48000);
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
  voice->Play(ds::kPlayLooping);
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

TEST(RtAudioOutput, NoServerReportsFailure) {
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

TEST(RtAudioOutput, CountsXrunsAndRendersWithDenormalsFlushed) {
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

}  // namespace
}  // namespace tessarine
