// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include "audio/mixer/AudioSource.h"
#include "audio/mixer/MixTap.h"
#include "audio/mixer/SoundDevice.h"

namespace tessarine {

class MixerCore;

// The ceiling a new device starts with: the megabytes the environment
// variable mixer::kSampleMemoryVariable names, else a share of physical memory.
std::uint64_t DefaultSampleMemoryLimit();
// What the process may still map before one of its own limits refuses it:
// RLIMIT_AS less the address space it has, RLIMIT_DATA less its data; the
// largest value when neither limit is set.  // any thread
std::uint64_t ProcessMemoryHeadroom();

// The software sound device: static sample buffers, voices duplicated from
// them, all mixed to stereo at the output rate, which follows the output
// that plays (voices keep their rates in Hz, so their pitch). An output pulls the mix
// through Render; buffer operations come from the GUI thread and never wait
// for it. Buffers may outlive the device object (they keep the mixing core).
class MixerDevice : public SoundDevice, public AudioSource {
 public:
  explicit MixerDevice(std::uint32_t outputRate);  // GUI thread
  ~MixerDevice() override;
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  // GUI thread.
  DsResult CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* out) override;
  DsResult DuplicateSoundBuffer(SoundBuffer& original, std::unique_ptr<SoundBuffer>* out) override;

  // Audio thread (or the caller of an offline render).
  void Render(float* stereo, std::uint32_t frames) noexcept override;
  void RenderInt16(std::int16_t* stereo, std::uint32_t frames) noexcept override;
  // With no voice sounding and no change since, a render is a zero fill.
  bool Idle() const noexcept override;
  void WaitWhileIdle(std::chrono::milliseconds limit) override;
  void Wake() override;

  void SetPassEndListener(PassEndListener* listener) override;  // GUI thread
  // The mix's second destination; null: none. Returns only once no render
  // is calling the previous one, so that one may then be destroyed.  // GUI thread
  void SetMixTap(MixTap* tap);
  // Renders so far in which a pass ended by itself.  // any thread
  std::uint64_t PassEnds() const;

  // The rate the mix is rendered at.  // any thread
  std::uint32_t OutputRate() const;
  // From the next render on, the mix is rendered at `rate` (clamped to the
  // rates the device can play at).  // any thread
  void FollowRate(std::uint32_t rate) override;
  // A ceiling on the memory of all sample buffers together: past it a new
  // buffer is refused as out of memory. Voices cost nothing against it. A
  // buffer is refused too when it would leave the process less than
  // mixer::kMemoryReserve below its own limits (ProcessMemoryHeadroom).  // GUI thread
  void SetSampleMemoryLimit(std::uint64_t bytes);
  // What the sample buffers alive now take.  // GUI thread
  std::uint64_t SampleMemory() const;
  // The audio thread's play frame of a buffer of this device (for tests and tools).  // GUI thread
  static std::uint32_t PlayFrame(SoundBuffer& buffer);

 private:
  std::shared_ptr<MixerCore> core;
};

}  // namespace tessarine
