// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "midi/MidiQueue.h"

namespace tessarine {
namespace {

// Exercises MidiQueue as the ring between a thread that receives MIDI bytes and one that reads
// them. PushBytes cuts long messages into chunks, Push adds a single chunk or refuses it when the
// ring is full, and Pop hands chunks back in order. The arrival time doubles as an identity tag in
// these tests.
TEST(MidiQueue, LongMessagesComeBackInOrderInChunks) {
  MidiQueue queue;
  std::vector<std::uint8_t> sysex(20);
  for (std::size_t i = 0; i < sysex.size(); ++i) sysex[i] = static_cast<std::uint8_t>(i + 1);
  ASSERT_TRUE(queue.PushBytes(sysex.data(), sysex.size(), 77));
  std::vector<std::uint8_t> back;
  MidiChunk chunk;
  int chunks = 0;
  while (queue.Pop(&chunk)) {
    EXPECT_EQ(chunk.arrivalUs, 77);
    EXPECT_LE(chunk.size, MidiChunk::kMaxBytes);
    back.insert(back.end(), chunk.bytes.begin(), chunk.bytes.begin() + chunk.size);
    ++chunks;
  }
  EXPECT_EQ(back, sysex);
  // Twenty bytes in three full-as-possible chunks implies a chunk size of 7 to 9, so changing
  // kMaxBytes beyond that changes this count.
  EXPECT_EQ(chunks, 3);
}

TEST(MidiQueue, AFullRingDropsTheNewestAndKeepsTheQueued) {
  MidiQueue queue;
  MidiChunk chunk;
  chunk.size = 1;
  for (std::size_t i = 0; i < MidiQueue::kCapacity; ++i) {
    chunk.arrivalUs = static_cast<std::int64_t>(i);
    ASSERT_TRUE(queue.Push(chunk));
  }
  // Lies outside the times used by the loop, so this chunk can be told from the queued ones.
  chunk.arrivalUs = -1;
  EXPECT_FALSE(queue.Push(chunk));
  EXPECT_EQ(queue.Dropped(), 1u);
  MidiChunk out;
  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(out.arrivalUs, 0);
  EXPECT_TRUE(queue.Push(chunk));  // room again
  std::int64_t last = 0;
  while (queue.Pop(&out)) last = out.arrivalUs;
  EXPECT_EQ(last, -1);
}

// One thread pushes while another pops: every chunk arrives once, in order.
TEST(MidiQueue, ProducerAndConsumerOnTwoThreads) {
  MidiQueue queue;
  constexpr std::int64_t kCount = 200000;
  std::thread producer([&] {
    MidiChunk chunk;
    chunk.size = 3;
    for (std::int64_t i = 0; i < kCount;) {
      chunk.arrivalUs = i;
      chunk.bytes[0] = static_cast<std::uint8_t>(i & 0xFF);
      // The counter moves on only after a successful push, so a chunk refused by a full ring is
      // tried again.
      if (queue.Push(chunk)) ++i;
      else std::this_thread::yield();
    }
  });
  std::int64_t expected = 0;
  MidiChunk chunk;
  while (expected < kCount) {
    if (!queue.Pop(&chunk)) {
      std::this_thread::yield();
      continue;
    }
    ASSERT_EQ(chunk.arrivalUs, expected);
    // The byte and the time come from the same push, so a mismatch would mean a chunk read while
    // half written.
    ASSERT_EQ(chunk.bytes[0], static_cast<std::uint8_t>(expected & 0xFF));
    ++expected;
  }
  producer.join();
  EXPECT_FALSE(queue.Pop(&chunk));
}

}  // namespace
}  // namespace tessarine
