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
class QuestionDialog;
class Setup;

inline constexpr std::string_view kErrorReadingFileNote = "Error reading file.";
inline constexpr std::string_view kNewerVersionNote =
    "WARNING: This setup is from a newer version! Do you want to force it open?";
// After kErrorReadingFileNote and the file's name in quotes.
inline constexpr std::string_view kNotASetupFileReason = "is not a setup file.";
inline constexpr std::string_view kNewerOrNotASetupReason = "is not a setup file, or one of a newer version.";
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
// The smallest setup file of any version: the version and the first key block.
inline constexpr std::size_t kMinSetupFileBytes = 2 + 47 * 12;

// What a file's first bytes say it is. The format has no magic number: a file
// of another kind mostly begins with what reads as a version above the
// current one, so that alone does not tell a newer setup from no setup.
enum class SetupFileKind {
  Setup,         // a version this program reads
  NewerVersion,  // a setup of a newer program, or no setup at all
  NotASetup,     // a RIFF file (a WAV sound, say), or too short for any version
};
SetupFileKind KindOfSetupFile(std::span<const std::uint8_t> bytes);

// "Error reading file." and, on the next line, the file's name and reason.
std::string ReadingNote(std::string_view fileName, std::string_view reason);

// Reads a setup file of any version into setup and performance. The whole
// file is checked first and committed only when it is complete for its
// version, so a damaged file ("Error reading file." is shown, false returned)
// leaves both exactly as they were. A file that is no setup is refused at
// once with a note naming fileName. For a version above the current one
// questions is asked the newer-version question: Yes reads it as the current
// version; No, or nobody to ask (then a note says why), returns false with
// nothing changed. Fields the file lacks keep their values; selectedKey,
// masterPitch, highResTimer, fileTitle, filePath, soundFolderTitle, modified
// and the voice state are left alone by a failed read, and all but modified
// by a successful one. When the file holds colours they are stored in
// setup.colors and handed to colors (may be null).
bool ReadSetupFile(std::span<const std::uint8_t> bytes, Setup& setup, Performance& performance, Notes& notes,
                   ColorApplier* colors = nullptr, QuestionDialog* questions = nullptr, std::string_view fileName = {});
// The same, from the file at path (its name is the one told); one that
// cannot be opened shows "Error reading file." and changes nothing.
bool ReadSetupFile(const std::string& path, Setup& setup, Performance& performance, Notes& notes,
                   ColorApplier* colors = nullptr, QuestionDialog* questions = nullptr);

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
