// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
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

  // True while the next renders would be silence: nothing sounded in the last
  // one and nothing has changed since. An output on its own clock may then
  // stop rendering until WaitWhileIdle returns. Never allocates, locks,
  // waits or logs.  // any thread
  virtual bool Idle() const noexcept { return false; }
  // Blocks while Idle() holds, at most for `limit`. For an output's own clock
  // thread between renders, never for a sound server's callback.  // output thread
  virtual void WaitWhileIdle(std::chrono::milliseconds limit) { (void)limit; }
  // Ends a WaitWhileIdle at once (the next render is then a full one).  // any thread
  virtual void Wake() {}
  // The frames per second of the renders from the next one on: a source
  // that makes its sound at the output's rate follows it. Told when another
  // output takes over pulling, also from the audio thread between renders:
  // never allocates, locks, waits or logs.  // any thread
  virtual void FollowRate(std::uint32_t rate) { (void)rate; }
};

}  // namespace tessarine
