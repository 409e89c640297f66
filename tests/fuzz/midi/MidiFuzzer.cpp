// SPDX-License-Identifier: GPL-3.0-or-later
// Any byte stream, cut anywhere into arrivals from two sources, parses
// without a fault and maps only to keys, bends and volumes in their ranges.
#include <cstdint>
#include <algorithm>
#include <cstdlib>

#include "midi/MidiRouter.h"

namespace {

constexpr int kHalfWidth = 223;

class CheckingTarget : public tessarine::MidiTarget {
 public:
  void MidiKeyDown(int key) override { CheckKey(key); }
  void MidiKeyUp(int key) override { CheckKey(key); }
  void MidiBend(int value) override {
    if (value < -kHalfWidth || value > kHalfWidth) std::abort();
  }
  void MidiBendEnd() override {}
  void MidiMasterVolume(int value) override {
    if (value < 0 || value > 100) std::abort();
  }
  void MidiKillAll() override {}

 private:
  static void CheckKey(int key) {
    if (key < 0 || key > 46) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  CheckingTarget target;
  tessarine::MidiRouter router(target, kHalfWidth);
  // The first two bytes choose the settings: base note and channel filter.
  router.SetSettings({data[0] & 0x7F, data[1] % 17, ""});
  data += 2;
  size -= 2;
  while (size > 0) {
    // Each chunk's length and source from its first byte.
    const std::size_t length = std::min<std::size_t>(size - 1, data[0] % tessarine::MidiChunk::kMaxBytes + 1);
    tessarine::MidiChunk chunk;
    chunk.size = static_cast<std::uint8_t>(length);
    for (std::size_t i = 0; i < length; ++i) chunk.bytes[i] = data[1 + i];
    router.OnChunk(data[0] >> 7, chunk);
    data += 1 + length;
    size -= 1 + length;
  }
  return 0;
}
