// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

namespace tessarine {

class Notes;
class Setup;
class SoundEngine;
class SoundListPort;

// Loading a sound folder into the sound list and the engine, without dialogs:
// the window and the renderer share these. Sounds that fail to load are told
// in `notes`. GUI thread only.

// Makes path the setup's sound folder and loads its sounds. False, with
// nothing changed, when the folder cannot be entered and listed. The
// process's working directory is left alone.
bool LoadSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list, Notes& notes, const std::string& path);
// LoadSoundFolder with the setup's own soundFolder.
bool ReloadSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list, Notes& notes);
// The paths the stored sound folder is tried as, in order: its own bytes
// before their Windows-1252 reading, and a relative path against the setup
// file's folder before the working directory.
std::vector<std::string> StoredFolderCandidates(const Setup& setup);
// After a setup file was read: soundFolderTitle from soundFolder, then the
// stored folder (StoredFolderCandidates), else a folder of the same name
// holding the setup file. True (and modified cleared) when one of them
// loaded; false leaves the previous sounds, and the caller asks the user.
bool LocateSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list, Notes& notes);

}  // namespace tessarine
