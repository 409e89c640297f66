// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/InputQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace tessarine {
namespace {

// Checks InputQueue from both sides: a full queue refuses a new command and counts the refusal,
// and commands pushed on one thread are popped on another in the order they went in.
TEST(InputQueue, AFullQueueDropsTheNewestAndCountsIt) {
  InputQueue queue;
  for (std::size_t i = 0; i < InputQueue::kCapacity; ++i)
    ASSERT_TRUE(queue.Push({InputCommandKind::Press, static_cast<int>(i % 47), 0}));
  EXPECT_FALSE(queue.Push({InputCommandKind::Release, 5, 0}));
  EXPECT_EQ(queue.Dropped(), 1u);
  InputCommand first;
  ASSERT_TRUE(queue.Pop(&first));
  EXPECT_EQ(first.key, 0) << "the oldest stays";
  EXPECT_TRUE(queue.Push({InputCommandKind::Release, 5, 0})) << "room again after a pop";
}

TEST(InputQueue, OneThreadPushesAnotherPopsEveryCommandInOrder) {
  InputQueue queue;
  constexpr int kCount = 200000;
  std::thread producer([&] {
    // i moves on after a successful push, so a refusal by a full queue retries the same number and
    // the popping side sees no gap.
    for (int i = 0; i < kCount;)
      if (queue.Push({InputCommandKind::MasterVolume, -1, i})) ++i;
  });
  int expected = 0;
  while (expected < kCount) {
    InputCommand command;
    if (!queue.Pop(&command)) continue;
    ASSERT_EQ(command.value, expected);
    ++expected;
  }
  producer.join();
  InputCommand none;
  EXPECT_FALSE(queue.Pop(&none));
}

}  // namespace
}  // namespace tessarine
