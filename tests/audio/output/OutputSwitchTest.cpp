// SPDX-License-Identifier: GPL-3.0-or-later
// Another output switched in while voices play: the mix moves to it within a
// block, without a step, at its rate; one that does not open leaves the
// running one playing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/mixer/TestVoice.h"
#include "audio/output/ClockedOutput.h"
#include "audio/output/RecordingOutput.h"
#include "audio/output/SoundSystem.h"

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::RecordedBlock;
using test::Recording;
using test::RecordingOutput;
using test::Playing;
using test::WaitUntil;

// What a listener heard, in order.
class Heard {
 public:
  OutputListener Listener() {
    return [this](bool lost, const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex);
      events.emplace_back(lost, text);
    };
  }
  std::vector<std::pair<bool, std::string>> All() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }

 private:
  std::mutex mutex;
  std::vector<std::pair<bool, std::string>> events;
};

// A table of fake servers: each entry opens what its function makes, and
// keeps the recording of the last output it opened.
class FakeServers {
 public:
  using Make = std::function<std::unique_ptr<SoundOutput>(std::string* error)>;
  void Add(const std::string& name, const std::string& display, Make make) {
    OutputBackend backend;
    backend.name = name;
    backend.displayName = display;
    backend.server = true;
    backend.open = [make = std::move(make)](const AudioOptions&, std::string* error) { return make(error); };
    table.Add(std::move(backend));
  }
  // An entry opening a RecordingOutput at `rate`; `opened` gets its recording.
  void AddRecording(const std::string& name, const std::string& display, std::uint32_t rate,
                    std::shared_ptr<Recording>* opened) {
    Add(name, display, [this, rate, opened](std::string*) -> std::unique_ptr<SoundOutput> {
      auto out = std::make_unique<RecordingOutput>(rate);
      std::lock_guard<std::mutex> lock(mutex);
      *opened = out->record;
      return out;
    });
  }
  std::shared_ptr<Recording> Get(const std::shared_ptr<Recording>& opened) {
    std::lock_guard<std::mutex> lock(mutex);
    return opened;
  }
  OutputBackends table;

 private:
  std::mutex mutex;
};

AudioOptions Api(const char* name) {
  AudioOptions options;
  options.api = name;
  return options;
}

// The frames around the hand-over: the last block of the old output that had
// the mix, and the new output's blocks from then on.
struct HandOver {
  RecordedBlock lastOld;
  std::vector<RecordedBlock> newAfter;
};

HandOver Around(const std::vector<RecordedBlock>& old, const std::vector<RecordedBlock>& next) {
  HandOver h;
  for (const RecordedBlock& b : old)
    if (b.Loud()) h.lastOld = b;
  for (const RecordedBlock& b : next)
    if (b.sequence > h.lastOld.sequence) h.newAfter.push_back(b);
  return h;
}

float LargestStep(const std::vector<float>& x) {
  float step = 0;
  for (std::size_t i = 1; i < x.size(); ++i) step = std::max(step, std::abs(x[i] - x[i - 1]));
  return step;
}

TEST(OutputSwitch, TheMixMovesToTheNewOutputWithinABlockWithoutAStep) {
  FakeServers servers;
  std::shared_ptr<Recording> openedB;
  servers.AddRecording("fake-b", "Fake B", 44100, &openedB);
  auto a = std::make_unique<RecordingOutput>(48000);
  const auto recordA = a->record;
  Heard heard;
  SoundSystem system(std::move(a), 500ms, {}, "Fake A");
  system.SetListener(heard.Listener());
  ASSERT_TRUE(system.Start());
  // One key sounds through the switch, another is stopped halfway through
  // its sample and stays so, where it stopped.
  std::unique_ptr<SoundBuffer> sample;
  auto sounding = test::SineVoice(system.Device(), &sample);
  auto paused = test::SineVoice(system.Device(), &sample);
  ASSERT_EQ(paused->SetVolume(mixer::kVolumeMin), mixer::kOk);
  sounding->Play(mixer::kPlayLooping);
  paused->Play(mixer::kPlayLooping);
  ASSERT_TRUE(WaitUntil([&] { return recordA->LoudBlocks() > 20; }, 3s));
  paused->Stop();
  ASSERT_TRUE(WaitUntil([&] { return recordA->LoudBlocks() > 25; }, 3s));  // the stop has been played
  const std::uint32_t pausedAt = MixerDevice::PlayFrame(*paused);

  std::string error;
  ASSERT_TRUE(system.Switch(Api("fake-b"), servers.table, &error)) << error;
  const auto recordB = servers.Get(openedB);
  ASSERT_NE(recordB, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return recordB->LoudBlocks() > 20; }, 3s)) << "the new output does not play the mix";
  EXPECT_EQ(system.Device().OutputRate(), 44100u);
  EXPECT_EQ(system.Status().backend, "Fake B");
  EXPECT_EQ(system.Status().rate, 44100u);
  EXPECT_TRUE(system.Status().playing);
  EXPECT_EQ(system.Options().api, "fake-b");
  EXPECT_TRUE(Playing(*sounding));
  EXPECT_FALSE(Playing(*paused));
  EXPECT_EQ(MixerDevice::PlayFrame(*paused), pausedAt);

  const HandOver h = Around(recordA->Blocks(), recordB->Blocks());
  ASSERT_FALSE(h.lastOld.left.empty());
  ASSERT_FALSE(h.newAfter.empty());
  // The new output got the mix at its first block after the old one's last,
  // or, were that one under way at the hand-over, at the next.
  const bool firstLoud = h.newAfter[0].Loud();
  EXPECT_TRUE(firstLoud || (h.newAfter.size() > 1 && h.newAfter[1].Loud())) << "a gap longer than a block";
  const RecordedBlock& firstNew = firstLoud ? h.newAfter[0] : h.newAfter[1];
  // The old output's last block fades to silence and the new one's first
  // rises from it: no step, no larger slope than the tone has by itself
  // (1 kHz at about half scale: 0.07 a frame at 44.1 kHz).
  EXPECT_LT(std::abs(h.lastOld.left.back()), 0.01f);
  EXPECT_LT(std::abs(firstNew.left.front()), 0.01f);

  EXPECT_LT(LargestStep(h.lastOld.left), 0.08f);
  EXPECT_LT(LargestStep(firstNew.left), 0.08f);
  // Nothing of the mix reached the old output once it had handed it over.
  for (const RecordedBlock& b : recordA->Blocks()) {
    if (b.sequence > h.lastOld.sequence) {
      EXPECT_FALSE(b.Loud()) << "block " << b.sequence;
    }
  }
  EXPECT_NEAR(test::MeasuredHz(test::LoudSamples(recordB->Blocks(), 1), 44100), 1000.0, 1.0);

  const auto events = heard.All();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].first);
  EXPECT_EQ(events[0].second, "sound: playing through Fake B");
}

// A choice that cannot be opened, or opens and does not start, changes
// nothing: the running output keeps the mix, its name and its options.
TEST(OutputSwitch, AChoiceThatDoesNotOpenLeavesTheRunningOutputPlaying) {
  FakeServers servers;
  servers.Add("absent", "Absent", [](std::string* error) -> std::unique_ptr<SoundOutput> {
    *error = "the Absent server is not running";
    return nullptr;
  });
  std::shared_ptr<Recording> refused;
  servers.Add("refuses", "Refuses", [&refused](std::string*) -> std::unique_ptr<SoundOutput> {
    auto out = std::make_unique<RecordingOutput>(44100);
    out->startFails = true;
    refused = out->record;
    return out;
  });
  const struct {
    const char* api;
    const char* said;
  } cases[] = {{"absent", "not running"}, {"refuses", "did not start"}, {"no-such-api", "no-such-api"}};
  auto a = std::make_unique<RecordingOutput>(48000);
  const auto recordA = a->record;
  Heard heard;
  SoundSystem system(std::move(a), 500ms, {}, "Fake A");
  system.SetListener(heard.Listener());
  ASSERT_TRUE(system.Start());
  std::unique_ptr<SoundBuffer> sample;
  auto voice = test::SineVoice(system.Device(), &sample);
  voice->Play(mixer::kPlayLooping);
  ASSERT_TRUE(WaitUntil([&] { return recordA->LoudBlocks() > 5; }, 3s));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.api);
    std::string error;
    EXPECT_FALSE(system.Switch(Api(c.api), servers.table, &error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    const int before = recordA->LoudBlocks();
    EXPECT_TRUE(WaitUntil([&] { return recordA->LoudBlocks() > before + 5; }, 3s)) << "the running output lost the mix";
    EXPECT_EQ(system.Status().backend, "Fake A");
    EXPECT_TRUE(system.Status().playing);
    EXPECT_EQ(system.Device().OutputRate(), 48000u);
    EXPECT_EQ(system.Options().api, "");
  }
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->LoudBlocks(), 0);
  EXPECT_TRUE(heard.All().empty()) << heard.All()[0].second;
}

// While the output is lost the silent clock has the mix; a switch puts the
// new output in its place, and a try at reopening the lost one that was
// under way meanwhile is not played: the new choice stands.
TEST(OutputSwitch, ASwitchWhileTheOutputIsLostTakesThePlaceOfTheSilentClock) {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<int> reopens{0};
  std::shared_ptr<Recording> reopened;
  auto reopen = [&](std::string*) -> std::unique_ptr<SoundOutput> {
    ++reopens;
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [&] { return release; });
    auto out = std::make_unique<RecordingOutput>(48000);
    reopened = out->record;
    return out;
  };
  FakeServers servers;
  std::shared_ptr<Recording> openedB;
  servers.AddRecording("fake-b", "Fake B", 32000, &openedB);
  testing::internal::CaptureStderr();
  {
    SoundSystem system(std::make_unique<RecordingOutput>(48000, 20), 200ms, reopen, "Fake A");
    ASSERT_TRUE(system.Start());
    std::unique_ptr<SoundBuffer> sample;
    auto voice = test::SineVoice(system.Device(), &sample);
    voice->Play(mixer::kPlayLooping);
    ASSERT_TRUE(WaitUntil([&] { return system.FailedOver(); }, 5s));
    ASSERT_TRUE(WaitUntil([&] { return reopens.load() == 1; }, 5s)) << "no try at reopening";

    std::string error;
    ASSERT_TRUE(system.Switch(Api("fake-b"), servers.table, &error)) << error;
    EXPECT_FALSE(system.FailedOver());
    {
      std::lock_guard<std::mutex> lock(mutex);
      release = true;
    }
    released.notify_all();
    const auto recordB = servers.Get(openedB);
    ASSERT_NE(recordB, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return recordB->LoudBlocks() > 20; }, 3s)) << "the new output does not play the mix";
    // Long enough for the try to have come back and for another retry.
    std::this_thread::sleep_for(output_watch::kRetryPeriod + 500ms);
    EXPECT_FALSE(system.FailedOver());
    EXPECT_EQ(system.Status().backend, "Fake B");
    EXPECT_EQ(system.Device().OutputRate(), 32000u);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_NE(reopened, nullptr) << "the try did not come back";
    EXPECT_EQ(reopened->LoudBlocks(), 0) << "the lost output's reopening took the mix from the new choice";
    EXPECT_EQ(reopens.load(), 1) << "the lost output was tried again after the switch";
    EXPECT_TRUE(Playing(*voice));
  }
  testing::internal::GetCapturedStderr();
}

// From one of the program's own outputs (started with --audio-output=null)
// to a sound server and back.
TEST(OutputSwitch, FromTheProgramsOwnOutputToAServer) {
  FakeServers servers;
  std::shared_ptr<Recording> openedB;
  servers.AddRecording("fake-b", "Fake B", 44100, &openedB);
  SoundSystem system(std::make_unique<NullOutput>(48000));
  ASSERT_TRUE(system.Start());
  std::unique_ptr<SoundBuffer> sample;
  auto voice = test::SineVoice(system.Device(), &sample);
  voice->Play(mixer::kPlayLooping);
  std::string error;
  ASSERT_TRUE(system.Switch(Api("fake-b"), servers.table, &error)) << error;
  const auto recordB = servers.Get(openedB);
  ASSERT_NE(recordB, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return recordB->LoudBlocks() > 10; }, 3s)) << "the server does not play the mix";
  EXPECT_EQ(system.Status().backend, "Fake B");
  EXPECT_EQ(system.Device().OutputRate(), 44100u);
  EXPECT_TRUE(Playing(*voice));
  EXPECT_NEAR(test::MeasuredHz(test::LoudSamples(recordB->Blocks(), 1), 44100), 1000.0, 1.0);
}

}  // namespace
}  // namespace tessarine
