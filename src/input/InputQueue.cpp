// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/InputQueue.h"

namespace tessarine {

bool InputQueue::Push(const InputCommand& command) noexcept {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head - tail_.load(std::memory_order_acquire) == kCapacity) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  ring_[head & (kCapacity - 1)] = command;
  head_.store(head + 1, std::memory_order_release);
  return true;
}

bool InputQueue::Pop(InputCommand* command) noexcept {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail == head_.load(std::memory_order_acquire)) return false;
  *command = ring_[tail & (kCapacity - 1)];
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

}  // namespace tessarine
