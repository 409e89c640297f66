// SPDX-License-Identifier: GPL-3.0-or-later
// Running only the due ticks and counting the rest is indistinguishable from
// running every tick: the same samples, the same indicator changes at the
// same ticks, the same status texts, the same recorded events and times.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/EnginePanel.h"
#include "engine/SoundEngine.h"
#include "audio/mixer/MixerDevice.h"
#include "cli/RenderPerformances.h"
#include "document/Heartbeat.h"
#include "document/OfflinePlay.h"
#include "fakes/EngineFakes.h"
#include "platform/Clock.h"
#include "recorder/PerformanceView.h"

namespace tessarine::test {
namespace {

using namespace fakes;

struct ManualClock : Clock {
  std::int64_t ms = 0;
  std::int64_t Now() override { return ms; }
};

// Everything the user could see, stamped with the clock.
struct Observer : EnginePanel, PerformanceView {
  explicit Observer(ManualClock& c) : clock(c) {}
  void Log(std::string s) { seen.push_back(std::to_string(clock.ms) + " " + s); }
  void SetKeyIndicator(int key, int state) override { Log("key " + std::to_string(key) + " " + std::to_string(state)); }
  void SetKeyNumber(int, int) override {}
  void RefreshMuteButton(int key) override { Log("mute " + std::to_string(key)); }
  void ShowInfoField() override { Log("show"); }
  void HideInfoField() override { Log("hide"); }
  void SetInfoStatus(PerformanceStatus status) override { Log("status " + std::to_string(static_cast<int>(status))); }
  void SetMasterDial(int value) override { Log("master " + std::to_string(value)); }
  ManualClock& clock;
  std::vector<std::string> seen;
};

struct Played {
  std::vector<std::int16_t> pcm;
  std::vector<std::string> seen;
  std::vector<PerformanceEvent> recorded;
};

// Plays the case for `ms` milliseconds, recording what is replayed from
// `recordFromMs` on; every tick runs, or only the due ones.
Played Play(RenderCase c, const std::filesystem::path& sounds, bool everyTick, std::int64_t ms,
         std::int64_t recordFromMs) {
  constexpr std::uint32_t kRate = 11025;
  ManualClock clock;
  clock.ms = 1000003;  // the clock has its own origin
  Observer observer(clock);
  MixerDevice device(kRate);
  RecordingNotes notes;
  OfflinePlay play(&device, &observer, notes);
  play.setup = c.setup;
  play.performance = c.performance;
  Performance& performance = play.performance;
  SoundEngine& engine = play.engine;
  EXPECT_TRUE(play.LoadSoundFolder(sounds.string()));
  play.StartPlaying(clock, &observer);

  Heartbeat heartbeat(engine, performance);
  const std::int64_t origin = clock.ms;
  heartbeat.HoldTo(origin);
  std::uint64_t passEnds = device.PassEnds();
  Played run;
  std::uint64_t frames = 0;
  for (std::int64_t t = 1; t <= ms; ++t) {
    clock.ms = origin + t;
    if (t == recordFromMs) {
      // As a command between two ticks would.
      heartbeat.AdvanceTo(clock.ms - 1);
      performance.StartRecording();
      heartbeat.NoteChange();
    }
    if (everyTick)
      heartbeat.RunTick();
    else
      heartbeat.AdvanceTo(clock.ms);
    const std::uint64_t target = static_cast<std::uint64_t>(t) * kRate / 1000;
    const std::size_t at = run.pcm.size();
    run.pcm.resize(at + 2 * (target - frames));
    device.RenderInt16(run.pcm.data() + at, static_cast<std::uint32_t>(target - frames));
    frames = target;
    if (device.PassEnds() != passEnds) {
      passEnds = device.PassEnds();
      heartbeat.NoteChange();
    }
  }
  if (performance.recording) performance.StopRecording();
  run.seen = observer.seen;
  run.recorded.assign(performance.events.begin(), performance.events.begin() + performance.count);
  return run;
}

TEST(Heartbeat, CountingTheTicksWithNothingDueChangesNothing) {
  TempFolder dir;
  const auto sounds = dir.path / "Sounds";
  WriteRenderSounds(sounds);
  for (const RenderCase& c : RenderCases(sounds)) {
    SCOPED_TRACE(c.name);
    const bool longOne = c.performance.count > 1000;
    const std::int64_t ms = longOne ? 40000 : 3000;
    // Recording from the middle of the performance records what playback
    // replays, and blinks "Recording..." instead.
    const std::int64_t recordFrom = longOne ? 20000 : 250;
    const Played every = Play(c, sounds, true, ms, recordFrom);
    const Played due = Play(c, sounds, false, ms, recordFrom);
    ASSERT_EQ(every.pcm.size(), due.pcm.size());
    EXPECT_TRUE(every.pcm == due.pcm);
    EXPECT_EQ(every.seen, due.seen);
    ASSERT_EQ(every.recorded.size(), due.recorded.size());
    for (std::size_t i = 0; i < every.recorded.size(); ++i) {
      const PerformanceEvent& a = every.recorded[i];
      const PerformanceEvent& b = due.recorded[i];
      ASSERT_TRUE(a.time == b.time && a.key == b.key && a.type == b.type && a.value == b.value) << "event " << i;
    }
    // The runs are not trivially alike: something sounded and was shown.
    EXPECT_GT(every.seen.size(), 4u);
    EXPECT_TRUE(std::any_of(every.pcm.begin(), every.pcm.end(), [](std::int16_t s) { return s > 1000; }));
  }
}

}  // namespace
}  // namespace tessarine::test
