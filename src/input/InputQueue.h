// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "input/InputCommand.h"

namespace tessarine {

// Single-producer, single-consumer ring of commands: a receiving thread
// (OSC's) pushes, the GUI thread pops. No locks, no allocation after
// construction. When full the newest command is dropped and counted, so a
// release already queued is never lost behind a flood.
class InputQueue {
 public:
  static constexpr std::size_t kCapacity = 256;  // a power of two

  bool Push(const InputCommand& command) noexcept;  // receiving thread; false when full
  bool Pop(InputCommand* command) noexcept;         // GUI thread; false when empty
  std::uint64_t Dropped() const noexcept { return dropped.load(std::memory_order_relaxed); }  // any thread

 private:
  std::array<InputCommand, kCapacity> ring{};
  alignas(64) std::atomic<std::size_t> head{0};  // next to write; producer-owned
  alignas(64) std::atomic<std::size_t> tail{0};  // next to read; consumer-owned
  std::atomic<std::uint64_t> dropped{0};
};

}  // namespace tessarine
