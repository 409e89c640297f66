// SPDX-License-Identifier: GPL-3.0-or-later
// GUI-side calls from many threads against a running output, with buffers
// released while they play. Meant to run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "audio/mixer/MixerDevice.h"
#include "audio/output/SoundSystem.h"

namespace tessarine {
namespace {

// Drives the mixer from several threads at once and checks that calls succeed, output stays in
// range and a removed listener stays silent. Two tests open a SoundSystem on the null output and
// let it run, while the middle one calls Render itself from a thread of its own. Worker threads
// share only the device and some atomics, as each makes its own sample, duplicates it into voices
// and then changes, replaces and drops them at random. Counters gather problems inside the
// threads, and the expectations on them run after the joins.
TEST(MixerStress, ConcurrentCallsAndReleasesWhilePlaying) {
  AudioOptions o;
  o.output = audio_option::kNull;
  o.frames = 32;
  std::string error;
  auto system = SoundSystem::Open(o, nullptr, &error);
  ASSERT_NE(system, nullptr);
  SoundDevice& device = system->Device();

  std::atomic<int> failures{0};
  // The generator is seeded per thread, so each thread's sequence of calls repeats from run to run
  // and only the interleaving differs.
  auto worker = [&](unsigned seed) {
    std::mt19937 rng(seed);
    WaveFormat f;
    f.formatTag = 1;
    // Odd seeds give stereo and even ones mono, so seeds 1 to 6 make three threads of each.
    f.channels = static_cast<std::uint16_t>(1 + seed % 2);
    f.samplesPerSec = 22050;
    f.bitsPerSample = 16;
    f.blockAlign = static_cast<std::uint16_t>(2 * f.channels);
    for (int round = 0; round < 40; ++round) {
      BufferDesc desc;
      desc.format = &f;
      // Gives 201 to 2197 bytes. The extra 1 keeps the size from ever being a whole number of
      // frames, which are 2 or 4 bytes here.
      desc.bufferBytes = 1 + 4 * (50 + rng() % 500);
      std::unique_ptr<SoundBuffer> sample;
      if (device.CreateSoundBuffer(desc, &sample) != mixer::kOk) {
        ++failures;
        continue;
      }
      void* mem;
      std::uint32_t bytes;
      sample->BeginFill(&mem, &bytes);
      for (std::uint32_t i = 0; i < bytes; ++i) static_cast<std::uint8_t*>(mem)[i] = static_cast<std::uint8_t>(rng());
      sample->EndFill(mem, bytes);
      std::vector<std::unique_ptr<SoundBuffer>> voices(4);
      for (auto& v : voices) {
        if (device.DuplicateSoundBuffer(*sample, &v) != mixer::kOk) ++failures;
      }
      // Happens in rounds 0, 3, 6 and so on. In the others the sample outlives its voices, since
      // locals are destroyed in reverse order, so both orders of release are covered.
      if (round % 3 == 0) sample.reset();  // the voices keep the data
      for (int step = 0; step < 30; ++step) {
        const std::size_t which = rng() % voices.size();
        auto& v = voices[which];
        std::uint32_t status = 0;
        switch (rng() % 8) {
          case 0: v->SetCurrentPosition(0); v->Play(mixer::kPlayLooping); break;
          case 1: v->Play(0); break;
          case 2: v->Stop(); break;
          case 3: v->SetFrequency(100 + rng() % 99900); break;
          // The cast comes before the minus because the random value is unsigned and negating it
          // would wrap; the range is -10000 to 0.
          case 4: v->SetVolume(-static_cast<std::int32_t>(rng() % 10001)); break;
          case 5: v->SetPan(static_cast<std::int32_t>(rng() % 20001) - 10000); break;
          case 6: v->GetStatus(&status); break;
          // The source is the next slot, wrapping from 3 to 0, so it is never the one just
          // emptied. A failed duplicate leaves v null, which the check after the switch counts.
          case 7: v.reset(); device.DuplicateSoundBuffer(*voices[(which + 1) % voices.size()], &v); break;
        }
        if (!v) ++failures;
        if (step % 10 == 0) std::this_thread::yield();
      }
    }  // every voice released here, most of them playing
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 6; ++t) threads.emplace_back(worker, t + 1);
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// A render thread that never waits for a clock: it renders block after block
// for a fixed time while the GUI-side threads start, change and release
// voices and buffers, so the two sides meet on every block rather than now
// and then.
TEST(MixerStress, UnclockedRenderWhileVoicesChangeAndBuffersGo) {
  constexpr auto kRenderTime = std::chrono::milliseconds(300);
  constexpr std::uint32_t kFrames = 64;
  MixerDevice device(48000);
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::atomic<int> badSamples{0};
  // Needs no atomic: only the render thread writes it, and the test reads it after joining that
  // thread.
  long blocks = 0;

  std::thread render([&] {
    std::vector<float> out(2 * kFrames);
    const auto end = std::chrono::steady_clock::now() + kRenderTime;
    while (std::chrono::steady_clock::now() < end) {
      device.Render(out.data(), kFrames);
      for (float x : out) {
        // isfinite is needed for NaN, which compares false against both limits and would otherwise
        // pass.
        if (!std::isfinite(x) || x < -1.0f || x > 1.0f) ++badSamples;
      }
      ++blocks;
    }
    done = true;
  });

  auto gui = [&](unsigned seed) {
    std::mt19937 rng(seed);
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = static_cast<std::uint16_t>(1 + seed % 2);
    // Seeds 1 to 4 give 33075, 44100, 22050 and 33075, so voices of different rates are mixed
    // together.
    f.samplesPerSec = 22050 + 11025 * (seed % 3);
    f.bitsPerSample = 16;
    f.blockAlign = static_cast<std::uint16_t>(2 * f.channels);
    while (!done) {
      BufferDesc desc;
      desc.format = &f;
      // Whole frames this time, 8 to 407 of them.
      desc.bufferBytes = f.blockAlign * (8 + rng() % 400);
      std::unique_ptr<SoundBuffer> sample;
      if (device.CreateSoundBuffer(desc, &sample) != mixer::kOk) {
        ++failures;
        continue;
      }
      void* mem;
      std::uint32_t bytes;
      sample->BeginFill(&mem, &bytes);
      for (std::uint32_t i = 0; i < bytes; ++i) static_cast<std::uint8_t*>(mem)[i] = static_cast<std::uint8_t>(rng());
      sample->EndFill(mem, bytes);
      std::vector<std::unique_ptr<SoundBuffer>> voices(3);
      for (auto& v : voices) {
        if (device.DuplicateSoundBuffer(*sample, &v) != mixer::kOk) ++failures;
        if (v) v->Play(rng() % 2 ? mixer::kPlayLooping : 0);
      }
      if (rng() % 2) sample.reset();  // the playing voices keep the data
      // Checking done here too lets a thread stop within a step of the render ending.
      for (int step = 0; step < 20 && !done; ++step) {
        const std::size_t which = rng() % voices.size();
        auto& v = voices[which];
        switch (rng() % 7) {
          // Positions 0 to 7 lie inside even the shortest buffer, which has 8 frames.
          case 0: v->SetCurrentPosition(rng() % 8); v->Play(mixer::kPlayLooping); break;
          case 1: v->Play(0); break;
          case 2: v->Stop(); break;
          case 3: v->SetFrequency(100 + rng() % 99900); break;
          case 4: v->SetVolume(-static_cast<std::int32_t>(rng() % 10001)); break;
          case 5: v->SetPan(static_cast<std::int32_t>(rng() % 20001) - 10000); break;
          case 6: v.reset(); device.DuplicateSoundBuffer(*voices[(which + 1) % voices.size()], &v); break;
        }
        if (!v) ++failures;
      }
    }  // the voices go here, most of them sounding
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(gui, t + 1);
  render.join();
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(badSamples.load(), 0);
  // Without a rendered block, the zero count of bad samples would prove nothing.
  EXPECT_GT(blocks, 0);
}

}  // namespace
}  // namespace tessarine

namespace tessarine {
namespace {

// The output's thread tells of passes that end while the GUI side starts
// them; once SetPassEndListener(nullptr) returns, the old listener is never
// called again and may go.
TEST(MixerStress, PassEndListenerChangesWhileTheOutputRuns) {
  AudioOptions o;
  o.output = audio_option::kNull;
  o.frames = 32;
  std::string error;
  auto system = SoundSystem::Open(o, nullptr, &error);
  ASSERT_NE(system, nullptr);
  MixerDevice& device = system->Device();
  WaveFormat f;
  f.formatTag = 1;
  f.channels = 1;
  f.samplesPerSec = 48000;
  f.bitsPerSample = 16;
  f.blockAlign = 2;
  BufferDesc desc;
  desc.format = &f;
  // 40 mono frames and one odd byte, 81 in all. At 48000 a pass lasts about 0.83 ms, so many can
  // end in a round. The data is never filled, as only the pass ends matter.
  desc.bufferBytes = 1 + 2 * 40;
  std::unique_ptr<SoundBuffer> sample, voice;
  ASSERT_EQ(device.CreateSoundBuffer(desc, &sample), mixer::kOk);
  ASSERT_EQ(device.DuplicateSoundBuffer(*sample, &voice), mixer::kOk);
  // The count is atomic because the output's thread raises it while the test thread reads it.
  struct Listener : PassEndListener {
    std::atomic<int> heard{0};
    void OnPassEnded() noexcept override { heard.fetch_add(1); }
  };
  int total = 0;
  for (int round = 0; round < 20; ++round) {
    auto listener = std::make_unique<Listener>();
    device.SetPassEndListener(listener.get());
    // Waits for three pass ends, but gives up after 200 tries, at least 100 ms of sleeping, so a
    // silent listener cannot hang the test.
    for (int i = 0; i < 200 && listener->heard.load() < 3; ++i) {
      voice->Play(0);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Starts one more pass so that its end can fall close to the removal of the listener.
    voice->Play(0);
    device.SetPassEndListener(nullptr);
    // Read only after the removal has returned, so any later rise means a late call. The 2 ms
    // sleep is longer than a pass, giving the one just started time to end.
    const int heard = listener->heard.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(listener->heard.load(), heard);
    total += heard;
    listener.reset();  // a render may still be running: it must not reach it
  }
  // Three heard in each of the 20 rounds would make 60, so this leaves room for rounds that gave
  // up early.
  EXPECT_GT(total, 20);
  // Not an equality, since passes may also end while no listener is set.
  EXPECT_GE(device.PassEnds(), static_cast<std::uint64_t>(total));
}

}  // namespace
}  // namespace tessarine
