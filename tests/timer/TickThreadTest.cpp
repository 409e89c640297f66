// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "timer/TickThread.h"

namespace tessarine {
namespace {

struct CountingSink : TickSink {
  int ticks = 0;
  void OnTick() override { ++ticks; }
};

// Stands for the GUI thread's wake-up: counts wakes and lets the test wait.
struct TestWaker : TickWaker {
  std::mutex mutex;
  std::condition_variable cv;
  int waiting = 0;     // wakes not yet answered
  int maxWaiting = 0;  // must never exceed 1
  int wakes = 0;
  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex);
    ++wakes;
    ++waiting;
    if (waiting > maxWaiting) maxWaiting = waiting;
    cv.notify_one();
  }
  bool WaitForWake() {
    std::unique_lock<std::mutex> lock(mutex);
    if (!cv.wait_for(lock, std::chrono::seconds(10), [this] { return waiting > 0; })) return false;
    --waiting;
    return true;
  }
};

TEST(TickThreadTest, PostsOnlyWhenNeededAndAfterThePreviousTickRan) {
  TestWaker waker;
  CountingSink sink;
  TickThread ticks(waker);
  ASSERT_TRUE(ticks.Start(1, sink));
  EXPECT_FALSE(ticks.PostIfDue());  // nothing needs ticks
  ticks.SetTicksNeeded(false);
  EXPECT_FALSE(ticks.PostIfDue());
  ticks.Stop();  // from here the decisions are taken by hand only
  const int before = waker.wakes;

  ticks.SetTicksNeeded(true);
  EXPECT_TRUE(ticks.PostIfDue());
  EXPECT_FALSE(ticks.PostIfDue());  // the previous tick is not handled yet
  EXPECT_FALSE(ticks.PostIfDue());
  EXPECT_EQ(waker.wakes, before + 1);
  ticks.Deliver();  // stopped: a late wake is answered without a tick
  EXPECT_EQ(sink.ticks, 0);
  EXPECT_TRUE(ticks.PostIfDue());
  ticks.SetTicksNeeded(false);
  ticks.Deliver();
  EXPECT_FALSE(ticks.PostIfDue());
  EXPECT_EQ(waker.wakes, before + 2);
}

TEST(TickThreadTest, DeliversTicksFromItsThreadOneAtATime) {
  TestWaker waker;
  CountingSink sink;
  TickThread ticks(waker);
  ASSERT_TRUE(ticks.Start(1, sink));
  ticks.SetTicksNeeded(true);
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(waker.WaitForWake()) << "tick " << i;
    // Answering late lets deadlines pass; none of them may queue up.
    if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ticks.Deliver();
  }
  EXPECT_EQ(sink.ticks, 30);
  ticks.SetTicksNeeded(false);
  ticks.SetTicksNeeded(true);  // waking up from idle works again
  ASSERT_TRUE(waker.WaitForWake());
  ticks.Deliver();
  ticks.Stop();
  std::lock_guard<std::mutex> lock(waker.mutex);
  EXPECT_EQ(waker.maxWaiting, 1);
  EXPECT_EQ(sink.ticks, 31);
}

// Until a tick is scheduled every deadline is due, but each only once: a
// tick delivered at once is not followed by another within the same period.
TEST(TickThreadTest, EveryDeadlineIsDueOnceWhenNothingIsScheduled) {
  TestWaker waker;
  CountingSink sink;
  TickThread ticks(waker);
  ASSERT_TRUE(ticks.Start(1, sink));
  const std::int64_t first = ticks.TickNow();
  ticks.SetTicksNeeded(true);
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(waker.WaitForWake()) << i;
    ticks.Deliver();
  }
  const std::int64_t last = ticks.TickNow();
  ticks.Stop();
  // Forty wakes need forty deadlines (the first may be the one passing at the start).
  EXPECT_GE(last - first + 1, 40);
  EXPECT_EQ(sink.ticks, 40);
}

TEST(TickThreadTest, WakesOnlyForTheScheduledTick) {
  TestWaker waker;
  CountingSink sink;
  TickThread ticks(waker);
  ASSERT_TRUE(ticks.Start(1, sink));
  ticks.ScheduleTick(kNoTick);
  ticks.SetTicksNeeded(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  {
    std::lock_guard<std::mutex> lock(waker.mutex);
    EXPECT_EQ(waker.wakes, 0);  // needed, but nothing due
  }
  for (const std::int64_t ahead : {25, 3, 1}) {
    const std::int64_t due = ticks.TickNow() + ahead;
    ticks.ScheduleTick(due);
    ASSERT_TRUE(waker.WaitForWake());
    EXPECT_GE(ticks.TickNow(), due);  // never before its deadline
    ticks.ScheduleTick(kNoTick);
    ticks.Deliver();
  }
  // A far tick, then an earlier one: the earlier one wakes the sleeping thread.
  ticks.ScheduleTick(ticks.TickNow() + 3600 * 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::int64_t soon = ticks.TickNow() + 2;
  ticks.ScheduleTick(soon);
  ASSERT_TRUE(waker.WaitForWake());
  EXPECT_GE(ticks.TickNow(), soon);
  ticks.ScheduleTick(kNoTick);
  ticks.Deliver();
  ticks.Stop();
  EXPECT_EQ(sink.ticks, 4);
  std::lock_guard<std::mutex> lock(waker.mutex);
  EXPECT_EQ(waker.wakes, 4);
}

}  // namespace
}  // namespace tessarine
