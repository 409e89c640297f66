// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual microphone on a PulseAudio server of the test's own.
#include "audio/output/pulse/PulseMicrophone.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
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

// Starts a private PulseAudio daemon for each test, turns the virtual microphone on, and records
// what a program listening to it would hear. PulseServer owns the daemon, the folder and the tone
// player; the fixture opens a sound system on it and loops the key tone from SetUp on. A test then
// applies a MicrophoneChoice and measures both tones with Heard, or asks the server through pactl
// what exists. The daemon has to be up before the system opens, and the system is closed before
// the daemon ends.
constexpr int kKeyHz = 750;     // the key's tone, at half scale
constexpr int kVoiceHz = 1500;  // the real microphone's, at a quarter
constexpr const char* kFakeMicSink = "tess_fake_mic";
const std::string kFakeMic = std::string(kFakeMicSink) + ".monitor";

// Compares whole lines of the name column (-x), so tess_fake_mic does not match a list that holds
// only tess_fake_mic.monitor.
bool Listed(const std::string& name) {
  return Shell("pactl list sources short 2>/dev/null | cut -f2 | grep -qx " + name);
}
// A yes or no, not a count: 0 when no module carries the owner mark, 1 however many do. An empty
// pactl listing also gives 0, so the answer means something only while the server is up.
int MarkedModules() {
  return std::system("test $(pactl list modules 2>/dev/null | grep -c tessarine.microphone.owner) -eq 0") == 0 ? 0 : 1;
}

// PulseAudio with a null sink for the speakers, in a fresh runtime folder,
// and a second null sink whose monitor stands for the user's microphone
// (a tone plays into it).
class PulseServer {
 public:
  static constexpr const char* kSink = "tess_null";
  // Returns early with ready still false when a program is missing or no folder can be made. With
  // several programs absent, missing names the last one in the list.
  PulseServer() {
    for (const char* program : {"pulseaudio", "pactl", "paplay", "parecord"})
      if (!Shell(std::string("command -v ") + program + " >/dev/null 2>&1")) missing = program;
    if (!missing.empty()) return;
    // mkdtemp writes the real name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/tess-pulsemic-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir = pattern;
    log = dir + "/server.log";
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR"}) setenv(name, dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    // No pactl or paplay command here names a server; they find it through this variable. Start
    // reuses the same socket path, so the value still holds after a restart.
    setenv("PULSE_SERVER", ("unix:" + dir + "/pulse.sock").c_str(), 1);
    unsetenv("PIPEWIRE_REMOTE");
    ready = Start();
  }
  ~PulseServer() {
    Finish(voice);
    Finish(daemon);
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  bool Start() {
    daemon = SpawnLogged(
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no", "-L",
         std::string("module-null-sink sink_name=") + kSink + " rate=48000 channels=2", "-L",
         "module-native-protocol-unix socket=" + dir + "/pulse.sock auth-anonymous=1"},
        log);
    // The spawn returns before the socket answers, so pactl info is polled before the default sink
    // is set.
    return WaitFor([] { return Shell("pactl info >/dev/null 2>&1"); }) &&
           Shell(std::string("pactl set-default-sink ") + kSink);
  }
  void Kill() {
    Finish(voice);
    if (daemon > 0) kill(daemon, SIGKILL);
    Finish(daemon);
    // Forgets the ended processes, so that the destructor does not signal a process number that
    // may since belong to another program.
    daemon = voice = -1;
  }
  // The user's microphone: a tone into a sink of its own, recorded from its monitor.
  bool StartVoice() {
    const std::string wav = dir + "/voice.wav";
    if (!WriteSineWav(wav, kVoiceHz, 0.25, 60)) return false;
    // The sink is loaded only if its monitor is not listed yet; after Kill it is gone with the
    // server and would be loaded again.
    if (!Listed(kFakeMic) && !Shell(std::string("pactl load-module module-null-sink sink_name=") + kFakeMicSink +
                                    " rate=48000 channels=2 sink_properties=device.description=FakeMic >/dev/null"))
      return false;
    voice = SpawnLogged({"paplay", "--device=" + std::string(kFakeMicSink), wav}, log);
    return WaitFor([] { return Listed(kFakeMic); });
  }
  std::string Log() const { return FileText(log); }
  std::string missing, dir, log;
  pid_t daemon = -1;
  pid_t voice = -1;
  bool ready = false;
};

Levels Heard(PulseServer& server, const std::string& source, const char* file) {
  return HeardLevels(server, source, file, 1500, kKeyHz, kVoiceHz);
}

class PulseMicrophoneTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp, so no system is opened and the test body does not run; TearDown
    // then resets empty pointers, which does nothing.
    if (!server.missing.empty()) GTEST_SKIP() << server.missing << " is not installed";
    ASSERT_TRUE(server.ready) << "pulseaudio did not start\n" << server.Log();
    OpenSystem();
  }
  void OpenSystem() {
    AudioOptions options;
    options.api = "pulse";
    options.frames = 256;
    std::string error;
    system = OpenSoundSystem(options, &error);
    ASSERT_NE(system, nullptr) << error << "\n" << server.Log();
    key = SineVoice(system->Device(), &sample, kKeyHz, 0.5);
    ASSERT_NE(key, nullptr);
    key->Play(mixer::kPlayLooping);
  }
  // The key goes before the system whose device made it. The server, a member, is destroyed only
  // after TearDown, so the system closes while its daemon still exists.
  void TearDown() override {
    key.reset();
    system.reset();
  }
  static MicrophoneChoice On(const std::string& source = "") {
    MicrophoneChoice c;
    c.on = true;
    c.source = source;
    return c;
  }

  PulseServer server;
  std::unique_ptr<SoundSystem> system;
  std::unique_ptr<SoundBuffer> sample;
  std::unique_ptr<SoundBuffer> key;
};

TEST_F(PulseMicrophoneTest, ProgramsFindItByNameAndItCarriesTheKeysAndTheRealMicrophoneAtTheirVolumes) {
  ASSERT_TRUE(server.StartVoice()) << server.Log();
  std::vector<std::string> sources;
  std::string error;
  ASSERT_TRUE(ListPulseSources(&sources, &error)) << error;
  EXPECT_EQ(std::find(sources.begin(), sources.end(), kFakeMic), sources.end()) << "monitors are not offered";

  MicrophoneChoice choice = On(kFakeMic);
  choice.soundsVolume = 50;
  choice.passVolume = 40;
  system->Microphone().Apply(choice);
  // Checked without waiting: Apply is expected to have made the microphone by the time it returns.
  // The pass-through is polled for below, as recording before it runs would miss the voice.
  ASSERT_TRUE(system->Microphone().Made()) << system->Microphone().Status().why;
  EXPECT_TRUE(Listed(virtual_microphone::kName));
  EXPECT_TRUE(Shell("pactl list sources | grep -q 'Description: Tessarine Microphone$'"));
  EXPECT_NE(system->Microphone().Status().where.find("PulseAudio"), std::string::npos);
  EXPECT_TRUE(WaitFor([&] { return system->Microphone().Status().passThrough == kFakeMic + " passes through"; }));

  Levels heard = Heard(server, virtual_microphone::kName, "both.wav");
  // The key's 0.5 at volume 50 gives 0.25, and the voice's 0.25 at volume 40 gives 0.10.
  EXPECT_NEAR(heard.keys, 0.5 * 0.5, 0.02);
  EXPECT_NEAR(heard.voice, 0.25 * 0.4, 0.015);

  choice.passMuted = true;
  system->Microphone().Apply(choice);
  heard = Heard(server, virtual_microphone::kName, "muted.wav");
  EXPECT_LT(heard.voice, 0.005);
  // Muting the pass-through must leave the keys at the same 0.25 as before.
  EXPECT_NEAR(heard.keys, 0.25, 0.02);

  system->Microphone().Apply(MicrophoneChoice{});
  EXPECT_FALSE(Listed(virtual_microphone::kName)) << "turned off, it is gone";
  EXPECT_EQ(MarkedModules(), 0) << "and so are its modules";
}

TEST_F(PulseMicrophoneTest, APassThroughSourceThatComesLaterIsPassedThroughOnceItIsThere) {
  MicrophoneChoice choice = On(kFakeMic);
  system->Microphone().Apply(choice);
  ASSERT_TRUE(system->Microphone().Made()) << system->Microphone().Status().why;
  // A missing source does not stop the microphone from being made; only the pass-through waits,
  // and the status says so.
  EXPECT_NE(system->Microphone().Status().passThrough.find("not there"), std::string::npos);
  ASSERT_TRUE(server.StartVoice());
  EXPECT_TRUE(WaitFor([&] { return system->Microphone().Status().passThrough == kFakeMic + " passes through"; }))
      << system->Microphone().Status().passThrough;
  // No passVolume was set, so the voice arrives at its full 0.25.
  EXPECT_NEAR(Heard(server, virtual_microphone::kName, "later.wav").voice, 0.25, 0.02);
}

TEST_F(PulseMicrophoneTest, NotHeardHereTheSpeakersAreSilentButNotTheMicrophone) {
  MicrophoneChoice choice = On();
  choice.hearHere = false;
  system->Microphone().Apply(choice);
  ASSERT_TRUE(system->Microphone().Made()) << system->Microphone().Status().why;
  EXPECT_LT(Heard(server, std::string(PulseServer::kSink) + ".monitor", "speakers.wav").keys, 0.002);
  EXPECT_NEAR(Heard(server, virtual_microphone::kName, "mic.wav").keys, 0.5, 0.02);
}

TEST_F(PulseMicrophoneTest, AKilledServerGivesTheMicrophoneBackWhenItIsStartedAgain) {
  system->Microphone().Apply(On());
  ASSERT_TRUE(system->Microphone().Made());
  server.Kill();
  // The loss has to show first; otherwise the wait after the restart could be met by the old
  // state.
  EXPECT_TRUE(WaitFor([&] { return !system->Microphone().Made(); }, 3s));
  ASSERT_TRUE(server.Start()) << server.Log();
  // Apply is not called again: the system itself must remember the choice. Made is the program's
  // view and Listed the server's, and both have to agree.
  EXPECT_TRUE(WaitFor([&] { return system->Microphone().Made() && Listed(virtual_microphone::kName); }, 15s))
      << system->Microphone().Status().why << "\n"
      << server.Log();
  EXPECT_NEAR(Heard(server, virtual_microphone::kName, "back.wav").keys, 0.5, 0.02);
}

// Uses no fixture, because opening a system is itself what clears leftovers, and that must happen
// only at the end.
TEST(PulseMicrophone, WhatAKilledCopyLeftIsRemovedAtTheNextStartAndAnOrderlyEndLeavesNothing) {
  PulseServer server;
  if (!server.missing.empty()) GTEST_SKIP() << server.missing << " is not installed";
  ASSERT_TRUE(server.ready) << server.Log();
  const std::string out = server.dir + "/holder.log";
  // SIGTERM comes first because the killed holder leaves its microphone behind for the check after
  // the loop; in the other order the second pass would find it already listed.
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "an orderly end" : "killed");
    const pid_t holder = SpawnLogged({TESS_MICROPHONE_HOLDER, "pulse", "750"}, out);
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(WaitFor([] { return Listed(virtual_microphone::kName); }, 10s)) << server.Log();
    kill(holder, signal);
    int status = 0;
    // Once the holder has been reaped, whatever tidying it does at its end is over, so the lists
    // can be read at once.
    waitpid(holder, &status, 0);
    if (signal == SIGTERM) {
      EXPECT_FALSE(Listed(virtual_microphone::kName));
      EXPECT_EQ(MarkedModules(), 0);
    } else {
      EXPECT_TRUE(Listed(virtual_microphone::kName)) << "the server cannot know it was the program's";
    }
  }
  // The next start (an output opened on the server) clears the killed copy's modules.
  AudioOptions options;
  options.api = "pulse";
  std::string error;
  auto system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  EXPECT_FALSE(Listed(virtual_microphone::kName));
  EXPECT_EQ(MarkedModules(), 0);
  // Nothing remains for an explicit removal, as opening the system already did it.
  EXPECT_EQ(RemoveLeftoverPulseMicrophones(), 0);
}

}  // namespace
}  // namespace tessarine
