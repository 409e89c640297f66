// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class ColorApplier;
class Notes;
class Performance;
class Setup;

inline constexpr std::string_view kErrorReadingFileNote = "Error reading file.";
inline constexpr std::string_view kNewerVersionNote =
    "WARNING: This setup is from a newer version! Do you want to force it open?";
inline constexpr std::string_view kErrorWritingFileNote = "Error writing file.";
inline constexpr std::string_view kFolderTooLongNote =
    "The setup was not saved: the sound folder path is longer than 254 bytes.\n"
    "Choose a sound folder with a shorter path and save again.";

// The longest folder path the one length byte can describe.
inline constexpr std::size_t kMaxSoundFolderBytes = 254;
// Nothing of a setup file lies beyond this many bytes (longest folder, fullest
// performance); anything after it is never read.
inline constexpr std::size_t kMaxSetupFileBytes = 1063 + kMaxSoundFolderBytes + 11 * 32767;
// The first version that holds the scheme colours.
inline constexpr int kFirstVersionWithColors = 8902;

// Reads a setup file of any version into setup and performance. The whole
// file is checked first and committed only when it is complete for its
// version, so a damaged file ("Error reading file." is shown, false returned)
// leaves both exactly as they were. A version above the current one shows
// the warning and is read as the current one. Fields the file lacks keep
// their values; selectedKey, masterPitch, highResTimer, fileTitle, filePath,
// soundFolderTitle and the voice state are never touched. When the file holds
// colours they are stored in setup.colors and handed to colors (may be null).
bool ReadSetupFile(std::span<const std::uint8_t> bytes, Setup& setup, Performance& performance,
                   Notes& notes, ColorApplier* colors = nullptr);
// The same, from the file at path; one that cannot be opened shows
// "Error reading file." and changes nothing.
bool ReadSetupFile(const std::string& path, Setup& setup, Performance& performance, Notes& notes,
                   ColorApplier* colors = nullptr);

// The bytes the sound folder is saved as: those the setup file held while the
// folder is unchanged, else FolderBytesForFile of the path.
std::string SoundFolderBytes(const Setup& setup);

// The current-version bytes of setup and performance: 1063 + n + 11N bytes for
// a folder saved as n bytes and N events. False, bytes untouched, when those
// are more than kMaxSoundFolderBytes.
bool EncodeSetupFile(const Setup& setup, const Performance& performance,
                     std::vector<std::uint8_t>& bytes);

// Saves setup and performance to path as the current version, replacing any
// previous file atomically. Only on success are version set to the current
// one and modified cleared. On failure nothing is written, the previous file
// stays as it was, and a note says why (writeFailedNote when the file could
// not be written, and then *error, when given, holds the system's errno).
bool WriteSetupFile(const std::string& path, Setup& setup, const Performance& performance,
                    Notes& notes, std::string_view writeFailedNote = kErrorWritingFileNote,
                    int* error = nullptr);

}  // namespace tessarine
