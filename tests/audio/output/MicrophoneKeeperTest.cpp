// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual microphone made and unmade with the output: by the choice, on
// the output's server, again after a lost output is back; the speakers'
// share while it is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/mixer/TestVoice.h"
#include "audio/output/MicrophoneFeed.h"
#include "audio/output/SoundSystem.h"
#include "audio/output/VirtualMicrophone.h"

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

// What the fake server knows of the microphones made on it.
struct ServerRecord {
  // Guards the counts and lists below, which microphones change as they are made and destroyed,
  // while a test may be polling from its own thread. The two flags are atomics and are read
  // without it. The record is shared, so a test can still read it after its sound system is gone.
  std::mutex mutex;
  int alive = 0;  // microphones there now
  // Grows with each microphone and is not lowered when one goes, so 2 made with 1 alive means that
  // one was replaced.
  int made = 0;
  std::vector<std::string> passThroughs;  // every source asked for, in order
  std::vector<std::uint32_t> rates;       // the feed's rate as each was made
  std::atomic<bool> refuse{false};
  // Every fake microphone on this record reports this flag as its own, which lets a test choose
  // between a microphone with its own inputs and one that needs a source.
  std::atomic<bool> passesWhatIsConnected{false};
};

// Its lifetime is what the tests measure: construction raises `alive` and destruction lowers it.
// It moves no audio and takes nothing from the feed but its rate, noted at construction, so the
// feed must already have the output's rate by then. The feed is held by reference and must outlive
// it.
class FakeMicrophone final : public VirtualMicrophone {
 public:
  FakeMicrophone(std::shared_ptr<ServerRecord> r, MicrophoneFeed& f) : record(std::move(r)), feed(f) {
    std::lock_guard<std::mutex> lock(record->mutex);
    ++record->alive;
    ++record->made;
    record->rates.push_back(feed.Rate());
  }
  ~FakeMicrophone() override {
    std::lock_guard<std::mutex> lock(record->mutex);
    --record->alive;
  }
  // Notes repeated sources too, so a needless second call with the same source shows up as an
  // extra entry.
  void SetPassThrough(const std::string& source) override {
    std::lock_guard<std::mutex> lock(record->mutex);
    record->passThroughs.push_back(source);
  }
  MicrophoneStatus Status() override { return {"the fake server", "", false, "", ""}; }
  bool PassesWhatIsConnected() const override { return record->passesWhatIsConnected; }

 private:
  std::shared_ptr<ServerRecord> record;
  MicrophoneFeed& feed;
};

class FakeHost final : public MicrophoneHost {
 public:
  explicit FakeHost(std::shared_ptr<ServerRecord> r) : record(std::move(r)) {}
  // A refusal comes before the microphone is constructed, so it does not count as made, and its
  // text must reach the keeper's status. On success the first source goes through SetPassThrough,
  // so it heads the same list as later changes.
  std::unique_ptr<VirtualMicrophone> Make(MicrophoneFeed& feed, const std::string& source,
                                          std::string* error) override {
    if (record->refuse) {
      *error = "the server said no";
      return nullptr;
    }
    auto mic = std::make_unique<FakeMicrophone>(record, feed);
    mic->SetPassThrough(source);
    return mic;
  }
  bool Sources(std::vector<std::string>* sources, std::string*) override {
    *sources = {"desk mic", "headset"};
    return true;
  }

 private:
  std::shared_ptr<ServerRecord> record;
};

// A sound server's output that pulls blocks on its own thread until told to
// die; it offers the fake microphones (or none).
class ServerOutput final : public SoundOutput {
 public:
  // Without microphones the host stays null, and Microphones() hands out that null to say that the
  // output offers none.
  ServerOutput(std::shared_ptr<ServerRecord> r, bool offersMicrophones, std::uint32_t sampleRate = 48000)
      : host(offersMicrophones ? std::make_unique<FakeHost>(std::move(r)) : nullptr), rate(sampleRate) {}
  ~ServerOutput() override { Stop(); }
  std::uint32_t SampleRate() const override { return rate; }
  // Renders 240 frames and then sleeps 5 ms, which at 48000 Hz is the time those frames last; at
  // other rates the pace stays the same. The source is used by reference until Stop() has joined
  // the thread. Setting `dead` ends the loop as well, and Start() does not clear it, so coming
  // back from a loss takes a new output.
  bool Start(AudioSource& source) override {
    running = true;
    thread = std::thread([this, &source] {
      std::vector<float> block(2 * 240);
      while (running && !dead) {
        source.Render(block.data(), 240);
        // One sample other than zero makes a block loud, so a block in which the level is still
        // gliding down counts as loud, and a quiet one is silent throughout.
        const bool loud = std::any_of(block.begin(), block.end(), [](float x) { return x != 0.0f; });
        loudBlocks += loud ? 1 : 0;
        quietBlocks += loud ? 0 : 1;
        std::this_thread::sleep_for(5ms);
      }
    });
    return true;
  }
  // May run twice, once by a caller and again from the destructor, since a joined thread is no
  // longer joinable. A thread that left its loop because of `dead` still has to be joined here.
  void Stop() override {
    running = false;
    if (thread.joinable()) thread.join();
  }
  bool Failed() const override { return dead; }
  std::string ApiName() const override { return "fake"; }
  MicrophoneHost* Microphones() override { return host.get(); }

  // Set by a test to play the loss of the server: the thread stops pulling and Failed() turns
  // true.
  std::atomic<bool> dead{false};
  std::atomic<int> loudBlocks{0};
  std::atomic<int> quietBlocks{0};

 private:
  std::unique_ptr<FakeHost> host;
  const std::uint32_t rate;
  std::atomic<bool> running{false};
  std::thread thread;
};

int Alive(ServerRecord& r) {
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.alive;
}

MicrophoneChoice On(std::string source = "") {
  MicrophoneChoice c;
  c.on = true;
  c.source = std::move(source);
  return c;
}

TEST(MicrophoneKeeper, TheChoiceMakesAndUnmakesItOnTheOutputsServer) {
  auto record = std::make_shared<ServerRecord>();
  SoundSystem system(std::make_unique<ServerOutput>(record, true));
  ASSERT_TRUE(system.Start());
  MicrophoneKeeper& mic = system.Microphone();
  EXPECT_EQ(Alive(*record), 0) << "off by default";

  mic.Apply(On("desk mic"));
  EXPECT_EQ(Alive(*record), 1);
  EXPECT_EQ(mic.Status().where, "the fake server");
  EXPECT_EQ(mic.Sources(), (std::vector<std::string>{"desk mic", "headset"}));

  // Another source is passed to the microphone there, not a new microphone.
  MicrophoneChoice other = On("headset");
  mic.Apply(other);
  // A new volume with the same source must not hand the source on again: after three calls of
  // Apply the list below still has two entries.
  other.soundsVolume = 30;
  mic.Apply(other);
  EXPECT_EQ(record->made, 1);
  EXPECT_EQ(record->passThroughs, (std::vector<std::string>{"desk mic", "headset"}));

  mic.Apply(MicrophoneChoice{});
  EXPECT_EQ(Alive(*record), 0);
  EXPECT_FALSE(mic.Made());
  mic.Apply(On());
  EXPECT_EQ(Alive(*record), 1);
}

TEST(MicrophoneKeeper, ALostOutputTakesItAlongAndTheOutputBackBringsItBack) {
  auto record = std::make_shared<ServerRecord>();
  // Points at the newest output without owning it; the sound system does. It is followed only
  // while that output is still in place.
  std::atomic<ServerOutput*> latest{nullptr};
  std::atomic<bool> serverUp{true};
  auto first = std::make_unique<ServerOutput>(record, true);
  latest = first.get();
  OutputReopener reopen = [&](std::string* why) -> std::unique_ptr<SoundOutput> {
    if (!serverUp) {
      *why = "down";
      return nullptr;
    }
    auto out = std::make_unique<ServerOutput>(record, true);
    latest = out.get();
    return out;
  };
  // Keeps what the loss prints out of the test's output. The system lives in the inner block, so
  // whatever it prints while shutting down is caught as well.
  testing::internal::CaptureStderr();
  {
    SoundSystem system(std::move(first), 300ms, reopen, "the fake server");
    ASSERT_TRUE(system.Start());
    system.Microphone().Apply(On());
    ASSERT_EQ(Alive(*record), 1);

    // Goes down before the output dies; otherwise an early reopen could succeed and the
    // failed-over state might not be seen.
    serverUp = false;
    latest.load()->dead = true;
    ASSERT_TRUE(WaitUntil([&] { return system.FailedOver(); }));
    // Checked without waiting: once the system reports the failover, the microphone must already
    // be gone. On the way back the check waits, as the microphone may follow a little after the
    // output.
    EXPECT_EQ(Alive(*record), 0) << "the microphone went with its output";
    EXPECT_FALSE(system.Microphone().Status().why.empty()) << "the status says why there is none";

    serverUp = true;
    ASSERT_TRUE(WaitUntil([&] { return !system.FailedOver(); }, 10s));
    EXPECT_TRUE(WaitUntil([&] { return Alive(*record) == 1; })) << "made again on the output that came back";
    EXPECT_EQ(record->made, 2);
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Alive(*record), 0) << "and gone at the end";
}

// Another output switched in takes the microphone along to its server, made
// at the new output's rate, which the mix now plays at; so does one that
// comes back at another rate after a loss.
TEST(MicrophoneKeeper, TheMicrophoneGoesWithASwitchedOutputAndTakesItsRate) {
  auto first = std::make_shared<ServerRecord>();
  auto second = std::make_shared<ServerRecord>();
  OutputBackends table;
  OutputBackend other;
  other.name = "other";
  other.displayName = "the other server";
  other.server = true;
  // Holds its own share of the second record, and its 44100 Hz differs from both rates of the
  // first server, so each entry in the rate lists tells which output it came from.
  other.open = [second](const AudioOptions&, std::string*) -> std::unique_ptr<SoundOutput> {
    return std::make_unique<ServerOutput>(second, true, 44100);
  };
  table.Add(other);
  std::atomic<bool> back{false};
  OutputReopener reopen = [&](std::string* why) -> std::unique_ptr<SoundOutput> {
    if (!back) {
      *why = "down";
      return nullptr;
    }
    return std::make_unique<ServerOutput>(first, true, 96000);
  };
  testing::internal::CaptureStderr();
  {
    auto out = std::make_unique<ServerOutput>(first, true);
    // Kept because the system takes over ownership; used only to end this output, before it is
    // replaced.
    ServerOutput* lost = out.get();
    SoundSystem system(std::move(out), 300ms, reopen, "the first server");
    ASSERT_TRUE(system.Start());
    system.Microphone().Apply(On());
    ASSERT_EQ(Alive(*first), 1);

    // Lost, and back at 96 kHz.
    lost->dead = true;
    ASSERT_TRUE(WaitUntil([&] { return system.FailedOver(); }));
    back = true;
    ASSERT_TRUE(WaitUntil([&] { return !system.FailedOver(); }, 10s));
    // The switch below has to start with a microphone on the first server, or finding none there
    // afterwards would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return Alive(*first) == 1; }));
    EXPECT_EQ(system.Device().OutputRate(), 96000u);

    // Switched to another server at 44.1 kHz.
    AudioOptions options;
    options.api = "other";
    std::string error;
    ASSERT_TRUE(system.Switch(options, table, &error)) << error;
    EXPECT_EQ(Alive(*first), 0) << "the microphone stayed on the server left";
    EXPECT_EQ(Alive(*second), 1) << "no microphone on the server switched to";
    EXPECT_EQ(system.Device().OutputRate(), 44100u);
  }
  testing::internal::GetCapturedStderr();
  std::lock_guard<std::mutex> lockFirst(first->mutex);
  // One entry for each output that had a microphone: the first at 48000 Hz and the one that came
  // back at 96000 Hz. A microphone made before the feed took the new rate would leave 48000 twice.
  EXPECT_EQ(first->rates, (std::vector<std::uint32_t>{48000, 96000}));
  std::lock_guard<std::mutex> lockSecond(second->mutex);
  EXPECT_EQ(second->rates, (std::vector<std::uint32_t>{44100}));
  EXPECT_EQ(second->alive, 0) << "and gone at the end";
}

TEST(MicrophoneKeeper, WhereItCannotBeMadeTheStatusSaysWhy) {
  struct Case {
    const char* name;
    bool offers;
    bool refuses;
    const char* said;
  };
  // With no host to ask, the reason must name the output by its ApiName(), "fake"; with a host
  // that refuses, it must carry the host's own error text.
  for (const Case c : {Case{"an output without microphones", false, false, "fake"},
                       Case{"a server that refuses", true, true, "the server said no"}}) {
    SCOPED_TRACE(c.name);
    auto record = std::make_shared<ServerRecord>();
    record->refuse = c.refuses;
    SoundSystem system(std::make_unique<ServerOutput>(record, c.offers));
    ASSERT_TRUE(system.Start());
    system.Microphone().Apply(On());
    EXPECT_FALSE(system.Microphone().Made());
    const MicrophoneStatus status = system.Microphone().Status();
    EXPECT_TRUE(status.where.empty());
    EXPECT_NE(status.why.find(c.said), std::string::npos) << status.why;
    system.Microphone().Apply(MicrophoneChoice{});
    EXPECT_TRUE(system.Microphone().Status().why.empty()) << "off is no fault";
  }
}

TEST(MicrophoneKeeper, NotHeardHereSilencesTheSpeakersOnlyWhileAMicrophoneIsThere) {
  auto record = std::make_shared<ServerRecord>();
  record->refuse = true;
  auto output = std::make_unique<ServerOutput>(record, true);
  ServerOutput* speakers = output.get();
  SoundSystem system(std::move(output));
  ASSERT_TRUE(system.Start());
  std::unique_ptr<SoundBuffer> sample;
  // A constant level has no zero samples, so while the voice loops a quiet block can only come
  // from the speakers' gain.
  auto voice = test::MakeMonoVoice(system.Device(), &sample, 48000, 4800, test::HalfScaleDc);
  voice->Play(mixer::kPlayLooping);
  // Returns how many loud and how many quiet blocks came within 150 ms, at most about 30 together
  // at 5 ms each. No quiet ones means the speakers sounded throughout, no loud ones that they were
  // silent throughout.
  auto loudAfterAWhile = [&] {
    std::this_thread::sleep_for(50ms);  // past the glide
    const int loud = speakers->loudBlocks, quiet = speakers->quietBlocks;
    std::this_thread::sleep_for(150ms);
    return std::pair{speakers->loudBlocks - loud, speakers->quietBlocks - quiet};
  };

  MicrophoneChoice notHere = On();
  notHere.hearHere = false;
  system.Microphone().Apply(notHere);  // refused: the keys stay on the speakers
  EXPECT_EQ(loudAfterAWhile().second, 0);

  record->refuse = false;
  // Passes through off, so that the next Apply is a change from off to on, this time with a server
  // that agrees.
  system.Microphone().Apply(MicrophoneChoice{});
  system.Microphone().Apply(notHere);
  ASSERT_TRUE(system.Microphone().Made());
  EXPECT_EQ(loudAfterAWhile().first, 0) << "only the microphone gets the keys";

  MicrophoneChoice here = notHere;
  here.hearHere = true;
  system.Microphone().Apply(here);
  EXPECT_EQ(loudAfterAWhile().second, 0);
}

// The pass-through's gain as the feed applies it: a block of full-scale
// capture pulled on the microphone's side, past the glide.
float PassedThrough(MicrophoneFeed& feed) {
  // Stands in for the microphone's thread, as the fake one does not pull. Four blocks of 240
  // frames are 20 ms at 48000 Hz, far longer than a gain's glide, so the last sample has the
  // settled gain. With no voice playing, the mix adds nothing and the result is the gain itself.
  std::vector<float> capture(2 * 240, 1.0f), pulled(2 * 240);
  for (int i = 0; i < 4; ++i) {
    feed.Capture(capture.data(), 240);
    feed.Pull(pulled.data(), 240);
  }
  return pulled.back();
}

// Where the microphone's own inputs are the pass-through (JACK's ports),
// whatever is connected there passes at its volume with no source chosen;
// elsewhere no source means nothing passes. Mute silences either.
TEST(MicrophoneKeeper, APassThroughOfItsOwnInputsNeedsNoChosenSource) {
  struct Case {
    const char* name;
    bool ownInputs;
    const char* source;
    bool muted;
    float heard;
  };
  for (const Case c :
       {Case{"own inputs, no source", true, "", false, 0.4f}, Case{"own inputs, muted", true, "", true, 0.0f},
        Case{"a server's source, none chosen", false, "", false, 0.0f},
        Case{"a server's source, chosen", false, "desk mic", false, 0.4f}}) {
    SCOPED_TRACE(c.name);
    auto record = std::make_shared<ServerRecord>();
    // Set before the choice is applied, so the microphone reports it from the moment it is made.
    record->passesWhatIsConnected = c.ownInputs;
    SoundSystem system(std::make_unique<ServerOutput>(record, true));
    ASSERT_TRUE(system.Start());
    MicrophoneChoice choice = On(c.source);
    // A volume of 40 must come out as a gain of 0.4, so full-scale capture is heard at 0.4, unless
    // it is muted or the server needs a source and has none, which both give 0.
    choice.passVolume = 40;
    choice.passMuted = c.muted;
    system.Microphone().Apply(choice);
    ASSERT_TRUE(system.Microphone().Made());
    EXPECT_NEAR(PassedThrough(system.Microphone().Feed()), c.heard, 1e-5);
  }
}

}  // namespace
}  // namespace tessarine
