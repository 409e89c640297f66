// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstdint>

#include "audio/mixer/SampleData.h"

namespace tessarine {

// One voice's meeting point between the GUI thread and the audio thread.
// The GUI thread publishes the latest wanted state through the atomics; the
// audio thread owns the play position, the gains and the fades.
class MixerVoice {
 public:
  // Transport word: start serial in the top half, flags below.
  static constexpr std::uint64_t kPlaying = 1;
  static constexpr std::uint64_t kLooping = 2;
  static constexpr std::uint64_t kRampIn = 4;  // a new pass rises from silence

  MixerVoice(std::uint32_t outputRate, std::uint32_t frequency, std::int32_t volume, std::int32_t pan);

  // GUI thread side.
  std::atomic<const SampleData*> data{nullptr};
  std::atomic<std::uint32_t> frequency;
  std::atomic<std::int32_t> volume;
  std::atomic<std::int32_t> pan;
  std::atomic<std::uint64_t> transport{0};
  // Rewind sequence << 32 | frame. A rewind of a sounding voice restarts it:
  // the parameters stored after it in the same burst of calls belong to the
  // new pass.
  std::atomic<std::uint64_t> seek{0};
  // Audio thread side: the serial of the last pass that ended by itself.
  std::atomic<std::uint32_t> endedSerial{0};
  std::atomic<std::uint32_t> positionFrame{0};

  // Adds this voice to `out`, rendered at `rate` frames per second: at a
  // rate other than the last one the voice's steps, ramps and fades follow.  // audio thread
  void Mix(float* out, std::uint32_t frames, std::uint32_t rate) noexcept;
  // Whether the last Mix left anything to play or fade out.  // audio thread
  bool Sounding() const noexcept { return head.active || tail.active; }

 private:
  struct Head {
    std::uint64_t pos = 0;  // fixed point, mixer::kFractionBits of fraction
    std::uint64_t inc = 0;  // step per output frame, same fixed point
    float gainL = 0, gainR = 0;
    float deltaL = 0, deltaR = 0;
    std::uint32_t rampLeft = 0;
    bool active = false;
  };
  void Update(const SampleData* d) noexcept;
  void Retime(std::uint32_t rate) noexcept;
  void StartTail() noexcept;
  void TargetGains(float* l, float* r) const noexcept;
  // Renders `head` for up to `frames` frames; false when a non-looping pass ends.
  bool RenderHead(Head& head, const SampleData& d, bool loop, float* out, std::uint32_t frames) noexcept;

  // What follows from the output rate; the audio thread changes them when it changes.
  std::uint32_t outputRate;
  std::uint32_t rampFrames;
  std::uint32_t startRampFrames;
  std::uint32_t fadeFrames;
  Head head;
  Head tail;  // the sound being faded out after a stop or a jump
  bool looping = false;
  bool tailLooping = false;
  std::uint32_t serial = 0;
  std::uint32_t seekSerial = 0;
  std::int32_t appliedVolume = 0;
  std::int32_t appliedPan = 0;
  std::uint64_t increment = 0;
};

namespace mixer {
// The voices' inner loop is built for the baseline instruction set and for
// AVX2, the same operations in the same order; AVX2 is used where the
// processor has it. Tests and benchmarks choose one to check each.
enum class InnerLoop { kBaseline, kAvx2 };
bool InnerLoopAvailable(InnerLoop loop) noexcept;
// False, changing nothing, for a loop the processor cannot run. Takes
// effect from the next run of frames.  // any thread
bool SelectInnerLoop(InnerLoop loop) noexcept;
InnerLoop SelectedInnerLoop() noexcept;
}  // namespace mixer

// Amplitudes of the left and right channel for a volume and pan in hundredths
// of a decibel.
void ChannelGains(std::int32_t volume, std::int32_t pan, float* left, float* right) noexcept;

}  // namespace tessarine
