// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include "audio/mixer/WaveFormat.h"

namespace tessarine {

// What a call on the sound device answers. The failures are numbered as
// the program has always shown them in its messages ("Error: -2005401500").
using MixerResult = std::int32_t;
namespace mixer {
inline constexpr MixerResult kOk = 0;
inline constexpr MixerResult kBadFormat = static_cast<MixerResult>(0x88780064u);
// The device lost the buffer's memory; Restore brings it back.
inline constexpr MixerResult kBufferLost = static_cast<MixerResult>(0x88780096u);
inline constexpr MixerResult kInvalidParam = static_cast<MixerResult>(0x80070057u);
inline constexpr MixerResult kOutOfMemory = static_cast<MixerResult>(0x8007000Eu);
inline constexpr MixerResult kInvalidCall = static_cast<MixerResult>(0x88780032u);

inline constexpr std::uint32_t kPlayLooping = 0x1;  // Play flag
// A new pass (a start, or a rewind while playing) rises from silence over
// the mixer's short start ramp instead of beginning at its level. For a
// voice started at full level.
inline constexpr std::uint32_t kPlayRampIn = 0x80000000u;
inline constexpr std::uint32_t kStatusPlaying = 0x1;  // GetStatus bits
inline constexpr std::uint32_t kStatusLooping = 0x4;

// What a sample buffer is asked to allow (BufferDesc::flags). The engine
// asks for them all; the mixer's buffers allow every one of them anyway.
inline constexpr std::uint32_t kCapsStatic = 0x2;
inline constexpr std::uint32_t kCapsCtrlFrequency = 0x20;
inline constexpr std::uint32_t kCapsCtrlPan = 0x40;
inline constexpr std::uint32_t kCapsCtrlVolume = 0x80;
inline constexpr std::uint32_t kCapsGlobalFocus = 0x8000;

inline constexpr std::uint32_t kMinFrequency = 100;
inline constexpr std::uint32_t kMaxFrequency = 100000;
inline constexpr std::int32_t kVolumeMin = -10000;  // silence
inline constexpr std::int32_t kPanLeft = -10000;
inline constexpr std::int32_t kPanRight = 10000;
}  // namespace mixer

struct BufferDesc {
  std::uint32_t flags = 0;
  std::uint32_t bufferBytes = 0;
  const WaveFormat* format = nullptr;
};

// A static sample buffer or a voice duplicated from one. Every operation is
// called on the GUI thread and never waits for the audio thread.
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;  // releasing a playing voice silences it
  // The whole buffer's bytes, to be written (not on a duplicate, which
  // shares its original's); EndFill then makes what was written the sample
  // its voices play.
  virtual MixerResult BeginFill(void** data, std::uint32_t* bytes) = 0;
  virtual MixerResult EndFill(void* data, std::uint32_t bytes) = 0;
  virtual MixerResult Play(std::uint32_t flags) = 0;
  virtual MixerResult Stop() = 0;  // keeps the position
  virtual MixerResult SetCurrentPosition(std::uint32_t bytePosition) = 0;
  virtual MixerResult SetFrequency(std::uint32_t hz) = 0;  // 100..100000, else refused
  virtual MixerResult GetFrequency(std::uint32_t* hz) = 0;
  virtual MixerResult SetVolume(std::int32_t hundredthsDb) = 0;  // -10000..0
  virtual MixerResult SetPan(std::int32_t hundredthsDb) = 0;     // -10000..10000
  virtual MixerResult GetStatus(std::uint32_t* status) = 0;
  // Brings back memory the device lost (Play answered kBufferLost). The
  // engine tries it once per start, for a device that can lose memory; the
  // mixer's buffers never do, so theirs succeeds and their Play never asks.
  virtual MixerResult Restore() = 0;
};

// Hears at once of every render in which a pass ended by itself (a voice
// that was not looping reached its end).
class PassEndListener {
 public:
  virtual ~PassEndListener() = default;
  // Audio thread: must not block, lock, allocate or log.
  virtual void OnPassEnded() noexcept = 0;
};

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual MixerResult CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* out) = 0;
  // A voice sharing the original's data, with its own position, rate, volume and pan.
  virtual MixerResult DuplicateSoundBuffer(SoundBuffer& original, std::unique_ptr<SoundBuffer>* out) = 0;
  // Null: none. Returns only once no call to the previous listener is in
  // progress, so that one may then be destroyed.  // GUI thread
  virtual void SetPassEndListener(PassEndListener* listener) { (void)listener; }
};

}  // namespace tessarine
