// SPDX-License-Identifier: GPL-3.0-or-later
// Plays a tone through a PulseAudio daemon of our own with a null sink,
// recorded from its monitor with parec, and lives through the daemon's
// going away and stalling. (JACK has an output of its own, tested beside.)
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
  voice->Play(ds::kPlayLooping);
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
