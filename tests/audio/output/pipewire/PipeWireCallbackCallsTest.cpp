// SPDX-License-Identifier: GPL-3.0-or-later
// The PipeWire output's process callback, with the virtual microphone made
// and recorded, neither allocates, frees nor locks while the GUI thread plays
// keys and turns the microphone's knobs.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer/TestVoice.h"
#include "audio/output/RealServerHelpers.h"
#include "audio/output/SoundSystem.h"
#include "audio/output/ThreadCalls.h"
#include "audio/output/VirtualMicrophone.h"
#include "audio/output/backends/AllBackends.h"
#include "audio/output/pipewire/PipeWireServer.h"

namespace tessarine {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Keeps a looping tone and a short shot voice mixing while a Pulse recorder reads the virtual
// microphone and the test thread changes volumes, pan and microphone settings. A pass end listener
// tells which thread renders, and that thread's calls are counted from just before the changes
// until the recorder is done. The counts mean something only because the recorded tone shows that
// the callback was filling the microphone meanwhile.
constexpr int kKeyHz = 750;

TEST(PipeWireCallbackCalls, TheProcessCallbackWithTheMicrophoneNeitherAllocatesFreesNorLocks) {
  PipeWireServer server{true, true};
  if (!server.missing.empty()) GTEST_SKIP() << server.missing << " is not installed";
  ASSERT_TRUE(server.ready) << "PipeWire did not start\n" << server.Log();
  AudioOptions options;
  options.api = "pipewire";
  options.frames = 256;
  std::string error;
  std::unique_ptr<SoundSystem> system = OpenSoundSystem(options, &error);
  ASSERT_NE(system, nullptr) << error << "\n" << server.Log();
  std::unique_ptr<SoundBuffer> keySample, shotSample;
  std::unique_ptr<SoundBuffer> key = SineVoice(system->Device(), &keySample, kKeyHz, 0.5);
  std::unique_ptr<SoundBuffer> shot = MakeMonoVoice(system->Device(), &shotSample, 48000, 64, HalfScaleDc);
  ASSERT_NE(key, nullptr);
  ASSERT_NE(shot, nullptr);
  key->Play(mixer::kPlayLooping);
  MicrophoneChoice choice;
  choice.on = true;
  system->Microphone().Apply(choice);
  ASSERT_TRUE(system->Microphone().Made()) << system->Microphone().Status().why;

  RenderThread render;
  system->Device().SetPassEndListener(&render);
  shot->Play(0);
  // The shot's pass makes the listener run; render.thread is read only after known is seen set.
  ASSERT_TRUE(WaitFor([&] { return render.known.load(std::memory_order_acquire); })) << server.Log();
  std::vector<std::int16_t> heard;
  std::thread recording(
      [&] { heard = RecordPulseSource(virtual_microphone::kName, server.dir + "/mic.wav", 1500, server.log); });
  // Counting starts only once a recorder is reported and has had 200 ms to settle, so setting it
  // up is not counted.
  ASSERT_TRUE(WaitFor([&] { return system->Microphone().Status().recording; }));
  std::this_thread::sleep_for(200ms);
  WatchThread(render.thread.load());

  for (int round = 0; round < 100; ++round) {
    shot->SetCurrentPosition(0);
    shot->Play(0);
    key->SetVolume(-(round % 10) * 100);
    // The pan runs from -5000 to 5000 in steps of 500: round 0 gives -10 * 500, round 20 gives 10
    // * 500.
    key->SetPan((round % 21 - 10) * 500);
    choice.soundsVolume = 50 + round % 51;
    choice.hearHere = round % 7 != 0;
    system->Microphone().Apply(choice);
    std::this_thread::sleep_for(10ms);
  }
  recording.join();
  StopWatching();
  // The listener is detached because render is declared after system and so is destroyed first.
  system->Device().SetPassEndListener(nullptr);

  const ThreadCalls calls = Counted();
  EXPECT_GT(ToneAmplitude(heard, kKeyHz), 0.05) << "the microphone carried the keys meanwhile";
  EXPECT_EQ(calls.allocations, 0u);
  EXPECT_EQ(calls.frees, 0u);
  EXPECT_EQ(calls.locks, 0u);
}

}  // namespace
}  // namespace tessarine
