#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessarine {

// Replaces the file at path with bytes so that the previous file survives any
// failure: the bytes go to a temporary file in the same folder, which is
// flushed to disk and then renamed over the target. A symbolic link is
// followed, so the file it names is replaced and the link stays. An existing
// file's permission bits are kept. False, with the target untouched and no
// temporary file left behind, when any step fails.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads at most maxBytes from the start of the file at path into bytes.
// False when the file cannot be opened or read (bytes is then empty).
bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

}  // namespace tessarine
