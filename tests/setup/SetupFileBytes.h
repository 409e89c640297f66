// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds setup files of any version byte by byte, independently of the
// program's writer, so the reader can be checked against the format itself.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessarine::fixtures {

// Turns a set of field values into the raw bytes of a setup file, so that tests can hand the
// reader a known input. FileContents gathers the per-key records, the events and the file-wide
// values, with defaults that already make a complete 8903 file. BuildSetupFile walks through it
// once and pushes each field into a ByteSink, high byte first. The blocks have a fixed order and
// depend on the version, so moving one shifts the offset of whatever follows.
struct FileKey {
  std::int16_t note = 60, playMode = 994, sampleIndex = 0, reserved = 0, volume = 70, pan = 100;
  std::int16_t fineTune = 0, muted = 0, bendShift = 8, bendRange = 0, spare = 1;
};

struct FileEvent {
  std::uint32_t time = 0;
  std::int16_t key = 0;
  std::uint8_t type = 0;
  std::uint32_t value = 0;
};

struct FileContents {
  std::uint16_t version = 8903;
  std::array<FileKey, 47> keys = [] {
    std::array<FileKey, 47> k{};
    for (int i = 0; i < 47; ++i) k[i].sampleIndex = static_cast<std::int16_t>(i);
    return k;
  }();
  std::int16_t masterVolume = 80;
  std::string folder = "none";               // raw bytes as stored
  // Replaces only the length byte; the whole folder is still written after it, so the two can
  // disagree.
  std::optional<std::uint8_t> lengthByte;    // default: folder size + 1
  std::vector<FileEvent> events;
  std::optional<std::int16_t> eventCount;    // default: events.size()
  std::array<std::uint32_t, 5> colors{0x00112233, 0x00445566, 0x00778899, 0x00AABBCC, 0x00DDEEFF};
  std::int16_t quickFade = 1;
};

class ByteSink {
 public:
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v >> 8));
    U8(static_cast<std::uint8_t>(v & 0xFF));
  }
  void S16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v >> 16));
    U16(static_cast<std::uint16_t>(v & 0xFFFF));
  }
  std::vector<std::uint8_t> bytes;
};

// The blocks present for c.version (a version above 8903 gets 8903's layout).
inline std::vector<std::uint8_t> BuildSetupFile(const FileContents& c) {
  // Caps only the choice of blocks. The header keeps the real number, so 8904 is written as 8904.
  const int v = std::min<int>(c.version, 8903);
  ByteSink s;
  s.U16(c.version);
  for (const auto& k : c.keys) {
    s.S16(k.note), s.S16(k.playMode), s.S16(k.sampleIndex), s.S16(k.reserved), s.S16(k.volume), s.S16(k.pan);
  }
  if (v >= 6066) s.S16(c.masterVolume);
  if (v >= 7096)
    for (const auto& k : c.keys) s.S16(k.fineTune), s.S16(k.muted);
  if (v >= 7500)
    for (const auto& k : c.keys) s.S16(k.bendShift), s.S16(k.bendRange);
  if (v >= 7596) {
    // One more than the text: "none" gives 5, and 254 bytes give 255, the most a byte can hold.
    s.U8(c.lengthByte.value_or(static_cast<std::uint8_t>(c.folder.size() + 1)));
    for (char ch : c.folder) s.U8(static_cast<std::uint8_t>(ch));
  }
  if (v >= 7597)
    for (const auto& k : c.keys) s.S16(k.spare);
  if (v >= 8490) {
    s.S16(c.eventCount.value_or(static_cast<std::int16_t>(c.events.size())));
    for (const auto& e : c.events) {
      s.U32(e.time), s.S16(e.key), s.U8(e.type);
      // An event takes 7 bytes before 8900 and 11 from then on.
      if (v >= 8900) s.U32(e.value);
    }
  }
  if (v >= 8902)
    for (auto col : c.colors) s.U32(col);
  if (v >= 8903) s.S16(c.quickFade);
  return s.bytes;
}

}  // namespace tessarine::fixtures
