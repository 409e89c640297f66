// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "audio/mixer/WaveFormat.h"

namespace tessarine {

namespace wav {
inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kNoMemory = 0xE000;
inline constexpr std::uint32_t kCannotOpen = 0xE100;
inline constexpr std::uint32_t kNotWave = 0xE101;
inline constexpr std::uint32_t kBadFormat = 0xE102;
inline constexpr std::uint32_t kTruncated = 0xE103;
// The chunk searched for is not in the RIFF form (the WinMM code).
inline constexpr std::uint32_t kChunkNotFound = 265;
}  // namespace wav

// A RIFF chunk descriptor: id and form type as four characters packed
// little-endian, size of the data only, offset of the data from the file start.
struct ChunkInfo {
  std::uint32_t id = 0;
  std::uint32_t size = 0;
  std::uint32_t formType = 0;
  std::uint32_t dataOffset = 0;
};

// An open file positioned inside its RIFF form. Complete here so that any
// owner of the handle can destroy it.
class WaveFile {
 public:
  explicit WaveFile(std::FILE* file);
  ~WaveFile();
  WaveFile(const WaveFile&) = delete;
  WaveFile& operator=(const WaveFile&) = delete;

  std::size_t Read(void* to, std::size_t bytes);
  bool Seek(std::uint64_t offset);
  std::uint64_t Position() const { return position; }
  std::uint64_t Size() const { return fileSize; }
  // Finds the sub-chunk `id` between the current position and `end`, skipping
  // others with their pad byte, and leaves the file at its data.
  bool Descend(std::uint32_t id, std::uint64_t end, ChunkInfo* chunk);

  // Bytes the data chunk claims beyond the end of the file.
  std::uint32_t missingDataBytes = 0;

 private:
  std::FILE* file;
  std::uint64_t position = 0;
  std::uint64_t fileSize = 0;
};

std::uint32_t OpenWave(const std::string& path, std::unique_ptr<WaveFile>* handle,
                       std::unique_ptr<WaveFormat>* format, ChunkInfo* riffChunk);
std::uint32_t FindData(WaveFile& handle, ChunkInfo* dataChunk, const ChunkInfo& riffChunk);
std::uint32_t ReadData(WaveFile& handle, std::uint32_t byteCount, std::uint8_t* destination,
                       ChunkInfo* dataChunk, std::uint32_t* bytesRead);
std::uint32_t CloseWave(std::unique_ptr<WaveFile>* handle, std::unique_ptr<WaveFormat>* format);

}  // namespace tessarine
