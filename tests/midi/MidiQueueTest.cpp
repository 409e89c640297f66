// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "midi/MidiQueue.h"

namespace tessarine {
namespace {

// Pins down how MidiQueue carries timed MIDI bytes in chunks from a producer to a consumer. A
// message longer than a chunk is split, and its parts share one arrival time; elsewhere the tests
// use the arrival time as a serial number that proves the order. A full ring refuses new chunks
// and counts them as dropped, except for the gone mark, which is refused without being counted.
// The last test runs one pushing and one popping thread.
TEST(MidiQueue, LongMessagesComeBackInOrderInChunks) {
  MidiQueue queue;
  std::vector<std::uint8_t> sysex(20);
  // The values 1 to 20 are all different, so a lost, doubled or swapped byte shows.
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
  // When each chunk but the last is full, 20 bytes make three chunks only for a kMaxBytes of 7 to
  // 9; a size outside that range needs another count here.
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
  chunk.arrivalUs = -1;
  EXPECT_FALSE(queue.Push(chunk));
  EXPECT_EQ(queue.Dropped(), 1u);
  MidiChunk out;
  ASSERT_TRUE(queue.Pop(&out));
  EXPECT_EQ(out.arrivalUs, 0);
  EXPECT_TRUE(queue.Push(chunk));  // room again
  std::int64_t last = 0;
  while (queue.Pop(&out)) last = out.arrivalUs;
  // The pop freed one place, so the chunk refused before now comes out last, behind the older
  // ones.
  EXPECT_EQ(last, -1);
}

// A panic (note-off for every note on every channel) and more, in one go
// before the GUI thread drains: all of it arrives, and the controller after it.
TEST(MidiQueue, ABurstOfManyThousandMessagesArrivesWholeWithTheControllerAfterIt) {
  auto queue = std::make_unique<MidiQueue>();
  constexpr int kBurst = 3 * 4096;
  for (int i = 0; i < kBurst; ++i) {
    // For i = 300 the channel bits are 300 / 128 = 2 and the note is 300 % 128 = 44, which gives
    // 0x82, 44, 0. The 12288 messages are six passes over 16 channels of 128 notes.
    const std::uint8_t noteOff[] = {static_cast<std::uint8_t>(0x80 | (i / 128) % 16),
                                    static_cast<std::uint8_t>(i % 128), 0};
    ASSERT_TRUE(queue->PushBytes(noteOff, sizeof noteOff, i)) << i;
  }
  const std::uint8_t volume[] = {0xB0, 7, 100};
  ASSERT_TRUE(queue->PushBytes(volume, sizeof volume, kBurst));
  EXPECT_EQ(queue->Dropped(), 0u);
  MidiChunk chunk;
  int popped = 0;
  MidiChunk last;
  while (queue->Pop(&chunk)) {
    // The number popped so far is also the arrival time expected next; the controller, pushed with
    // kBurst, ends the series.
    ASSERT_EQ(chunk.arrivalUs, popped);
    last = chunk;
    ++popped;
  }
  EXPECT_EQ(popped, kBurst + 1);
  EXPECT_EQ(last.size, 3);
  EXPECT_EQ(last.bytes[0], 0xB0);
  EXPECT_EQ(last.bytes[1], 7);
}

// The mark that a source went away is never counted as a dropped message: a
// producer that finds the ring full pushes it again later.
TEST(MidiQueue, TheGoneMarkComesAfterWhatWasQueuedAndWaitsForRoom) {
  auto queue = std::make_unique<MidiQueue>();
  const std::uint8_t noteOff[] = {0x80, 36, 0};
  ASSERT_TRUE(queue->PushBytes(noteOff, sizeof noteOff, 1));
  ASSERT_TRUE(queue->PushGone(2));
  MidiChunk chunk;
  ASSERT_TRUE(queue->Pop(&chunk));
  EXPECT_FALSE(chunk.SourceGone());
  ASSERT_TRUE(queue->Pop(&chunk));
  EXPECT_TRUE(chunk.SourceGone());
  EXPECT_EQ(chunk.arrivalUs, 2);

  // Both earlier chunks are popped, so the ring is empty and takes exactly kCapacity messages.
  for (std::size_t i = 0; i < MidiQueue::kCapacity; ++i) ASSERT_TRUE(queue->PushBytes(noteOff, sizeof noteOff, 3));
  EXPECT_FALSE(queue->PushGone(4));
  EXPECT_EQ(queue->Dropped(), 0u);
  ASSERT_TRUE(queue->Pop(&chunk));
  EXPECT_TRUE(queue->PushGone(4));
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
      // i moves on only after a successful push, so a chunk that met a full ring is offered again.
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
    // The low byte of the serial number ties the payload to its arrival time and catches a chunk
    // mixed from two pushes.
    ASSERT_EQ(chunk.bytes[0], static_cast<std::uint8_t>(expected & 0xFF));
    ++expected;
  }
  producer.join();
  // Only after the join is an empty queue proof that nothing was pushed twice.
  EXPECT_FALSE(queue.Pop(&chunk));
}

}  // namespace
}  // namespace tessarine
