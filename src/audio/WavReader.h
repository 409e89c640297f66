#pragma once
#include <cstdint>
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
}  // namespace wav

// A RIFF chunk descriptor: id and form type as four characters packed
// little-endian, size of the data only, offset of the data from the file start.
struct ChunkInfo {
  std::uint32_t id = 0;
  std::uint32_t size = 0;
  std::uint32_t formType = 0;
  std::uint32_t dataOffset = 0;
};

class WaveFile;  // an open file positioned inside its RIFF form

std::uint32_t OpenWave(const std::string& path, std::unique_ptr<WaveFile>* handle,
                       std::unique_ptr<WaveFormat>* format, ChunkInfo* riffChunk);
std::uint32_t FindData(WaveFile& handle, ChunkInfo* dataChunk, const ChunkInfo& riffChunk);
std::uint32_t ReadData(WaveFile& handle, std::uint32_t byteCount, std::uint8_t* destination,
                       ChunkInfo* dataChunk, std::uint32_t* bytesRead);
std::uint32_t CloseWave(std::unique_ptr<WaveFile>* handle, std::unique_ptr<WaveFormat>* format);

}  // namespace tessarine
