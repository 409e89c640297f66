// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessarine {

// Replaces the file at path with bytes so that the previous file survives any
// failure, saving only onto a regular file or a new name:
// - A symbolic link is followed to the file it names, which is replaced; the
//   link stays. A link that leads nowhere (dangling or looping) is refused.
// - Anything but a regular file (a FIFO, a device, a folder) is refused, and
//   so is a file the user may not write (also for root: a file without any
//   write permission bit is left alone).
// - The bytes go to a temporary file beside the target (ReplacementFile),
//   which is flushed to disk and renamed over it; it gets the previous
//   file's permission bits and, where permitted, its owner and group.
// - A file with other hard links is replaced the same way: its other names
//   keep the previous bytes (said once on stderr, after which the file has
//   one name).
// - When a new file cannot keep things as they were (the folder takes no new
//   file, the owner cannot be kept), the file itself is written over, under
//   a lock, after its room is reserved; a failed write puts the previous
//   bytes back. A kill in the middle of that write is the one case left
//   that can mix old and new bytes.
// - Temporaries of killed saves of this file are removed after a successful
//   save (RemoveStaleTemporaries).
// False, with the target untouched, no temporary file left behind and the
// reason in *error (an errno value) when given, when any step fails.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, int* error = nullptr);

// Reads at most maxBytes from the start of the file at path into bytes.
// False when the path is not a regular file or cannot be opened or read
// (bytes is then empty); a FIFO or a device is refused without waiting.
bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

}  // namespace tessarine
