// SPDX-License-Identifier: GPL-3.0-or-later
// What an audio callback runs (the mix, the microphone's side of it, the
// rings) neither allocates, frees nor locks, whatever the GUI thread does
// to the voices meanwhile.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/mixer/MixerDevice.h"
#include "audio/mixer/TestVoice.h"
#include "audio/output/MicrophoneFeed.h"
#include "audio/output/ThreadCalls.h"

namespace tessarine {
namespace {

// Counts the allocations, frees and mutex locks that one watched thread makes. The first test puts
// a known set of calls through the counter, so the zeros expected by the second come from a
// counter shown to see such calls. The second test has one thread render the mix and feed and pull
// the microphone, while the test's own thread changes voices, gains and the mix rate. Both start
// their threads before the watch and stop it before joining. The listener counts ended passes with
// an atomic, so it adds no lock of its own to the count.
struct CountingListener final : PassEndListener {
  std::atomic<int> ended{0};
  void OnPassEnded() noexcept override { ended.fetch_add(1, std::memory_order_relaxed); }
};

int* volatile kept = nullptr;  // so the compiler keeps each new and delete

TEST(ThreadCalls, CountsTheWatchedThreadsAllocationsFreesAndLocksAndNoOthers) {
  // The two steps put the other thread's new and delete inside the watch: it waits for 1, set
  // while the watch runs, and answers 2 before the watch stops. A counter that took in both
  // threads would report 2 allocations and 2 frees.
  std::atomic<int> step{0};
  std::thread other([&] {
    while (step.load() != 1) std::this_thread::yield();
    kept = new int(2);  // another thread's: not counted
    delete kept;
    step.store(2);
  });
  test::WatchThread(pthread_self());
  kept = new int(1);
  delete kept;
  std::mutex m;
  m.lock();
  m.unlock();
  step.store(1);
  while (step.load() != 2) std::this_thread::yield();
  test::StopWatching();
  other.join();
  const test::ThreadCalls calls = test::Counted();
  EXPECT_EQ(calls.allocations, 1u);
  EXPECT_EQ(calls.frees, 1u);
  EXPECT_EQ(calls.locks, 1u);
}

TEST(CallbackCalls, TheMixAndTheMicrophonesSideNeitherAllocateFreeNorLockWhileTheGuiChangesEverything) {
  MixerDevice mixer(48000);
  MicrophoneFeed feed(48000);
  mixer.SetMixTap(&feed);
  feed.SetListening(true);
  CountingListener listener;
  mixer.SetPassEndListener(&listener);

  std::unique_ptr<SoundBuffer> loopSample, shotSample;
  std::unique_ptr<SoundBuffer> loop = test::SineVoice(mixer, &loopSample);
  // 300 frames at 22050 Hz last about 653 frames at 48000 Hz, so a single block of 1024 runs past
  // the end of the one-shot.
  std::unique_ptr<SoundBuffer> shot = test::MakeMonoVoice(mixer, &shotSample, 22050, 300, test::HalfScaleDc);
  ASSERT_NE(loop, nullptr);
  ASSERT_NE(shot, nullptr);
  loop->Play(mixer::kPlayLooping);

  std::atomic<bool> running{true};
  std::atomic<bool> started{false};
  std::atomic<bool> watched{false};
  std::atomic<std::uint64_t> blocks{0};
  std::thread audio([&] {
    std::vector<float> speakers(2 * 1024), microphone(2 * 1024), capture(2 * 1024, 0.25f);
    std::vector<std::int16_t> int16(2 * 1024);
    // The vectors above allocate, so the watch may begin only after they are built; the wait for
    // `watched` then keeps the first render from slipping by uncounted.
    started.store(true);
    while (!watched.load()) std::this_thread::yield();
    const std::uint32_t sizes[] = {64, 128, 256, 1024, 100};
    for (std::uint64_t i = 0; running.load(std::memory_order_relaxed) || i < 200; ++i) {
      const std::uint32_t frames = sizes[i % 5];
      mixer.Render(speakers.data(), frames);
      feed.Capture(capture.data(), frames);
      feed.Pull(microphone.data(), frames);
      // The block sizes repeat every 5 blocks and this call every 7, so within 35 blocks each size
      // is rendered to 16 bits once.
      if (i % 7 == 0) mixer.RenderInt16(int16.data(), frames);
      blocks.fetch_add(1, std::memory_order_relaxed);
    }
    test::StopWatching();  // before the buffers go
  });
  while (!started.load()) std::this_thread::yield();
  test::WatchThread(audio.native_handle());
  watched.store(true);

  // The GUI thread: starts, stops, pitches, levels, gains, a one-shot that
  // ends by itself, voices made and released, and another mix rate.
  std::vector<std::unique_ptr<SoundBuffer>> made;
  for (int round = 0; round < 200; ++round) {
    shot->SetCurrentPosition(0);
    shot->Play(0);
    loop->SetFrequency(static_cast<std::uint32_t>(30000 + 100 * round));
    loop->SetVolume(-(round % 40) * 100);
    loop->SetPan((round % 21 - 10) * 500);
    feed.SetSoundsGain(static_cast<float>(round % 3) * 0.5f);
    feed.SetPassThroughGain(static_cast<float>(round % 2));
    feed.SetSpeakersGain(round % 4 == 0 ? 0.0f : 1.0f);
    if (round % 10 == 0) {
      std::unique_ptr<SoundBuffer> voice;
      ASSERT_EQ(mixer.DuplicateSoundBuffer(*loopSample, &voice), mixer::kOk);
      voice->Play(mixer::kPlayLooping);
      made.push_back(std::move(voice));
    }
    // With a voice made every tenth round, the list is not empty here. The voice's memory has to
    // be freed on this thread, even if the audio thread is mixing it at that moment.
    if (round % 25 == 0 && !made.empty()) made.erase(made.begin());  // released while it plays
    if (round == 100) mixer.FollowRate(44100);
    if (round % 50 == 0) loop->Stop(), loop->Play(mixer::kPlayLooping);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  running.store(false);
  audio.join();
  // The listener and the feed are declared after the mixer and so are destroyed before it; they
  // are unhooked first, once no render can be running.
  mixer.SetPassEndListener(nullptr);
  mixer.SetMixTap(nullptr);

  const test::ThreadCalls calls = test::Counted();
  EXPECT_GT(blocks.load(), 200u);
  // Without an ended pass, the zero counts below would say nothing about the path that reports
  // one.
  EXPECT_GT(listener.ended.load(), 0) << "the one-shot ended during the renders";
  EXPECT_GT(feed.Pulls(), 0u);
  EXPECT_EQ(calls.allocations, 0u);
  EXPECT_EQ(calls.frees, 0u);
  EXPECT_EQ(calls.locks, 0u);
}

}  // namespace
}  // namespace tessarine
