// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a sound system with its virtual microphone open, a tone sounding as a
// key would, until SIGTERM (an orderly end) or SIGKILL. For the tests that
// look at what is left of the microphone once its program is gone.
//
//   tess_microphone_holder API HZ [SOURCE|none [VOICES [off]]]
//
// VOICES tones sound at once (47: every key), each a little higher; "off"
// leaves the microphone off, for comparing what it costs. Prints "ready" once
// the microphone is made.
#include <signal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  const int count = argc > 4 ? std::atoi(argv[4]) : 1;
  std::vector<std::unique_ptr<SoundBuffer>> samples(count), voices(count);
  for (int k = 0; k < count; ++k) {
    const int f = hz + 10 * k;
    voices[k] = test::MakeMonoVoice(system->Device(), &samples[k], 48000, 48000, [f, count](int i) {
      return static_cast<std::int16_t>(16384 / count * std::sin(2 * M_PI * f * i / 48000.0));
    });
    if (!voices[k]) return 1;
    voices[k]->Play(mixer::kPlayLooping);
  }
  MicrophoneChoice choice;
  choice.on = !(argc > 5 && std::string(argv[5]) == "off");
  if (argc > 3 && std::string(argv[3]) != "none") choice.source = argv[3];
  system->Microphone().Apply(choice);
  if (choice.on && !system->Microphone().Made()) {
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
