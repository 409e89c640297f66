// SPDX-License-Identifier: GPL-3.0-or-later
// A running output that dies: the program plays on silent, says so once, and
// voices keep advancing on a null clock so passes still end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "audio/mixer/TestVoice.h"
#include "audio/output/RecordingOutput.h"
#include "audio/output/SoundSystem.h"

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::Playing;
using test::WaitUntil;

// Stands in for a sound server: pulls blocks in real time on its own thread,
// then after `goodBlocks` fails in the chosen way.
class FakeServerOutput final : public SoundOutput {
 public:
  // Stalls: its calls stop for `stall` and then go on (a server that was
  // stopped for a while); with `stallThenFail` it says it failed after.
  enum class Failure { SaysSo, GoesQuiet, SaysSoButKeepsCalling, Stalls };
  FakeServerOutput(Failure f, int blocksBeforeFailing) : failure(f), goodBlocks(blocksBeforeFailing) {}
  ~FakeServerOutput() override { Stop(); }
  std::uint32_t SampleRate() const override { return 48000; }
  bool Start(AudioSource& source) override {
    running = true;
    thread = std::thread([this, &source] { Run(source); });
    return true;
  }
  void Stop() override {
    running = false;
    if (thread.joinable()) thread.join();
  }
  bool Failed() const override { return failed.load(); }
  bool OwnClock() const override { return ownClock; }
  bool TellsLoss() const override { return tellsLoss; }

  bool ownClock = false;
  bool tellsLoss = false;
  std::chrono::milliseconds stall{0};
  bool stallThenFail = false;

  std::atomic<int> loudBlocks{0};
  // What it got once the test, by `check`, said the failure is known. Shared,
  // so that a test can read it after the output is gone (a lost one is
  // destroyed on the next try).
  struct AfterFailure {
    // Raised by the test and read by the output's thread; blocks begun before that are left out of
    // the two counts below.
    std::atomic<bool> check{false};
    std::atomic<int> blocks{0};
    std::atomic<int> loudBlocks{0};
  };
  const std::shared_ptr<AfterFailure> afterFailure = std::make_shared<AfterFailure>();

 private:
  void Run(AudioSource& source) {
    std::vector<float> block(2 * 240);
    for (int n = 0; running; ++n) {
      if (n == goodBlocks && failure == Failure::Stalls) {
        std::this_thread::sleep_for(stall);
        if (stallThenFail) {
          failed = true;
          return;
        }
      } else if (n == goodBlocks) {
        if (failure == Failure::GoesQuiet) return;
        failed = true;
        if (failure == Failure::SaysSo) return;
      }
      const bool checked = afterFailure->check.load();
      source.Render(block.data(), 240);
      const bool loud = std::any_of(block.begin(), block.end(), [](float x) { return x != 0.0f; });
      if (loud) ++loudBlocks;
      if (checked) {
        ++afterFailure->blocks;
        if (loud) ++afterFailure->loudBlocks;
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  const Failure failure;
  const int goodBlocks;
  std::atomic<bool> running{false};
  std::atomic<bool> failed{false};
  std::thread thread;
};

std::unique_ptr<SoundBuffer> DcVoice(SoundDevice& device, std::unique_ptr<SoundBuffer>* sample, int frames) {
  return test::MakeMonoVoice(device, sample, 48000, frames, test::HalfScaleDc);
}

TEST(OutputFailover, RunningOutputThatFailsIsReplacedByASilentClock) {
  const struct {
    const char* name;
    FakeServerOutput::Failure failure;
  } cases[] = {{"the output reports the failure", FakeServerOutput::Failure::SaysSo},
               {"the output's calls stop", FakeServerOutput::Failure::GoesQuiet},
               {"the output fails but goes on calling", FakeServerOutput::Failure::SaysSoButKeepsCalling}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = std::make_unique<FakeServerOutput>(c.failure, 10);
    FakeServerOutput* output = fake.get();
    testing::internal::CaptureStderr();
    {
      SoundSystem system(std::move(fake), 200ms);
      ASSERT_TRUE(system.Start());
      std::unique_ptr<SoundBuffer> sample;
      auto looping = DcVoice(system.Device(), &sample, 4800);
      looping->Play(mixer::kPlayLooping);  // sounds through the failure
      ASSERT_TRUE(WaitUntil([&] { return system.FailedOver(); }, 5s));
      output->afterFailure->check = true;

      // A pass of 100 ms started after the failure still ends by itself.
      auto once = DcVoice(system.Device(), &sample, 4800);
      once->Play(0);
      EXPECT_TRUE(Playing(*once));
      EXPECT_TRUE(WaitUntil([&] { return !Playing(*once); }, 3s));
      EXPECT_TRUE(Playing(*looping));
      if (c.failure == FakeServerOutput::Failure::SaysSoButKeepsCalling) {
        EXPECT_TRUE(WaitUntil([&] { return output->afterFailure->blocks.load() > 5; }, 3s));
        EXPECT_EQ(output->afterFailure->loudBlocks.load(), 0) << "a failed output still got the mix";
      }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string message = output_watch::kFailedMessage;
    ASSERT_NE(err.find(message), std::string::npos) << err;
    EXPECT_EQ(err.find(message, err.find(message) + 1), std::string::npos) << "said more than once: " << err;
  }
}

TEST(OutputFailover, WorkingOutputIsLeftAlone) {
  // At 5 ms a block, 1 << 30 blocks last about 62 days, so the failure is never reached.
  auto fake = std::make_unique<FakeServerOutput>(FakeServerOutput::Failure::SaysSo, 1 << 30);
  testing::internal::CaptureStderr();
  {
    SoundSystem system(std::move(fake), 200ms);
    ASSERT_TRUE(system.Start());
    // Twice the 200 ms given to the system, so a watch that wrongly took a working output for dead
    // would have had time to act.
    std::this_thread::sleep_for(400ms);
    EXPECT_FALSE(system.FailedOver());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The server comes back on the third try: the new output gets the mix, the
// silent clock stops, and the listener hears of the loss and of the return.
TEST(OutputFailover, LostOutputIsOpenedAgainUntilItIsBack) {
  std::atomic<int> tries{0};
  std::atomic<FakeServerOutput*> reopened{nullptr};
  auto reopen = [&](std::string* error) -> std::unique_ptr<SoundOutput> {
    if (++tries < 3) {
      *error = "still away";
      return nullptr;
    }
    auto out = std::make_unique<FakeServerOutput>(FakeServerOutput::Failure::SaysSo, 1 << 30);
    reopened = out.get();
    return out;
  };
  std::mutex mutex;
  std::vector<std::pair<bool, std::string>> heard;
  auto fake = std::make_unique<FakeServerOutput>(FakeServerOutput::Failure::SaysSoButKeepsCalling, 10);
  const auto first = fake->afterFailure;
  testing::internal::CaptureStderr();
  {
    SoundSystem system(std::move(fake), 200ms, reopen, "Fake");
    system.SetListener([&](bool lost, const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex);
      heard.emplace_back(lost, text);
    });
    ASSERT_TRUE(system.Start());
    EXPECT_TRUE(system.Status().playing);
    std::unique_ptr<SoundBuffer> sample;
    auto looping = DcVoice(system.Device(), &sample, 4800);
    looping->Play(mixer::kPlayLooping);
    ASSERT_TRUE(WaitUntil([&] { return system.FailedOver(); }, 5s));
    EXPECT_FALSE(system.Status().playing);
    first->check = true;
    ASSERT_TRUE(WaitUntil([&] { return !system.FailedOver(); }, 10s)) << "not back after " << tries << " tries";
    EXPECT_EQ(tries.load(), 3);
    EXPECT_TRUE(system.Status().playing);
    EXPECT_EQ(system.Status().backend, "Fake");
    ASSERT_NE(reopened.load(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return reopened.load()->loudBlocks.load() > 5; }, 3s)) << "the mix did not come back";
    EXPECT_EQ(first->loudBlocks.load(), 0) << "the lost output still got the mix";
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(output_watch::kFailedMessage), std::string::npos) << err;
  EXPECT_NE(err.find(output_watch::kBackMessage), std::string::npos) << err;
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].first);
  EXPECT_NE(heard[0].second.find("Fake"), std::string::npos) << heard[0].second;
  EXPECT_FALSE(heard[1].first);
  EXPECT_NE(heard[1].second.find("Fake"), std::string::npos) << heard[1].second;
}

// An output whose server tells its clients when it is gone (JACK) stalls
// for two seconds, longer than a retry period: it is not opened again, and
// when its calls come again it takes the mix back itself, on the same
// stream. One that says it failed after the stall is opened again as any.
TEST(OutputFailover, StalledOutputThatTellsItsLossIsWaitedFor) {
  const struct {
    const char* name;
    bool tellsLoss;
    bool failsAfter;
    bool reopened;
  } cases[] = {{"it tells its loss and comes back", true, false, false},
               {"it tells its loss and then fails", true, true, true},
               {"it cannot tell its loss", false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<int> tries{0};
    auto reopen = [&](std::string*) -> std::unique_ptr<SoundOutput> {
      ++tries;
      return std::make_unique<FakeServerOutput>(FakeServerOutput::Failure::SaysSo, 1 << 30);
    };
    auto fake = std::make_unique<FakeServerOutput>(FakeServerOutput::Failure::Stalls, 10);
    fake->tellsLoss = c.tellsLoss;
    fake->stall = 2000ms;
    fake->stallThenFail = c.failsAfter;
    FakeServerOutput* output = fake.get();
    std::mutex mutex;
    std::vector<bool> heard;
    testing::internal::CaptureStderr();
    {
      SoundSystem system(std::move(fake), 200ms, reopen, "Fake");
      system.SetListener([&](bool lost, const std::string&) {
        std::lock_guard<std::mutex> lock(mutex);
        heard.push_back(lost);
      });
      ASSERT_TRUE(system.Start());
      std::unique_ptr<SoundBuffer> sample;
      auto looping = DcVoice(system.Device(), &sample, 4800);
      looping->Play(mixer::kPlayLooping);
      ASSERT_TRUE(WaitUntil([&] { return system.FailedOver(); }, 3s));
      ASSERT_TRUE(WaitUntil([&] { return !system.FailedOver(); }, 10s));
      EXPECT_EQ(tries.load() > 0, c.reopened) << tries << " tries";
      if (!c.reopened) {
        // The stalled output itself plays the mix again.
        const int before = output->loudBlocks.load();
        EXPECT_TRUE(WaitUntil([&] { return output->loudBlocks.load() > before + 5; }, 3s));
      }
    }
    testing::internal::GetCapturedStderr();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  }
}

// No sound server at the start: the silent clock plays and the window is
// told; a server that starts later is found by the automatic choice, asked
// for no rate of the program's, and played through at the rate it opens at,
// whatever the silent clock ran at.
TEST(OutputFailover, NoOutputAtTheStartIsLookedForUntilOneOpens) {
  std::atomic<int> tries{0};
  std::atomic<std::uint32_t> askedRate{1};
  std::shared_ptr<test::Recording> opened;
  std::mutex openedMutex;
  OutputBackends table;
  OutputBackend server;
  server.name = "jack";
  server.displayName = "Fake JACK";
  server.server = true;
  server.open = [&](const AudioOptions& options, std::string* error) -> std::unique_ptr<SoundOutput> {
    askedRate = options.rate;
    if (++tries == 1) {
      *error = "not running";
      return nullptr;
    }
    auto out = std::make_unique<test::RecordingOutput>(44100);
    std::lock_guard<std::mutex> lock(openedMutex);
    opened = out->record;
    return out;
  };
  table.Add(server);

  std::mutex mutex;
  std::vector<std::pair<bool, std::string>> heard;
  testing::internal::CaptureStderr();
  {
    std::unique_ptr<SoundSystem> system = SoundSystem::WaitFor(AudioOptions{}, table);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Device().OutputRate(), SoundSystem::kWaitingRate);
    system->SetListener([&](bool lost, const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex);
      heard.emplace_back(lost, text);
    });
    ASSERT_TRUE(system->Start());
    EXPECT_TRUE(system->FailedOver());
    EXPECT_FALSE(system->Status().playing);
    // Passes end on the silent clock meanwhile.
    std::unique_ptr<SoundBuffer> sample;
    auto once = DcVoice(system->Device(), &sample, 4800);
    once->Play(0);
    EXPECT_TRUE(WaitUntil([&] { return !Playing(*once); }, 3s));
    std::unique_ptr<SoundBuffer> sine;
    auto looping = test::SineVoice(system->Device(), &sine);
    looping->Play(mixer::kPlayLooping);
    ASSERT_TRUE(WaitUntil([&] { return !system->FailedOver(); }, 10s)) << "not found after " << tries << " tries";
    EXPECT_EQ(tries.load(), 2);
    EXPECT_EQ(askedRate.load(), 0u);
    EXPECT_EQ(system->Device().OutputRate(), 44100u);
    EXPECT_EQ(system->Status().rate, 44100u);
    std::lock_guard<std::mutex> lock(openedMutex);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return opened->LoudBlocks() > 20; }, 3s)) << "the mix does not play";
    EXPECT_NEAR(test::MeasuredHz(test::LoudSamples(opened->Blocks(), 1), 44100), 1000.0, 1.0);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(output_watch::kFailedMessage), std::string::npos) << "a loss is told, not an absence: " << err;
  EXPECT_EQ(err.find("still no sound"), std::string::npos) << "the first reason was said at the start: " << err;
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], std::make_pair(true, std::string(output_watch::kWaitingNote)));
  EXPECT_FALSE(heard[1].first);
  EXPECT_NE(heard[1].second.find("playing"), std::string::npos) << heard[1].second;
}

// A server that comes back at another rate (restarted at 48 kHz after
// 44.1 kHz) plays again: the mix follows it, and a voice keeps its pitch.
TEST(OutputFailover, LostOutputBackAtAnotherRateIsFollowedAtTheSamePitch) {
  struct Case {
    std::uint32_t before, after;
  };
  for (const Case c : {Case{44100, 48000}, Case{48000, 22050}, Case{48000, 96000}}) {
    SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
    auto first = std::make_unique<test::RecordingOutput>(c.before, 60);
    const auto before = first->record;
    std::shared_ptr<test::Recording> after;
    std::mutex afterMutex;
    auto reopen = [&](std::string*) -> std::unique_ptr<SoundOutput> {
      auto out = std::make_unique<test::RecordingOutput>(c.after);
      std::lock_guard<std::mutex> lock(afterMutex);
      after = out->record;
      return out;
    };
    testing::internal::CaptureStderr();
    {
      SoundSystem system(std::move(first), 200ms, reopen, "Fake");
      ASSERT_TRUE(system.Start());
      EXPECT_EQ(system.Device().OutputRate(), c.before);
      std::unique_ptr<SoundBuffer> sample;
      auto voice = test::SineVoice(system.Device(), &sample);
      voice->Play(mixer::kPlayLooping);
      ASSERT_TRUE(WaitUntil([&] { return system.FailedOver(); }, 5s));
      ASSERT_TRUE(WaitUntil([&] { return !system.FailedOver(); }, 10s)) << "not back";
      EXPECT_EQ(system.Device().OutputRate(), c.after);
      EXPECT_EQ(system.Status().rate, c.after);
      std::lock_guard<std::mutex> lock(afterMutex);
      ASSERT_NE(after, nullptr);
      EXPECT_TRUE(WaitUntil([&] { return after->LoudBlocks() > 30; }, 3s)) << "the mix did not come back";
      EXPECT_TRUE(Playing(*voice));
    }
    testing::internal::GetCapturedStderr();
    EXPECT_NEAR(test::MeasuredHz(test::LoudSamples(before->Blocks()), c.before), 1000.0, 1.0) << "before";
    // The first block back fades in; the pitch is measured after it.
    EXPECT_NEAR(test::MeasuredHz(test::LoudSamples(after->Blocks(), 1), c.after), 1000.0, 1.0) << "after";
  }
}

TEST(OutputFailover, OnlyASoundServerIsWaitedFor) {
  OutputBackends table = BuiltinBackends();
  OutputBackend server;
  server.name = "jack";
  server.server = true;
  // Never opens anything, so a system returned below is one that waits and not one that found its
  // server.
  server.open = [](const AudioOptions&, std::string*) { return std::unique_ptr<SoundOutput>(); };
  table.Add(server);
  const struct {
    const char* output;
    const char* api;
    bool waits;
  } cases[] = {{"", "", true}, {"", "jack", true}, {"null", "", false}, {"wav", "", false}, {"", "no-such-api", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.output) + "/" + c.api);
    AudioOptions options;
    options.output = c.output;
    options.api = c.api;
    // A null result means there is nothing to wait for: the null and WAV outputs are not servers,
    // and an unknown API name matches no entry in the table.
    EXPECT_EQ(SoundSystem::WaitFor(options, table) != nullptr, c.waits);
  }
}

TEST(OutputFailover, OutputOnTheProgramsOwnClockIsNotWatched) {
  // Goes quiet after 2 blocks, about 10 ms, and then stays so for nearly four times the 100 ms
  // limit. On a watched output that would count as a failure; ownClock is what prevents it.
  auto fake = std::make_unique<FakeServerOutput>(FakeServerOutput::Failure::GoesQuiet, 2);
  fake->ownClock = true;
  testing::internal::CaptureStderr();
  {
    SoundSystem system(std::move(fake), 100ms);
    ASSERT_TRUE(system.Start());
    std::this_thread::sleep_for(400ms);
    EXPECT_FALSE(system.FailedOver());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tessarine
