// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a sound system with its virtual microphone open, a tone sounding as a
// key would, until SIGTERM (an orderly end) or SIGKILL. For the tests that
// look at what is left of the microphone once its program is gone.
//
//   tess_microphone_holder API HZ [SOURCE]
//
// Prints "ready" once the microphone is made.
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "audio/mixer/TestVoice.h"
#include "audio/output/backends/AllBackends.h"

int main(int argc, char** argv) {
  using namespace tessarine;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s API HZ [SOURCE]\n", argv[0]);
    return 2;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before any thread starts

  AudioOptions options;
  options.api = argv[1];
  options.frames = 256;
  std::string error;
  auto system = OpenSoundSystem(options, &error);
  if (!system) {
    std::fprintf(stderr, "no sound: %s\n", error.c_str());
    return 1;
  }
  const int hz = std::atoi(argv[2]);
  std::unique_ptr<SoundBuffer> sample;
  auto voice = test::MakeMonoVoice(system->Device(), &sample, 48000, 48000, [hz](int i) {
    return static_cast<std::int16_t>(16384 * std::sin(2 * M_PI * hz * i / 48000.0));
  });
  if (!voice) return 1;
  voice->Play(ds::kPlayLooping);
  MicrophoneChoice choice;
  choice.on = true;
  if (argc > 3) choice.source = argv[3];
  system->Microphone().Apply(choice);
  if (!system->Microphone().Made()) {
    std::fprintf(stderr, "no microphone: %s\n", system->Microphone().Status().why.c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  int got = 0;
  sigwait(&signals, &got);
  MicrophoneFeed& feed = system->Microphone().Feed();
  std::fprintf(stderr, "pulls %llu mix frames %llu dropped %llu held back %llu\n",
               static_cast<unsigned long long>(feed.Pulls()), static_cast<unsigned long long>(feed.MixFrames()),
               static_cast<unsigned long long>(feed.Dropped()), static_cast<unsigned long long>(feed.HeldBack()));
  return 0;
}
