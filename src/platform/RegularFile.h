// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// Opens path for reading only when it is a regular file (a symbolic link is
// followed). The open itself never waits: a FIFO, a device or a socket put
// where a file was expected would otherwise block the caller for good, so it
// is opened without blocking, looked at, and refused. Returns a descriptor
// in blocking mode with close-on-exec set, or -1.
int OpenRegularFileForReading(const std::string& path);

// Whether path names a regular file, asked the same way (the file is opened
// and closed again). False for a missing path and for anything else.
bool IsReadableRegularFile(const std::string& path);

}  // namespace tessarine
