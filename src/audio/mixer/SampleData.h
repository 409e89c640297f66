// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <memory>
#include <type_traits>
#include <vector>

#include "audio/mixer/WaveFormat.h"

namespace tessarine {

// Zeroed memory for sample storage, written once (by the file's bytes)
// rather than first cleared by the vector as well. Large blocks are mapped
// straight from the kernel, which hands them out zero; calloc might clear a
// reused block by hand. (Huge pages were tried: slower to fault in here.)
void* AllocateZeroed(std::size_t bytes);
void FreeZeroed(void* p, std::size_t bytes) noexcept;

template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateZeroed(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeZeroed(p, n * sizeof(T)); }
  // Elements made without a value keep the zero they were given.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

// A sample in the form the voices read, immutable once published and shared
// by every voice that plays it. 8- and 16-bit files are kept as 16-bit
// integers (half the memory and memory traffic of floats; the voice converts
// as it mixes), wider ones as floats. Either way the frames sit between two
// runs of kPadFrames silent frames, so the interpolator may read around any
// frame without an edge check. There is one copy of the data: the file's
// bytes are read straight into 16-bit storage, or decoded from a transient
// buffer.
struct SampleData {
  static constexpr std::uint32_t kPadFrames = 4;
  // A 16-bit value v stands for v / 32768.
  static constexpr float kInt16Scale = 1.0f / 32768.0f;
  std::uint32_t channels = 1;  // 1 or 2
  std::uint32_t frames = 0;
  // Exactly one of the two holds (kPadFrames + frames + kPadFrames) * channels
  // interleaved values.
  std::vector<std::int16_t, ZeroedAllocator<std::int16_t>> pcm16;
  std::vector<float, ZeroedAllocator<float>> samples;

  bool IsInt16() const noexcept { return !pcm16.empty(); }
  // Frame 0, channel 0; frames -kPadFrames .. frames + kPadFrames - 1 are readable.
  template <typename T>
  const T* First() const noexcept {
    if constexpr (std::is_same_v<T, std::int16_t>)
      return pcm16.data() + kPadFrames * channels;
    else
      return samples.data() + kPadFrames * channels;
  }
  float At(std::uint32_t frame, std::uint32_t channel) const noexcept {
    const std::size_t i = static_cast<std::size_t>(frame) * channels + channel;
    return IsInt16() ? First<std::int16_t>()[i] * kInt16Scale : First<float>()[i];
  }
};

// How the bytes of a playable format are laid out.
struct SampleLayout {
  enum class Kind { Unsigned8, Signed16, Signed24, Signed32, Float32 };
  Kind kind = Kind::Signed16;
  std::uint32_t channels = 0;
  std::uint32_t bytesPerFrame = 0;
};

// False for anything the device does not play: other tags, widths or channel
// counts, a block size that does not match.  // GUI thread
bool PlayableLayout(const WaveFormat& format, SampleLayout* layout);
// Whether the layout is kept as 16-bit values.
bool StoredAsInt16(const SampleLayout& layout);
// Bytes a buffer of `bufferBytes` file bytes takes once stored.
std::uint64_t StoredBytes(const SampleLayout& layout, std::uint64_t bufferBytes);
// Silent, zeroed storage for the whole frames of `bufferBytes` file bytes.  // GUI thread
std::shared_ptr<SampleData> MakeSampleStorage(const SampleLayout& layout, std::uint64_t bufferBytes);
// Decodes whole frames of `bytes`; a trailing partial frame is ignored.  // GUI thread
std::shared_ptr<const SampleData> DecodeSamples(const SampleLayout& layout, const std::uint8_t* bytes,
                                                std::size_t count);

}  // namespace tessarine
