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

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using namespace test;

template <class F>
bool WaitFor(F&& ready, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// PipeWire as a desktop runs it, but all of its own: a session bus, the
// daemon and the session manager in a fresh runtime folder, and a null sink
// standing for the speakers.
class PipeWireServer {
 public:
  static constexpr const char* kSink = "tess_null";

  explicit PipeWireServer(bool withSessionManager = true) {
    for (const char* program : {"pipewire", "wireplumber", "dbus-daemon", "pw-cli", "pw-record"})
      if (!Shell(std::string("command -v ") + program + " >/dev/null 2>&1")) missing = program;
    if (!missing.empty()) return;
    char pattern[] = "/tmp/tess-pipewire-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    log = dir + "/server.log";
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "PIPEWIRE_RUNTIME_DIR"}) setenv(name, dir.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/bus").c_str(), 1);
    unsetenv("PIPEWIRE_REMOTE");
    pids.push_back(SpawnLogged({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                "--address=unix:path=" + dir + "/bus"},
                               log));
    if (!WaitFor([&] { return std::filesystem::exists(dir + "/bus"); })) return;
    withManager = withSessionManager;
    ready = StartDaemon();
  }
  ~PipeWireServer() {
    for (auto it = pids.rbegin(); it != pids.rend(); ++it) Finish(*it);
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  void StopDaemon() {
    Finish(daemon);
    pids.erase(std::remove(pids.begin(), pids.end(), daemon), pids.end());  // reaped: its number may come again
    daemon = -1;
  }
  // The daemon, the session manager (unless left out) and the null sink.
  bool StartDaemon() {
    daemon = SpawnLogged({"pipewire"}, log);
    pids.push_back(daemon);
    if (!WaitFor([] { return Shell("pw-cli info 0 >/dev/null 2>&1"); })) return false;
    if (withManager) pids.push_back(SpawnLogged({"wireplumber"}, log));
    const std::string sink = std::string("pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=") +
                             kSink + " media.class=Audio/Sink object.linger=true audio.position=[FL FR] }' >/dev/null 2>&1";
    return Shell(sink) && WaitFor([] { return Shell(std::string("pw-cli ls Node 2>/dev/null | grep -q ") + kSink); });
  }
  std::string Log() const {
    std::string text;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
      char buf[4096];
      for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, got);
      std::fclose(f);
    }
    return text;
  }

  std::string missing;
  std::string dir;
  std::string log;
  std::vector<pid_t> pids;
  pid_t daemon = -1;
  bool withManager = true;
  bool ready = false;
};

#define REQUIRE_SERVER(server)                                                             \
  if (!(server).missing.empty()) GTEST_SKIP() << (server).missing << " is not installed"; \
  ASSERT_TRUE((server).ready) << "PipeWire did not start\n" << (server).Log()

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
  voice->Play(ds::kPlayLooping);
  std::this_thread::sleep_for(300ms);

  const std::string path = server.dir + "/rec.wav";
  const pid_t recorder = SpawnLogged({"pw-record", "-P", "{ stream.capture.sink=true }", "--target",
                                      PipeWireServer::kSink, "--format", "s16", "--rate", "48000", "--channels",
                                      "2", path},
                                     server.log);
  ASSERT_GT(recorder, 0);
  std::this_thread::sleep_for(1200ms);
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
  for (const std::uint32_t forced : {0u, 44100u, 96000u}) {
    SCOPED_TRACE(forced);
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
    EXPECT_LE(system->Status().blockFrames, graphRate / 375) << "the default quantum is about 2.7 ms";
    std::unique_ptr<SoundBuffer> sample;
    auto voice = ToneVoice(system->Device(), &sample);
    ASSERT_NE(voice, nullptr);
    voice->Play(ds::kPlayLooping);
    std::this_thread::sleep_for(300ms);
    // Recorded at 48 kHz whatever the graph runs at: a 1 kHz tone there.
    const std::string path = server.dir + "/rec-" + std::to_string(forced) + ".wav";
    const pid_t recorder = SpawnLogged({"pw-record", "-P", "{ stream.capture.sink=true }", "--target",
                                        PipeWireServer::kSink, "--format", "s16", "--rate", "48000", "--channels",
                                        "2", path},
                                       server.log);
    ASSERT_GT(recorder, 0);
    std::this_thread::sleep_for(1200ms);
    Finish(recorder);
    system.reset();
    ExpectMostlyTone(ReadStereoWav(path), server.Log());
  }
  Shell("pw-metadata -n settings 0 clock.force-rate 0 >/dev/null");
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
  void Render(float* stereo, std::uint32_t frames) noexcept override {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    rendered.fetch_add(frames, std::memory_order_relaxed);
  }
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
  ASSERT_TRUE(WaitFor([&] { return source.rendered.load() >= 4800; })) << "the graph never pulled the stream";
  EXPECT_FALSE(out->Failed());

  server.StopDaemon();
  EXPECT_TRUE(WaitFor([&] { return out->Failed(); }, 1500ms)) << "the lost server went unnoticed";
  const std::uint64_t after = source.rendered.load();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(source.rendered.load(), after);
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
  EXPECT_TRUE(WaitFor([&] { return system->Status().playing; }, 10s)) << "no sound after the server came back";
  EXPECT_EQ(system->Status().rate, 48000u);
}

TEST(PipeWireOutput, AStreamNobodyLinksIsRefusedSoTheNextServerIsTried) {
  PipeWireServer server(false);  // no session manager: nothing links streams to the sink
  REQUIRE_SERVER(server);
  std::string error;
  EXPECT_EQ(OpenPipeWireOutput(AudioOptions{}, &error), nullptr);
  EXPECT_NE(error.find("session manager"), std::string::npos) << error;
}

TEST(PipeWireOutput, WithoutAServerItSaysSo) {
  char pattern[] = "/tmp/tess-nopipewire-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("PIPEWIRE_RUNTIME_DIR", pattern, 1);
  setenv("XDG_RUNTIME_DIR", pattern, 1);
  std::string error;
  EXPECT_EQ(OpenPipeWireOutput(AudioOptions{}, &error), nullptr);
  EXPECT_NE(error.find("no PipeWire server is running"), std::string::npos) << error;
  std::vector<OutputDeviceInfo> sinks;
  EXPECT_FALSE(ListPipeWireSinks(&sinks, &error));
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace tessarine
