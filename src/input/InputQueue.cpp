// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/InputQueue.h"

namespace tessarine {

// Passes commands between threads through a fixed ring: Push stores the slot before releasing
// head, and Pop releases tail only after copying the slot out, so neither side touches a slot the
// other is using.
bool InputQueue::Push(const InputCommand& command) noexcept {
  const std::size_t writeAt = head.load(std::memory_order_relaxed);
  // The indices grow without being masked, so their difference is the fill count: 256 is full, 0
  // empty.
  if (writeAt - tail.load(std::memory_order_acquire) == kCapacity) {
    dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  ring[writeAt & (kCapacity - 1)] = command;
  head.store(writeAt + 1, std::memory_order_release);
  return true;
}

bool InputQueue::Pop(InputCommand* command) noexcept {
  const std::size_t readAt = tail.load(std::memory_order_relaxed);
  if (readAt == head.load(std::memory_order_acquire)) return false;
  *command = ring[readAt & (kCapacity - 1)];
  tail.store(readAt + 1, std::memory_order_release);
  return true;
}

}  // namespace tessarine
