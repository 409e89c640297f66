// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/mixer/SampleData.h"

#include <cstring>

#include <sys/mman.h>

namespace tessarine {

namespace {

// The GUID tail shared by the standard KSDATAFORMAT sub-formats.
constexpr std::uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Six bytes ahead of the GUID plus its 16 bytes. EffectiveTag reads all 22, so a shorter extension
// is refused.
constexpr std::size_t kExtensibleExtraBytes = 22;

// Reduces an extensible format to the plain tag it wraps, so that PlayableLayout has one set of
// tags to test. An extensible format whose GUID has another tail is refused, and `*tag` is then
// left unwritten.
bool EffectiveTag(const WaveFormat& format, std::uint16_t* tag) {
  if (format.formatTag != kWaveFormatExtensible) {
    *tag = format.formatTag;
    return true;
  }
  if (format.extra.size() < kExtensibleExtraBytes) return false;
  // The GUID's first two bytes hold the tag, low byte first: 03 00 gives 3, IEEE float. The other
  // 14 must equal the shared tail.
  const std::uint8_t* guid = format.extra.data() + 6;
  if (std::memcmp(guid + 2, kSubFormatTail, sizeof kSubFormatTail) != 0) return false;
  *tag = static_cast<std::uint16_t>(guid[0] | guid[1] << 8);
  return true;
}

// Turns one stored value into a float where full scale is 1.0. `p` needs no alignment, since
// values are read byte by byte or through memcpy.
float Sample(SampleLayout::Kind kind, const std::uint8_t* p) {
  switch (kind) {
    case SampleLayout::Kind::Unsigned8:
      return (static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
    case SampleLayout::Kind::Signed16:
      return static_cast<std::int16_t>(p[0] | p[1] << 8) * (1.0f / 32768.0f);
    case SampleLayout::Kind::Signed24: {
      // The three bytes go into the top of the word so that the file's sign bit lands in bit 31;
      // the shift by 8 then brings the value down with its sign. FF FF FF becomes 0xFFFFFF00,
      // which is -256, and ends as -1.
      const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                       static_cast<std::uint32_t>(p[1]) << 16 |
                                                       static_cast<std::uint32_t>(p[2]) << 24);
      return static_cast<float>(v >> 8) * (1.0f / 8388608.0f);
    }
    case SampleLayout::Kind::Signed32: {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      // The product is exact in double, so only the cast to float rounds; 2147483647 comes out as
      // 1.0.
      return static_cast<float>(static_cast<double>(v) * (1.0 / 2147483648.0));
    }
    case SampleLayout::Kind::Float32: {
      float v;
      std::memcpy(&v, p, 4);
      // A NaN or infinity in a file must not poison the whole mix.
      if (!(v == v) || v > 1e6f || v < -1e6f) return 0.0f;
      // Values beyond 1.0 are legal in float files and pass through unclipped.
      return v;
    }
  }
  return 0.0f;
}

}  // namespace

// Fills `layout` only after every check has passed, so a refusal leaves the caller's copy as it
// was. An accepted layout has one or two channels and a nonzero frame size, which
// MakeSampleStorage and DecodeSamples need for their divisions.
bool PlayableLayout(const WaveFormat& format, SampleLayout* layout) {
  std::uint16_t tag = 0;
  if (!EffectiveTag(format, &tag)) return false;
  if (format.channels != 1 && format.channels != 2) return false;
  if (format.samplesPerSec == 0) return false;
  SampleLayout::Kind kind;
  if (tag == kWaveFormatPcm) {
    switch (format.bitsPerSample) {
      case 8: kind = SampleLayout::Kind::Unsigned8; break;
      case 16: kind = SampleLayout::Kind::Signed16; break;
      case 24: kind = SampleLayout::Kind::Signed24; break;
      case 32: kind = SampleLayout::Kind::Signed32; break;
      default: return false;
    }
  } else if (tag == kWaveFormatIeeeFloat && format.bitsPerSample == 32) {
    kind = SampleLayout::Kind::Float32;
  } else {
    return false;
  }
  // The width is 8, 16, 24 or 32 by now, so the division is exact: 24-bit stereo gives 2 * 3 = 6
  // bytes.
  const std::uint32_t frameBytes = format.channels * (format.bitsPerSample / 8u);
  if (format.blockAlign != frameBytes) return false;
  layout->kind = kind;
  layout->channels = format.channels;
  layout->bytesPerFrame = frameBytes;
  return true;
}

namespace {
// From this size on, storage is mapped by itself.
constexpr std::size_t kMappedBytes = std::size_t{1} << 21;
}  // namespace

// Failure is reported by std::bad_alloc, as a vector expects of its allocator, never by a null
// pointer.
void* AllocateZeroed(std::size_t bytes) {
  if (bytes >= kMappedBytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  // calloc may answer a request for zero bytes with null, which would look like a failure here.
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// `bytes` must be the size given to AllocateZeroed: it alone tells whether the block came from
// mmap or calloc. ZeroedAllocator keeps to this by passing the same element count both times.
void FreeZeroed(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes >= kMappedBytes)
    munmap(p, bytes);
  else
    std::free(p);
}

bool StoredAsInt16(const SampleLayout& layout) {
  return layout.kind == SampleLayout::Kind::Unsigned8 || layout.kind == SampleLayout::Kind::Signed16;
}

// Works out the size that MakeSampleStorage would allocate, padding included, without allocating.
// For 1000 bytes of 8-bit mono that is (1000 + 8) values of two bytes, 2016 in all.
std::uint64_t StoredBytes(const SampleLayout& layout, std::uint64_t bufferBytes) {
  const std::uint64_t frames = layout.bytesPerFrame == 0 ? 0 : bufferBytes / layout.bytesPerFrame;
  const std::uint64_t values = (frames + 2 * SampleData::kPadFrames) * layout.channels;
  return values * (StoredAsInt16(layout) ? sizeof(std::int16_t) : sizeof(float));
}

// Even with no whole frame in the buffer the padding is allocated, so the chosen vector is never
// empty and IsInt16() can tell the form by it. The new elements keep the allocator's zeros, which
// makes the padding silent.
std::shared_ptr<SampleData> MakeSampleStorage(const SampleLayout& layout, std::uint64_t bufferBytes) {
  auto data = std::make_shared<SampleData>();
  data->channels = layout.channels;
  data->frames = static_cast<std::uint32_t>(bufferBytes / layout.bytesPerFrame);
  const std::size_t values = static_cast<std::size_t>(data->frames + 2 * SampleData::kPadFrames) * layout.channels;
  if (StoredAsInt16(layout))
    data->pcm16.resize(values);
  else
    data->samples.resize(values);
  return data;
}

std::shared_ptr<const SampleData> DecodeSamples(const SampleLayout& layout, const std::uint8_t* bytes,
                                                std::size_t count) {
  auto data = MakeSampleStorage(layout, count);
  // Counts single values, not frames: both channels are converted in one run, in their interleaved
  // order.
  const std::size_t n = static_cast<std::size_t>(data->frames) * layout.channels;
  const std::uint32_t width = layout.bytesPerFrame / layout.channels;
  switch (layout.kind) {
    case SampleLayout::Kind::Signed16: {
      // Writing starts after the leading padding and ends before the trailing one, so both stay
      // zero.
      std::int16_t* out = data->pcm16.data() + SampleData::kPadFrames * layout.channels;
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
      break;
    }
    case SampleLayout::Kind::Unsigned8: {
      // Exact: (b - 128) / 128 is (b - 128) * 256 / 32768.
      std::int16_t* out = data->pcm16.data() + SampleData::kPadFrames * layout.channels;
      // Bytes 0 to 255 map to -32768 to 32512, so the product fits in 16 bits.
      for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>((static_cast<int>(bytes[i]) - 128) * 256);
      break;
    }
    default: {
      float* out = data->samples.data() + SampleData::kPadFrames * layout.channels;
      for (std::size_t i = 0; i < n; ++i) out[i] = Sample(layout.kind, bytes + i * width);
      break;
    }
  }
  return data;
}

}  // namespace tessarine
