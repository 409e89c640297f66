#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/mixer/WaveFormat.h"

namespace tessarine {

// A sample decoded to float, immutable once built and shared by every voice
// that plays it. The frames sit between two runs of kPadFrames silent frames,
// so the interpolator may read around any frame without an edge check.
struct SampleData {
  static constexpr std::uint32_t kPadFrames = 4;
  std::uint32_t channels = 1;  // 1 or 2
  std::uint32_t frames = 0;
  std::vector<float> samples;  // interleaved, (kPadFrames + frames + kPadFrames) * channels

  // Frame 0, channel 0; frames -kPadFrames .. frames + kPadFrames - 1 are readable.
  const float* First() const noexcept { return samples.data() + kPadFrames * channels; }
  float At(std::uint32_t frame, std::uint32_t channel) const noexcept { return First()[frame * channels + channel]; }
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
