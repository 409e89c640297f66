// SPDX-License-Identifier: GPL-3.0-or-later
// The JACK output's process cycle, with the virtual microphone's ports and a
// pass-through connected and recorded, neither allocates, frees nor locks
// while the GUI thread plays keys and turns every knob of the microphone.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "audio/mixer/TestVoice.h"
#include "audio/output/RealServerHelpers.h"
#include "audio/output/SoundSystem.h"
#include "audio/output/ThreadCalls.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/output/jack/JackTestClients.h"
#include "platform/jack/JackClient.h"

namespace tessarine {
namespace {

using namespace test;
using namespace std::chrono_literals;

// The key tone and the tone fed into the microphone lie an octave apart, so the amplitude measured
// at 750 Hz tells of the keys and not of the voice passed through.
constexpr int kKeyHz = 750;
constexpr int kVoiceHz = 1500;

TEST(JackCallbackCalls, TheProcessCycleWithTheMicrophoneNeitherAllocatesFreesNorLocks) {
  JackServer server{true, 128};
  ASSERT_TRUE(server.ready) << "jackd did not start";
  AudioOptions options;
  options.api = "jack";
  std::string error;
  std::unique_ptr<SoundSystem> system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error;
  std::unique_ptr<SoundBuffer> keySample, shotSample;
  std::unique_ptr<SoundBuffer> key = SineVoice(system->Device(), &keySample, kKeyHz, 0.5);
  // 64 frames at 48000 Hz last about 1.3 ms, so a pass is over well within one 10 ms round of the
  // loop below.
  std::unique_ptr<SoundBuffer> shot = MakeMonoVoice(system->Device(), &shotSample, 48000, 64, HalfScaleDc);
  ASSERT_NE(key, nullptr);
  ASSERT_NE(shot, nullptr);
  // Looping, the key keeps sounding to the end of the recording and leaves it to the shot to end a
  // pass.
  key->Play(mixer::kPlayLooping);

  MicrophoneChoice choice;
  choice.on = true;
  choice.passVolume = 40;
  system->Microphone().Apply(choice);
  ASSERT_TRUE(system->Microphone().Made()) << system->Microphone().Status().why;
  TonePlayer voice("tess-test-voice", kVoiceHz, 0.25);
  ASSERT_TRUE(voice.ready);
  ASSERT_TRUE(Shell("jack_connect tess-test-voice:out Tessarine:mic_in_L"));
  Recorder recorder({"mic", "speakers"});
  ASSERT_TRUE(recorder.ready);
  ASSERT_TRUE(recorder.Connect("Tessarine:mic_out_L", 0));
  ASSERT_TRUE(recorder.Connect("Tessarine:outport 0", 1));

  RenderThread render;
  // The listener is set before the shot plays, so the end of its pass cannot be missed; that end
  // is what reveals the thread to watch.
  system->Device().SetPassEndListener(&render);
  shot->Play(0);
  ASSERT_TRUE(WaitFor([&] { return render.known.load(std::memory_order_acquire); }));
  std::this_thread::sleep_for(100ms);  // the cycles after the connections settle
  // Counting starts only now, so what opening, connecting and the first cycles cost is left out.
  WatchThread(render.thread.load());

  const auto end = std::chrono::steady_clock::now() + 1500ms;
  for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
    shot->SetCurrentPosition(0);
    shot->Play(0);
    // The settings repeat after different numbers of rounds (30, 21, 100, 51, 101, 5 and 7), so
    // they keep meeting in new combinations. Volume runs from 0 down to -2900, pan from -5000 to
    // 5000, and the rate from 40000 to 44950.
    key->SetVolume(-(round % 30) * 100);
    key->SetPan((round % 21 - 10) * 500);
    key->SetFrequency(static_cast<std::uint32_t>(40000 + 50 * (round % 100)));
    choice.soundsVolume = 50 + round % 51;
    choice.passVolume = round % 101;
    choice.passMuted = round % 5 == 0;
    choice.hearHere = round % 7 != 0;
    system->Microphone().Apply(choice);
    std::this_thread::sleep_for(10ms);
  }
  key->SetVolume(0);
  // Back to the rate at which the key sounds at 750 Hz; left at 40000 it would sound at 625 Hz and
  // the measurement below would look in the wrong place.
  key->SetFrequency(48000);
  choice = MicrophoneChoice{};
  choice.on = true;
  system->Microphone().Apply(choice);
  std::this_thread::sleep_for(50ms);
  const auto heard = recorder.Record(300);  // the cycles go on, watched still
  StopWatching();
  // The listener is a local of this test, so the device must let go of it before it is gone.
  system->Device().SetPassEndListener(nullptr);

  const ThreadCalls calls = Counted();
  // Zero counts alone would also come from a cycle that carried nothing; the tone on the
  // microphone's left port shows that the watched cycles did the work.
  EXPECT_GT(ToneAmplitude(heard[0], kKeyHz), 0.1) << "the microphone carried the keys";
  EXPECT_EQ(calls.allocations, 0u);
  EXPECT_EQ(calls.frees, 0u);
  EXPECT_EQ(calls.locks, 0u);
  key.reset();
  shot.reset();
  system.reset();
  JackClient::FinishClosing(std::chrono::milliseconds(2000));
}

}  // namespace
}  // namespace tessarine
