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
// - The bytes go to a temporary file NAME.XXXXXX in the same folder, which is
//   flushed to disk and renamed over the target; it gets the previous file's
//   permission bits and, where permitted, its owner and group.
// - When that cannot keep the file as it was (the folder takes no new file,
//   the owner cannot be kept, the file has other hard links), the file itself
//   is written over from its start, flushed and cut to the new length.
// - Temporary files of this name left by an earlier save that was killed are
//   removed after a successful save.
// False, with the target untouched and no temporary file left behind, when
// any step fails.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads at most maxBytes from the start of the file at path into bytes.
// False when the path is not a regular file or cannot be opened or read
// (bytes is then empty); a FIFO or a device is refused without waiting.
bool ReadFilePrefix(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

}  // namespace tessarine
