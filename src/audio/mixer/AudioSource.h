#pragma once
#include <cstdint>

namespace tessarine {

// What an output plays: interleaved stereo float frames, any count per call.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills `frames` frames (2 floats each) in -1..1. Never allocates, locks,
  // waits or logs.  // audio thread
  virtual void Render(float* stereo, std::uint32_t frames) noexcept = 0;
  // The same, converted to 16-bit with rounding and hard clipping.  // audio thread
  virtual void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept = 0;
};

}  // namespace tessarine
