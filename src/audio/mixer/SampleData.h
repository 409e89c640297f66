#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/mixer/WaveFormat.h"

namespace tessarine {

// A sample decoded to float, immutable once built and shared by every voice
// that plays it.
struct SampleData {
  std::uint32_t channels = 1;  // 1 or 2
  std::uint32_t frames = 0;
  std::vector<float> samples;  // interleaved, frames * channels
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
// Decodes whole frames of `bytes`; a trailing partial frame is ignored.  // GUI thread
std::shared_ptr<const SampleData> DecodeSamples(const SampleLayout& layout, const std::uint8_t* bytes,
                                                std::size_t count);

}  // namespace tessarine
