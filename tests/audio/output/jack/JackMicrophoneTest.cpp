// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual microphone on a JACK server of the test's own (dummy driver,
// 128 frames): the ports mic_out_L/mic_out_R and mic_in_L/mic_in_R on the
// program's client, recorded and fed by clients of the test's own.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "audio/output/RealServerHelpers.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/output/jack/JackOutput.h"
#include "audio/output/jack/JackTestClients.h"

namespace tessarine {
namespace {

using namespace test;
using namespace std::chrono_literals;

// The two tones differ in pitch so that one recording can be asked for each of them separately:
// ToneAmplitude at 750 Hz finds the key, at 1500 Hz the voice, even when both are mixed on the
// same port.
constexpr int kKeyHz = 750;     // the key's tone, at half scale
constexpr int kVoiceHz = 1500;  // the user's microphone, at a quarter
constexpr const char* kVoiceClient = "tess-test-voice";

// Both sets are compared whole with what PortsOf returns, so a port left over fails a test just as
// a missing one does.
const std::set<std::string> kPlayback{"outport 0", "outport 1"};
const std::set<std::string> kWithMicrophone{"outport 0", "outport 1", "mic_out_L", "mic_out_R", "mic_in_L", "mic_in_R"};

// Each test gets a server, a sound system on it and one sine key that is made but not yet playing;
// the microphone is off until the test applies a choice. The tests change it only through Apply
// and judge it from outside, by the ports, the connections and what a recorder hears.
class JackMicrophoneTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ready) << "jackd did not start";
    AudioOptions options;
    options.api = "jack";
    std::string error;
    system = OpenSoundSystem(options, &error);
    ASSERT_NE(system, nullptr) << error;
    key = SineVoice(system->Device(), &sample, kKeyHz, 0.5);
    ASSERT_NE(key, nullptr);
  }
  void TearDown() override {
    // The key was made from the system's device, so it goes before the system. The server outlives
    // both: it is a member, destroyed only after TearDown has returned.
    key.reset();
    system.reset();
    // A server asked to end while the program's client still closes ends only when killed, seconds later.
    JackClient::FinishClosing(std::chrono::milliseconds(2000));
  }
  MicrophoneKeeper& Mic() { return system->Microphone(); }
  // The fields not set here keep their defaults, and the tests count on them: the sounds and the
  // pass-through go to mic_out at full volume, unmuted, and the keys are also heard on the
  // speakers. An empty source leaves mic_in to be connected by hand.
  static MicrophoneChoice On(const std::string& source = "") {
    MicrophoneChoice c;
    c.on = true;
    c.source = source;
    return c;
  }
  // Made() is asked right after Apply, without waiting: turning on has to be finished when Apply
  // returns. A failed ASSERT in here ends only this helper; the test that called it runs on,
  // already marked as failed.
  void TurnOn(const MicrophoneChoice& choice) {
    Mic().Apply(choice);
    ASSERT_TRUE(Mic().Made()) << Mic().Status().why;
  }
  std::string PassThrough() { return Mic().Status().passThrough; }

  // Declared first and so destroyed last, after everything that may still hold a client on it. The
  // true starts jackd at once; 128 is its period in frames.
  JackServer server{true, 128};
  std::unique_ptr<SoundSystem> system;
  std::unique_ptr<SoundBuffer> sample;
  std::unique_ptr<SoundBuffer> key;
};

TEST_F(JackMicrophoneTest, ItsPortsAreThereWhileItIsOnAndWiredAsBeforeWhenOnAgain) {
  EXPECT_EQ(PortsOf("Tessarine"), kPlayback) << "off until asked for";
  TurnOn(On());
  EXPECT_EQ(PortsOf("Tessarine"), kWithMicrophone);
  MicrophoneStatus status = Mic().Status();
  EXPECT_EQ(status.where, "JACK ports mic_out_L/mic_out_R; pass-through from mic_in_L/mic_in_R");
  EXPECT_FALSE(status.recording);
  EXPECT_EQ(status.recordingWords, "nothing connected to mic_out");
  EXPECT_EQ(status.passThrough, "nothing connected to mic_in: connect your microphone to it");

  Recorder recorder;
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L"));
  TonePlayer voice(kVoiceClient, kVoiceHz, 0.25);
  ASSERT_TRUE(voice.ready);
  // Only the right side is connected: one side is enough for the status to name the source.
  ASSERT_TRUE(Shell("jack_connect tess-test-voice:out Tessarine:mic_in_R"));
  status = Mic().Status();
  EXPECT_TRUE(status.recording);
  EXPECT_EQ(status.recordingWords, "mic_out connected to tess-test-rec:in");
  EXPECT_EQ(status.passThrough, "mic_in connected to tess-test-voice:out");

  // A default choice is off, so applying it is how the tests turn the microphone off.
  Mic().Apply(MicrophoneChoice{});
  EXPECT_FALSE(Mic().Made());
  // Made() is false at once, but the ports are given up to two seconds to disappear from the
  // server.
  EXPECT_TRUE(WaitUpTo(2000ms, [] { return PortsOf("Tessarine") == kPlayback; })) << "turned off, they are gone";
  TurnOn(On());
  EXPECT_EQ(PortsOf("Tessarine"), kWithMicrophone);
  // The recorder and the voice stay open throughout and the test connects neither a second time,
  // so both connections can only have been restored by the program.
  EXPECT_TRUE(WaitUpTo(2000ms, [&] { return recorder.ConnectedTo("Tessarine:mic_out_L"); }))
      << "what was connected to it is connected again";
  EXPECT_TRUE(WaitUpTo(2000ms, [&] { return PassThrough() == "mic_in connected to tess-test-voice:out"; }))
      << PassThrough();
}

// The key's mix at the microphone's volume on both of mic_out's sides, the
// speakers' at the master's: rendered once, in the same cycle, so the key
// starts in the same frame on both.
TEST_F(JackMicrophoneTest, TheKeysReachMicOutAtItsVolumeInTheSpeakersFrame) {
  MicrophoneChoice choice = On();
  // Half of the key's 0.5 is the 0.25 expected on both sides of mic_out; the speakers must stay at
  // 0.5, untouched by this volume.
  choice.soundsVolume = 50;
  TurnOn(choice);
  Recorder recorder({"mic_l", "mic_r", "speakers"});
  ASSERT_TRUE(recorder.ready);
  // The second argument is the recorder's own port, by its place in the list above; the same
  // number later picks the channel in heard and in FirstSound.
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L", 0));
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_R", 1));
  ASSERT_TRUE(recorder.Connect("Tessarine:outport 0", 2));
  std::this_thread::sleep_for(200ms);
  // Taken before the key plays, so that the search for its first frame starts in the silence ahead
  // of it.
  const std::size_t before = recorder.Count();
  key->Play(mixer::kPlayLooping);
  const auto heard = recorder.Record(1000);
  const std::size_t speakers = recorder.FirstSound(2, before);
  // Has to hold before the next comparison means anything: two channels that both stayed silent
  // could agree as well.
  ASSERT_LT(speakers, recorder.Count()) << "the key never reached the speakers";
  EXPECT_EQ(recorder.FirstSound(0, before), speakers) << "the microphone lags the speakers";
  EXPECT_NEAR(ToneAmplitude(heard[0], kKeyHz), 0.25, 0.02);
  EXPECT_NEAR(ToneAmplitude(heard[1], kKeyHz), 0.25, 0.02);
  EXPECT_NEAR(ToneAmplitude(heard[2], kKeyHz), 0.5, 0.02);
  // One clock: the mix is never dropped nor held back on its way.
  EXPECT_EQ(Mic().Feed().Dropped(), 0u);
  EXPECT_EQ(Mic().Feed().HeldBack(), 0u);
}

TEST_F(JackMicrophoneTest, ItsConnectionsAndSoundOutlastAPeriodChange) {
  TurnOn(On());
  key->Play(mixer::kPlayLooping);
  Recorder recorder;
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L"));
  ASSERT_TRUE(Shell("jack_bufsize 256 >/dev/null"));
  EXPECT_TRUE(WaitUpTo(2000ms, [&] { return system->Status().blockFrames == 256u; }));
  // A pause rather than a wait for success: the connection and the ports must still be there once
  // the change has settled, not just at some moment during it.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(recorder.ConnectedTo("Tessarine:mic_out_L"));
  EXPECT_TRUE(Mic().Made());
  EXPECT_NEAR(ToneAmplitude(recorder.Record(600)[0], kKeyHz), 0.5, 0.02);
}

TEST_F(JackMicrophoneTest, WhatIsConnectedToMicInPassesAtItsVolumeAndNotWhenMuted) {
  key->Play(mixer::kPlayLooping);
  MicrophoneChoice choice = On();  // no source: mic_in is connected by hand
  // The voice's 0.25 at 40 percent is 0.1 on mic_out, while the key beside it keeps its 0.5: this
  // volume applies to the pass-through alone.
  choice.passVolume = 40;
  TurnOn(choice);
  TonePlayer voice(kVoiceClient, kVoiceHz, 0.25);
  ASSERT_TRUE(voice.ready);
  ASSERT_TRUE(Shell("jack_connect tess-test-voice:out Tessarine:mic_in_L"));
  Recorder recorder({"mic", "speakers"});
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L", 0));
  ASSERT_TRUE(recorder.Connect("Tessarine:outport 0", 1));
  std::this_thread::sleep_for(100ms);
  auto heard = recorder.Record(600);
  EXPECT_NEAR(ToneAmplitude(heard[0], kVoiceHz), 0.25 * 0.4, 0.01);
  EXPECT_NEAR(ToneAmplitude(heard[0], kKeyHz), 0.5, 0.02);
  EXPECT_LT(ToneAmplitude(heard[1], kVoiceHz), 0.01) << "the pass-through is not the speakers'";

  // The same choice is applied again with one field changed, so the volume of 40 stays set and the
  // mute alone must bring the voice from 0.1 to below 0.005.
  choice.passMuted = true;
  Mic().Apply(choice);
  std::this_thread::sleep_for(50ms);
  heard = recorder.Record(600);
  EXPECT_LT(ToneAmplitude(heard[0], kVoiceHz), 0.005);
  EXPECT_NEAR(ToneAmplitude(heard[0], kKeyHz), 0.5, 0.02);
}

// A chosen source is connected to mic_in for the user: waited for while it
// is not there, both sides from a mono port, undone when another is chosen.
TEST_F(JackMicrophoneTest, AChosenSourceIsConnectedToMicInWhenItIsThere) {
  const std::string port = std::string(kVoiceClient) + ":out";
  // A source that is not there yet must not keep the microphone from being made; TurnOn checks
  // that it was.
  TurnOn(On(port));
  EXPECT_TRUE(WaitUpTo(2000ms, [&] {
    return PassThrough() == "nothing connected to mic_in: connect your microphone to it; " + port +
                                " is not there; connected to mic_in once it is";
  })) << PassThrough();

  TonePlayer voice(kVoiceClient, kVoiceHz, 0.25);
  ASSERT_TRUE(voice.ready);
  // The test runs no jack_connect here: starting the client has to be enough.
  EXPECT_TRUE(WaitUpTo(2000ms, [&] { return PassThrough() == "mic_in connected to " + port; })) << PassThrough();
  std::vector<std::string> sources;
  std::string error;
  ASSERT_TRUE(ListJackMicrophoneSources(&sources, &error)) << error;
  EXPECT_NE(std::find(sources.begin(), sources.end(), port), sources.end());
  EXPECT_EQ(Mic().Sources(), sources);
  // --list-microphone-sources: a running JACK server's, asked for or not.
  for (const char* api : {"jack", ""}) {
    SCOPED_TRACE(api);
    FILE* listed = std::tmpfile();
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(ListMicrophoneSources(listed, api));
    // The stream was just written to; C requires a repositioning before it may be read.
    std::rewind(listed);
    std::string text;
    for (int ch; (ch = std::fgetc(listed)) != EOF;) text += static_cast<char>(ch);
    std::fclose(listed);
    // With the newline, a longer port name that merely begins like this one does not count.
    EXPECT_NE(text.find(port + "\n"), std::string::npos) << text;
  }
  Recorder recorder({"mic_l", "mic_r"});
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L", 0));
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_R", 1));
  std::this_thread::sleep_for(100ms);
  const auto heard = recorder.Record(600);
  // The single mono port arrives at its full 0.25 on each side, not shared out between them.
  EXPECT_NEAR(ToneAmplitude(heard[0], kVoiceHz), 0.25, 0.015);
  EXPECT_NEAR(ToneAmplitude(heard[1], kVoiceHz), 0.25, 0.015);

  // Still on, only without a source. The voice client keeps running, so mic_in can become free
  // only by being disconnected.
  Mic().Apply(On());
  EXPECT_TRUE(
      WaitUpTo(2000ms, [&] { return PassThrough() == "nothing connected to mic_in: connect your microphone to it"; }))
      << "the connection made for the source was undone: " << PassThrough();
  Mic().Apply(On(kVoiceClient));  // a client's name takes its outputs
  EXPECT_TRUE(WaitUpTo(2000ms, [&] { return PassThrough() == "mic_in connected to " + port; })) << PassThrough();
}

TEST_F(JackMicrophoneTest, NotHeardHereTheSpeakersAreSilentButNotMicOut) {
  key->Play(mixer::kPlayLooping);
  MicrophoneChoice choice = On();
  choice.hearHere = false;
  TurnOn(choice);
  Recorder recorder({"mic", "speakers"});
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L", 0));
  ASSERT_TRUE(recorder.Connect("Tessarine:outport 0", 1));
  std::this_thread::sleep_for(100ms);
  auto heard = recorder.Record(600);
  EXPECT_NEAR(ToneAmplitude(heard[0], kKeyHz), 0.5, 0.02);
  EXPECT_LT(ToneAmplitude(heard[1], kKeyHz), 0.002);

  // The key is not played again: it has to have gone on sounding unheard, and be back on the
  // speakers from the choice alone.
  choice.hearHere = true;
  Mic().Apply(choice);
  std::this_thread::sleep_for(50ms);
  heard = recorder.Record(600);
  EXPECT_NEAR(ToneAmplitude(heard[1], kKeyHz), 0.5, 0.02);
}

// Its ports come and go on the output's own client, which plays on.
TEST_F(JackMicrophoneTest, TurningItOnAndOffWhileAKeySoundsLeavesNoGapOnTheSpeakers) {
  Recorder recorder;
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:outport 0"));
  key->Play(mixer::kPlayLooping);
  std::this_thread::sleep_for(200ms);
  // The count so far, so that the line printed below gives only the xruns of the four rounds. They
  // are reported, not tested.
  const std::uint64_t xruns = system->Status().xruns;
  for (int i = 0; i < 4; ++i) {
    TurnOn(On());
    std::this_thread::sleep_for(150ms);
    Mic().Apply(MicrophoneChoice{});
    std::this_thread::sleep_for(150ms);
  }
  bool sounded = false;
  // Counting starts at the first sound, so the quiet between connecting and the key's start is no
  // gap. Without any sound the figure would prove nothing, hence the check of sounded before it is
  // used.
  const std::size_t gap = recorder.LongestSilenceAfterSound(&sounded);
  std::printf("jack: the longest silence on the speakers while the microphone came and went: %zu frames, %llu xruns\n",
              gap, static_cast<unsigned long long>(system->Status().xruns - xruns));
  ASSERT_TRUE(sounded);
  EXPECT_LT(gap, 128u) << "a period of silence";
}

TEST_F(JackMicrophoneTest, ALostServerGivesItsPortsBackWithTheOutput) {
  testing::internal::CaptureStderr();
  key->Play(mixer::kPlayLooping);
  TurnOn(On());
  server.Kill();
  // Both must hold at the same moment: the output has failed over and the microphone is no longer
  // made.
  EXPECT_TRUE(WaitUpTo(3000ms, [&] { return system->FailedOver() && !Mic().Made(); }));
  ASSERT_TRUE(server.Launch()) << "the server did not start again";
  // Kept in a variable so that the capture of stderr is closed before an ASSERT can leave the
  // test, and its text can go into the message.
  const bool back = WaitUpTo(15000ms, [&] { return !system->FailedOver() && Mic().Made(); });
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(back) << Mic().Status().why << "\n" << err;
  EXPECT_EQ(PortsOf("Tessarine"), kWithMicrophone);
  // Opened only now, because a JACK client belongs to the server it was opened on and the first
  // one was killed.
  Recorder recorder;
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L"));
  std::this_thread::sleep_for(100ms);
  // Nobody played the key again after the loss; it has looped on through it.
  EXPECT_NEAR(ToneAmplitude(recorder.Record(600)[0], kKeyHz), 0.5, 0.02);
}

// A server that stops for a while (SIGSTOP) takes the microphone along with
// the output; when it goes on, the same output plays again and the
// microphone is back on it, connected as it was.
TEST_F(JackMicrophoneTest, AfterAStalledServerItIsBackConnectedAsItWas) {
  testing::internal::CaptureStderr();
  key->Play(mixer::kPlayLooping);
  TurnOn(On());
  Recorder recorder;
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L"));
  std::this_thread::sleep_for(100ms);  // the server takes a connection in at its next cycle
  ASSERT_EQ(kill(server.pid, SIGSTOP), 0);
  // Not asserted here: leaving the test now would leave the server stopped. SIGCONT has to be sent
  // whatever the wait found, and the result is checked further down.
  const bool noticed = WaitUpTo(5000ms, [&] { return system->FailedOver() && !Mic().Made(); });
  ASSERT_EQ(kill(server.pid, SIGCONT), 0);
  const bool back = WaitUpTo(10000ms, [&] { return !system->FailedOver() && Mic().Made(); });
  // The same recorder as before the stall, since the server process lived on. The test does not
  // connect it again, so a connection found here was kept or restored without its help.
  const bool connected = WaitUpTo(2000ms, [&] { return recorder.ConnectedTo("Tessarine:mic_out_L"); });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(noticed) << "the stall was not taken for a loss";
  ASSERT_TRUE(back) << Mic().Status().why << "\n" << err;
  EXPECT_TRUE(connected) << "the connection to mic_out was not made again";
  std::this_thread::sleep_for(100ms);
  EXPECT_NEAR(ToneAmplitude(recorder.Record(600)[0], kKeyHz), 0.5, 0.02);
}

}  // namespace
}  // namespace tessarine
