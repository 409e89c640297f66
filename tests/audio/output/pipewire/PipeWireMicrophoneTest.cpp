// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual microphone on a PipeWire graph of the test's own, recorded as
// programs record it: through the Pulse service.
#include "audio/output/pipewire/PipeWireMicrophone.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <thread>
#include <vector>

#include "audio/output/RealServerHelpers.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/output/pipewire/PipeWireServer.h"

namespace tessarine {
namespace {

using namespace test;

// Uses two pitches, 750 Hz for the program's key and 1500 Hz for a fake source, so that one
// recording gives a separate level for each. The fixture starts the server, then the sound system
// and a looping key; its tests apply a MicrophoneChoice, check the status and compare recorded
// levels with the product of amplitude and volume. Changes made by other processes are polled with
// WaitFor, as they arrive some time after the call that causes them. The last test does without
// the fixture and runs the microphone in a child process, so that it can be ended by a signal.
constexpr int kKeyHz = 750;     // the key's tone, at half scale
constexpr int kVoiceHz = 1500;  // the real microphone's, at a quarter
constexpr const char* kFakeMic = "tess_fake_mic";

// Asks the Pulse service: the second column of pactl's short list is the source's name, and grep
// -x takes whole lines only, so a longer name containing this one does not match.
bool Listed(const char* name) {
  return Shell(std::string("pactl list sources short 2>/dev/null | cut -f2 | grep -qx ") + name);
}
// Asks the PipeWire graph directly instead of the Pulse service. The quotes in the pattern make it
// match a complete JSON string, not part of a longer name.
bool InGraph(const char* name) { return Shell(std::string("pw-dump 2>/dev/null | grep -q '\"") + name + "\"'"); }

// A stream of class Audio/Source playing a tone stands for the user's microphone.
class FakeMicrophone {
 public:
  // Leaves ready false when the file cannot be written or the source does not show up in time;
  // callers check it before they rely on the source.
  explicit FakeMicrophone(PipeWireServer& server) {
    const std::string wav = server.dir + "/voice.wav";
    if (!WriteSineWav(wav, kVoiceHz, 0.25, 60)) return;
    pid = SpawnLogged(
        {"pw-cat", "--playback", "-P", std::string("{ media.class=Audio/Source node.name=") + kFakeMic + " }", wav},
        server.log);
    ready = WaitFor([] { return Listed(kFakeMic); });
  }
  ~FakeMicrophone() { Stop(); }
  // Resetting pid matters because the destructor calls this again after a test has: the old
  // process number may by then belong to another process.
  void Stop() {
    Finish(pid);
    pid = -1;
  }
  pid_t pid = -1;
  bool ready = false;
};

Levels Heard(PipeWireServer& server, const std::string& source, const char* file) {
  return HeardLevels(server, source, file, 1200, kKeyHz, kVoiceHz);
}

class PipeWireMicrophoneTest : public testing::Test {
 protected:
  // A skip or a fatal failure here keeps the test body from running, so the tests use system and
  // key without checking them for null.
  void SetUp() override {
    if (!server.missing.empty()) GTEST_SKIP() << server.missing << " is not installed";
    ASSERT_TRUE(server.ready) << "PipeWire did not start\n" << server.Log();
    AudioOptions options;
    options.api = "pipewire";
    options.frames = 256;
    std::string error;
    system = OpenSoundSystem(options, &error);
    ASSERT_NE(system, nullptr) << error << "\n" << server.Log();
    key = SineVoice(system->Device(), &sample, kKeyHz, 0.5);
    ASSERT_NE(key, nullptr);
    key->Play(mixer::kPlayLooping);
  }
  // Closes the sound system while the server still runs; the server member goes only when the
  // fixture itself is destroyed.
  void TearDown() override {
    key.reset();
    system.reset();
  }
  MicrophoneChoice On(const std::string& source = "") {
    MicrophoneChoice c;
    c.on = true;
    c.source = source;
    return c;
  }

  // The second flag starts the Pulse service, without which neither pactl nor the recordings would
  // reach this graph.
  PipeWireServer server{true, true};
  std::unique_ptr<SoundSystem> system;
  std::unique_ptr<SoundBuffer> sample;
  std::unique_ptr<SoundBuffer> key;
};

TEST_F(PipeWireMicrophoneTest, ProgramsFindItByNameAndItCarriesTheKeysAtItsVolume) {
  EXPECT_FALSE(Listed(virtual_microphone::kName)) << "off until asked for";
  MicrophoneChoice choice = On();
  choice.soundsVolume = 50;
  system->Microphone().Apply(choice);
  ASSERT_TRUE(system->Microphone().Made()) << system->Microphone().Status().why;
  EXPECT_TRUE(Listed(virtual_microphone::kName));
  EXPECT_TRUE(Shell("pactl list sources | grep -q 'Description: Tessarine Microphone'"));
  EXPECT_NE(system->Microphone().Status().where.find("PipeWire"), std::string::npos);

  const Levels heard = Heard(server, virtual_microphone::kName, "keys.wav");
  // The key plays at 0.5 and a soundsVolume of 50 halves it, so about 0.25 is expected.
  EXPECT_NEAR(heard.keys, 0.5 * 0.5, 0.02);
  EXPECT_TRUE(WaitFor([&] { return system->Microphone().Status().recording == false; }))
      << "nothing records from it any more";

  system->Microphone().Apply(MicrophoneChoice{});
  EXPECT_TRUE(WaitFor([] { return !Listed(virtual_microphone::kName); })) << "turned off, it is gone";
}

TEST_F(PipeWireMicrophoneTest, TheRealMicrophonePassesThroughAtItsVolumeAndNotWhenMuted) {
  FakeMicrophone real(server);
  ASSERT_TRUE(real.ready) << server.Log();
  std::vector<std::string> sources;
  std::string error;
  ASSERT_TRUE(ListPipeWireSources(&sources, &error)) << error;
  EXPECT_NE(std::find(sources.begin(), sources.end(), kFakeMic), sources.end());

  MicrophoneChoice choice = On(kFakeMic);
  choice.passVolume = 40;
  choice.soundsVolume = 100;
  system->Microphone().Apply(choice);
  ASSERT_TRUE(system->Microphone().Made()) << system->Microphone().Status().why;
  // Waited for apart from Made(), since the microphone can exist before the real source is linked
  // to it.
  EXPECT_TRUE(WaitFor([&] {
    return system->Microphone().Status().passThrough == std::string(kFakeMic) + " passes through";
  })) << system->Microphone().Status().passThrough;
  Levels heard = Heard(server, virtual_microphone::kName, "pass.wav");
  // The source plays at 0.25 and passVolume 40 leaves 0.4 of that, about 0.1, while the keys stay
  // at 0.5. Muting below must bring the 0.1 under 0.005 and leave the keys alone.
  EXPECT_NEAR(heard.voice, 0.25 * 0.4, 0.015);
  EXPECT_NEAR(heard.keys, 0.5, 0.03);

  choice.passMuted = true;
  system->Microphone().Apply(choice);
  heard = Heard(server, virtual_microphone::kName, "muted.wav");
  EXPECT_LT(heard.voice, 0.005);
  EXPECT_NEAR(heard.keys, 0.5, 0.03);

  // The source goes: said, and back by itself when it returns.
  choice.passMuted = false;
  system->Microphone().Apply(choice);
  real.Stop();
  EXPECT_TRUE(WaitFor([&] { return system->Microphone().Status().passThrough.find("not there") != std::string::npos; }))
      << system->Microphone().Status().passThrough;
  // Makes a new node under the old name. No Apply comes between, so the microphone has to find the
  // source again by its name.
  FakeMicrophone again(server);
  ASSERT_TRUE(again.ready);
  EXPECT_TRUE(WaitFor([&] {
    return system->Microphone().Status().passThrough == std::string(kFakeMic) + " passes through";
  })) << system->Microphone().Status().passThrough;
  heard = Heard(server, virtual_microphone::kName, "back.wav");
  EXPECT_NEAR(heard.voice, 0.25 * 0.4, 0.015);
}

TEST_F(PipeWireMicrophoneTest, NotHeardHereTheSpeakersAreSilentButNotTheMicrophone) {
  MicrophoneChoice choice = On();
  choice.hearHere = false;
  system->Microphone().Apply(choice);
  ASSERT_TRUE(system->Microphone().Made()) << system->Microphone().Status().why;
  // The Pulse service offers what a sink plays as a source named after the sink with ".monitor"
  // added, so recording it measures the speakers.
  const std::string monitor = std::string(PipeWireServer::kSink) + ".monitor";
  EXPECT_LT(Heard(server, monitor, "speakers.wav").keys, 0.002);
  EXPECT_NEAR(Heard(server, virtual_microphone::kName, "mic.wav").keys, 0.5, 0.02);

  choice.hearHere = true;
  system->Microphone().Apply(choice);  // while the key sounds
  EXPECT_NEAR(Heard(server, monitor, "speakers-again.wav").keys, 0.5, 0.02);
}

TEST_F(PipeWireMicrophoneTest, ALostServerGivesTheMicrophoneBackWhenItReturns) {
  system->Microphone().Apply(On());
  ASSERT_TRUE(system->Microphone().Made());
  server.StopDaemon();
  EXPECT_TRUE(WaitFor([&] { return !system->Microphone().Made(); }, 3s));
  ASSERT_TRUE(server.StartDaemon()) << server.Log();
  // Nothing is applied again after the restart, so the earlier choice must have been kept. Both
  // conditions are needed: Made() is the program's own view, Listed() what other programs see.
  EXPECT_TRUE(WaitFor([&] { return system->Microphone().Made() && Listed(virtual_microphone::kName); }, 15s))
      << system->Microphone().Status().why << "\n"
      << server.Log();
  EXPECT_NEAR(Heard(server, virtual_microphone::kName, "back.wav").keys, 0.5, 0.02);
}

TEST(PipeWireMicrophone, NothingOfItRemainsOnceItsProgramHasEndedOrWasKilled) {
  PipeWireServer server(true, true);
  REQUIRE_SERVER(server);
  // A program can catch SIGTERM and clean up, but it cannot catch SIGKILL; then the graph has to
  // drop the node by itself when the connection closes.
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "an orderly end" : "killed");
    const std::string out = server.dir + "/holder.log";
    const pid_t holder = SpawnLogged({TESS_MICROPHONE_HOLDER, "pipewire", "750"}, out);
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(WaitFor([] { return Listed(virtual_microphone::kName); }, 10s)) << server.Log();
    EXPECT_TRUE(InGraph(virtual_microphone::kName));
    kill(holder, signal);
    int status = 0;
    // Reaps the child and makes sure it has ended before the 3 s for its node to vanish begin. The
    // next round uses the same server, so a leftover microphone would satisfy its first wait too
    // early.
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WaitFor([] { return !InGraph(virtual_microphone::kName); }, 3s));
    EXPECT_FALSE(Listed(virtual_microphone::kName));
  }
}

}  // namespace
}  // namespace tessarine
