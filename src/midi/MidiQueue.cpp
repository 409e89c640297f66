// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiQueue.h"

#include <algorithm>

namespace tessarine {

// Passes chunks between threads through a ring without locks, for one pushing and one popping
// thread. head and tail only count up; the mask turns them into slots, which needs the power of
// two.
static_assert((MidiQueue::kCapacity & (MidiQueue::kCapacity - 1)) == 0, "capacity must be a power of two");

bool MidiQueue::Put(const MidiChunk& chunk) noexcept {
  const std::size_t writeAt = head.load(std::memory_order_relaxed);
  if (writeAt - tail.load(std::memory_order_acquire) >= kCapacity) return false;
  ring[writeAt & (kCapacity - 1)] = chunk;
  // Release makes the chunk visible before the new head that Pop acquires; storing head first
  // could expose a half-written slot.
  head.store(writeAt + 1, std::memory_order_release);
  return true;
}

bool MidiQueue::Push(const MidiChunk& chunk) noexcept {
  if (Put(chunk)) return true;
  dropped.fetch_add(1, std::memory_order_relaxed);
  return false;
}

// Goes through Put, so a full queue is reported but not added to dropped.
bool MidiQueue::PushGone(std::int64_t arrivalUs) noexcept { return Put(MidiChunk::Gone(arrivalUs)); }

bool MidiQueue::PushBytes(const std::uint8_t* data, std::size_t size, std::int64_t arrivalUs) noexcept {
  bool all = true;
  while (size > 0) {
    MidiChunk chunk;
    chunk.arrivalUs = arrivalUs;
    chunk.size = static_cast<std::uint8_t>(std::min(size, MidiChunk::kMaxBytes));
    std::copy_n(data, chunk.size, chunk.bytes.begin());
    // Push stands first so that later pieces are still tried after one has failed.
    all = Push(chunk) && all;
    data += chunk.size;
    size -= chunk.size;
  }
  return all;
}

bool MidiQueue::Pop(MidiChunk* chunk) noexcept {
  const std::size_t readAt = tail.load(std::memory_order_relaxed);
  if (readAt == head.load(std::memory_order_acquire)) return false;
  *chunk = ring[readAt & (kCapacity - 1)];
  tail.store(readAt + 1, std::memory_order_release);
  return true;
}

}  // namespace tessarine
