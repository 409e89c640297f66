// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include "audio/mixer/WaveFormat.h"

namespace tessarine {

// Result codes keep the numbering of the sound API the program was written
// for, so that messages show the same numbers ("Error: -2005401500").
using DsResult = std::int32_t;
namespace ds {
inline constexpr DsResult kOk = 0;
inline constexpr DsResult kErrBadFormat = static_cast<DsResult>(0x88780064u);
inline constexpr DsResult kErrBufferLost = static_cast<DsResult>(0x88780096u);
inline constexpr DsResult kErrInvalidParam = static_cast<DsResult>(0x80070057u);
inline constexpr DsResult kErrOutOfMemory = static_cast<DsResult>(0x8007000Eu);
inline constexpr DsResult kErrGeneric = static_cast<DsResult>(0x80004005u);
inline constexpr DsResult kErrInvalidCall = static_cast<DsResult>(0x88780032u);

inline constexpr std::uint32_t kPlayLooping = 0x1;    // Play flag
// Ours, not the original API's: a new pass (a start, or a rewind while
// playing) rises from silence over the mixer's short start ramp instead of
// beginning at its level. For a voice started at full level.
inline constexpr std::uint32_t kPlayRampIn = 0x80000000u;
inline constexpr std::uint32_t kStatusPlaying = 0x1;  // GetStatus bits
inline constexpr std::uint32_t kStatusLooping = 0x4;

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
}  // namespace ds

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
  // The whole buffer for filling (only meaningful on a buffer that is not a duplicate).
  virtual DsResult Lock(void** data, std::uint32_t* bytes) = 0;
  virtual DsResult Unlock(void* data, std::uint32_t bytes) = 0;
  virtual DsResult Play(std::uint32_t flags) = 0;
  virtual DsResult Stop() = 0;  // keeps the position
  virtual DsResult SetCurrentPosition(std::uint32_t bytePosition) = 0;
  virtual DsResult SetFrequency(std::uint32_t hz) = 0;  // 100..100000, else refused
  virtual DsResult GetFrequency(std::uint32_t* hz) = 0;
  virtual DsResult SetVolume(std::int32_t hundredthsDb) = 0;  // -10000..0
  virtual DsResult SetPan(std::int32_t hundredthsDb) = 0;     // -10000..10000
  virtual DsResult GetStatus(std::uint32_t* status) = 0;
  virtual DsResult Restore() = 0;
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
  virtual DsResult CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* out) = 0;
  // A voice sharing the original's data, with its own position, rate, volume and pan.
  virtual DsResult DuplicateSoundBuffer(SoundBuffer& original, std::unique_ptr<SoundBuffer>* out) = 0;
  // Null: none. Returns only once no call to the previous listener is in
  // progress, so that one may then be destroyed.  // GUI thread
  virtual void SetPassEndListener(PassEndListener* listener) { (void)listener; }
};

}  // namespace tessarine
