// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tessarine {

// A piece of one source's MIDI byte stream as it arrived. Long messages
// (SysEx) come as several chunks with the same time; the parser on the GUI
// thread joins them, so the MIDI thread never has to look inside. A chunk
// without bytes says that the source went away: the notes it holds are let
// go, and a later source of the same number starts afresh.
struct MidiChunk {
  static constexpr std::size_t kMaxBytes = 7;
  std::int64_t arrivalUs = 0;  // the monotonic clock, microseconds
  std::uint8_t size = 0;
  std::array<std::uint8_t, kMaxBytes> bytes{};

  bool SourceGone() const { return size == 0; }
  static MidiChunk Gone(std::int64_t at) {
    MidiChunk chunk;
    chunk.arrivalUs = at;
    return chunk;
  }
};

// Single-producer, single-consumer ring of chunks: the MIDI library's thread
// pushes, the GUI thread pops. No locks, no allocation after construction.
// When the ring is full the newest chunk is dropped (and counted), never an
// older one, so a note-off already queued is not lost behind it.
class MidiQueue {
 public:
  // A power of two. The GUI thread drains after each wake, but a burst
  // comes whole within one JACK period (a panic's 2,048 note-offs and more;
  // JACK's own port buffer carries up to about 2,700 short messages a
  // period) and may pile up further while the GUI thread is busy: room for
  // several such periods, 256 KiB a queue.
  static constexpr std::size_t kCapacity = 16384;

  // MIDI thread. False when full.
  bool Push(const MidiChunk& chunk) noexcept;
  // Splits bytes into chunks of one arrival time. False when any was dropped.  // MIDI thread
  bool PushBytes(const std::uint8_t* data, std::size_t size, std::int64_t arrivalUs) noexcept;
  // The source went away (MidiChunk::SourceGone). False when full: not counted
  // as dropped, so that the producer may push it again later.  // MIDI thread
  bool PushGone(std::int64_t arrivalUs) noexcept;
  // GUI thread. False when empty.
  bool Pop(MidiChunk* chunk) noexcept;
  // Chunks dropped because the ring was full.  // any thread
  std::uint64_t Dropped() const noexcept { return dropped.load(std::memory_order_relaxed); }

 private:
  bool Put(const MidiChunk& chunk) noexcept;

  std::array<MidiChunk, kCapacity> ring{};
  alignas(64) std::atomic<std::size_t> head{0};  // next to write; producer-owned
  alignas(64) std::atomic<std::size_t> tail{0};  // next to read; consumer-owned
  std::atomic<std::uint64_t> dropped{0};
};

}  // namespace tessarine
