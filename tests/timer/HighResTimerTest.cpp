// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "fakes/PlatformFakes.h"
#include "platform/TimeSource.h"
#include "recorder/Performance.h"
#include "recorder/ReplayTarget.h"
#include "timer/HighResTimer.h"

namespace tessarine {
namespace {

using namespace fakes;

// The time-stamp counter is there and the monotonic counter advances a
// fixed step a read, unless a test says otherwise.
FakeTime ScriptedTime() {
  FakeTime time;
  time.hasTsc = true;
  time.counterStep = 1000;
  return time;
}

struct NullSink : TickSink {
  void OnTick() override {}
};

// Readings t0, t1 (around the busy wait) and t2, t3 (around the overhead
// wait) that measure perMs cycles per millisecond after 500 cycles of overhead.
FakeTime CalibratingTo(std::int64_t perMs) {
  FakeTime time = ScriptedTime();
  time.tscReads = {1000, 1000 + perMs * 100 + 500, 2000000000, 2000000500};
  return time;
}

TEST(HighResTimerTest, RoundsCalibrationToThousandsInThreeSteps) {
  struct Case {
    std::int64_t perMs;
    std::int32_t expected;
  } cases[] = {
      {2400123, 2400000},
      {2400450, 2401000},  // 240045 -> 24005 (just over a half) -> 2401
      {1499, 2000},        // 150 -> 15 -> 1.50000002: the float tenth is a bit over 0.1
      {999, 1000},
      {3000000, 3000000},
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundCyclesToThousands(c.perMs), c.expected) << c.perMs;
}

TEST(HighResTimerTest, CalibratesUnderRaisedPriorityAndSubtractsOverhead) {
  FakeTime time = CalibratingTo(2400123);
  HighResTimer timer(time, nullptr);
  EXPECT_TRUE(timer.hasTsc);
  EXPECT_EQ(timer.cyclesPerMs, 2400000);
  EXPECT_EQ(time.log, (std::vector<std::string>{"raise", "restore"}));
}

// In the background the constructor returns while the calibration still
// waits; the first reading of the clock waits for it and then uses it.
TEST(HighResTimerTest, CalibrationInTheBackgroundIsFinishedByTheFirstReading) {
  // The monotonic counter stands still until released, so the calibration's
  // busy wait cannot end before the test lets it.
  struct GatedTime : FakeTime {
    std::atomic<bool> released{false};
    std::atomic<int> reads{0};
    std::int64_t ReadCounter() override {
      reads.fetch_add(1);
      if (!released.load()) return counter;
      return counter += counterStep;
    }
  };
  GatedTime time;
  time.hasTsc = true;
  time.counterStep = 1000;
  time.tscReads = {1000, 1000 + 2400123LL * 100 + 500, 2000000000, 2000000500};
  HighResTimer timer(time, nullptr, Calibration::InBackground);
  while (time.reads.load() < 100) std::this_thread::yield();
  EXPECT_EQ(timer.cyclesPerMs, 0);  // still calibrating: the constructor did not wait
  time.released = true;
  // The fake's readings belong to the calibration thread until the reading
  // below has joined it; the last one stays the counter's value.
  EXPECT_EQ(timer.Now(), 2000000500 / 2400000);
  EXPECT_EQ(timer.cyclesPerMs, 2400000);
}

TEST(HighResTimerTest, BusyWaitReadsUntilTheTargetAndOverheadWaitReadsOnce) {
  FakeTime time = ScriptedTime();
  time.hasTsc = false;
  HighResTimer timer(time, nullptr);
  time.counter = 0;
  timer.BusyWait(100);  // 100 ms at 1000 counts per ms, 1000 counts a read
  EXPECT_EQ(time.counter, 101000);
  time.counter = 0;
  timer.OverheadWait(100);
  EXPECT_EQ(time.counter, 2000);
  time.frequency = 0;  // no counter: both return at once
  time.counter = 0;
  timer.BusyWait(100);
  timer.OverheadWait(100);
  EXPECT_EQ(time.counter, 0);
}

TEST(HighResTimerTest, NowFollowsTheChosenClock) {
  FakeTime time = CalibratingTo(2000000);
  HighResTimer timer(time, nullptr);
  ASSERT_EQ(timer.cyclesPerMs, 2000000);
  time.tsc = 2000000LL * 5000 + 1999999;  // 5000.99 ms
  time.counterStep = 0;
  time.counter = 123456789;  // 123456.789 ms at 1 MHz
  EXPECT_EQ(timer.Now(), 5000);
  timer.SetUseTsc(false);
  EXPECT_EQ(timer.Now(), 123456);
  timer.SetUseTsc(true);
  EXPECT_EQ(timer.Now(), 5000);
  // All 64 bits of the quotient: the clock never wraps.
  time.tsc = 2000000LL * ((1LL << 32) + 7);
  EXPECT_EQ(timer.Now(), (1LL << 32) + 7);
}

TEST(HighResTimerTest, FallsBackToTheCounterWithoutAUsableTsc) {
  FakeTime noTsc = ScriptedTime();
  noTsc.hasTsc = false;
  HighResTimer a(noTsc, nullptr);
  EXPECT_EQ(a.cyclesPerMs, 0);
  EXPECT_TRUE(noTsc.log.empty());  // nothing to calibrate
  noTsc.counterStep = 0;
  noTsc.counter = 42000;
  EXPECT_EQ(a.Now(), 42);

  FakeTime zero = CalibratingTo(0);  // the calibration measured nothing
  HighResTimer b(zero, nullptr);
  EXPECT_EQ(b.cyclesPerMs, 0);
  zero.counterStep = 0;
  zero.counter = 77000;
  zero.tsc = 999999999;
  EXPECT_EQ(b.Now(), 77);

  FakeTime nothing = ScriptedTime();
  nothing.hasTsc = false;
  nothing.frequency = 0;
  HighResTimer c(nothing, nullptr);
  EXPECT_EQ(c.Now(), 0);
}

TEST(HighResTimerTest, ClampsPeriodAndDelayToTheTickSource) {
  struct Case {
    TickCaps caps;
    std::uint32_t requested;
    std::uint32_t period;
    std::uint32_t delay;
  } cases[] = {
      {{1, 1000000}, 1, 1, 1},
      {{2, 1000000}, 1, 2, 2},
      {{1, 10}, 50, 1, 10},
      {{2, 10}, 0, 2, 2},
  };
  for (const Case& c : cases) {
    FakeTime time = ScriptedTime();
    time.hasTsc = false;
    FakeTicks ticks;
    ticks.caps = c.caps;
    NullSink sink;
    HighResTimer timer(time, &ticks);
    EXPECT_EQ(timer.period, c.period);
    timer.Configure(c.requested, sink);
    EXPECT_EQ(timer.delay, c.delay);
    timer.StartTicks();
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(ticks.period, c.delay);
  }
}

TEST(HighResTimerTest, StartRestartsAndDestructionStops) {
  FakeTime time = ScriptedTime();
  time.hasTsc = false;
  FakeTicks ticks;
  NullSink sink;
  {
    HighResTimer timer(time, &ticks);
    timer.StartTicks();  // not configured: nothing to tick into
    EXPECT_FALSE(timer.running);
    timer.Configure(1, sink);
    timer.StartTicks();
    timer.StartTicks();
    timer.SetTicksNeeded(true);
    timer.StopTicks();
    timer.StopTicks();
    timer.StartTicks();
  }
  EXPECT_EQ(ticks.log, (std::vector<std::string>{"start", "stop", "start", "needed", "stop", "start", "stop"}));
}

}  // namespace
}  // namespace tessarine

namespace tessarine {
namespace {

// Counts what playback replays.
struct CountingReplay : ReplayTarget {
  std::vector<int> downs;
  void KeyUp(int) override {}
  void KeyDown(int k) override { downs.push_back(k); }
  void Mute(int) override {}
  void Unmute(int) override {}
  void PitchBend(int, std::int32_t) override {}
  void HoldPitch(int, bool) override {}
  void SetKeyPan(int, int) override {}
  void ReplayKeyLevel(int, int) override {}
  void SetMasterVolume(int) override {}
  void KillAllSounds() override {}
  void StopKey(int) override {}
};

// Playback started shortly before the clock passes 2^31 ms (24.8 days of
// uptime), or 2^32 ms, replays every event at its time and then stops, with
// either clock source.
TEST(HighResTimerTest, PlaybackRunsOnAcrossTheWidthOf32BitMilliseconds) {
  struct Case {
    bool tsc;
    std::int64_t startMs;
  };
  for (const Case c : {Case{false, (1LL << 31) - 500}, Case{true, (1LL << 31) - 500}, Case{false, (1LL << 32) - 20},
                       Case{true, (1LL << 32) - 1}}) {
    SCOPED_TRACE(c.startMs);
    FakeTime time = CalibratingTo(1000000);
    time.hasTsc = c.tsc;
    HighResTimer timer(time, nullptr);
    time.counterStep = 0;
    auto setMs = [&](std::int64_t ms) {
      time.counter = ms * 1000;  // the counter runs at 1 MHz
      time.tsc = ms * 1000000;   // 1000000 cycles per ms
    };
    setMs(c.startMs);
    CountingReplay replay;
    Performance performance;
    PerformancePorts ports;
    ports.clock = &timer;
    ports.replay = &replay;
    performance.Attach(ports);
    performance.count = 3;
    performance.events[0] = {0, 1, event_type::kKeyDown, 0};
    performance.events[1] = {60, 2, event_type::kKeyDown, 0};   // one second later
    performance.events[2] = {120, 3, event_type::kKeyDown, 0};  // two seconds later
    performance.StartPlaying();
    std::vector<std::int64_t> replayedAt;
    for (std::int64_t ms = c.startMs + 1; ms < c.startMs + 5000 && performance.playing; ++ms) {
      setMs(ms);
      const std::size_t before = replay.downs.size();
      performance.PlayStep();
      if (replay.downs.size() != before) replayedAt.push_back(ms - c.startMs);
    }
    EXPECT_EQ(replay.downs, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(replayedAt.size(), 3u);
    EXPECT_LE(replayedAt[0], 17);
    EXPECT_NEAR(static_cast<double>(replayedAt[1]), 1000, 17);
    EXPECT_NEAR(static_cast<double>(replayedAt[2]), 2000, 17);
    EXPECT_FALSE(performance.playing);
  }
}

}  // namespace
}  // namespace tessarine
