#pragma once
#include <string>

namespace tessarine {

class Setup;
class SoundEngine;
class SoundListPort;

// Loading a sound folder into the sound list and the engine, without dialogs:
// the window and the renderer share these. GUI thread only.

// Makes path the setup's sound folder and loads its sounds. False, with
// nothing changed, when the folder cannot be entered and listed. The
// process's working directory is left alone.
bool LoadSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list, const std::string& path);
// LoadSoundFolder with the setup's own soundFolder.
bool ReloadSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list);
// After a setup file was read: soundFolderTitle from soundFolder, then the
// stored folder, else a folder of the same name holding the setup file.
// True (and modified cleared) when one of them loaded; false leaves the
// previous sounds, and the caller asks the user.
bool LocateSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list);

}  // namespace tessarine
