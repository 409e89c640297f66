#include "document/SoundFolder.h"

#include <unistd.h>

#include <vector>

#include "audio/SoundEngine.h"
#include "audio/SoundList.h"
#include "audio/SoundListPort.h"
#include "setup/FolderText.h"
#include "setup/Setup.h"

namespace tessarine {

bool LoadSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list, const std::string& path) {
  // Entering the folder needs search permission; listing it needs read.
  std::vector<std::string> names;
  if (path.empty() || ::access(path.c_str(), X_OK) != 0 || !ListSoundFolder(path, &names)) return false;
  setup.soundFolder = path;
  setup.modified = true;
  engine.KillAllSounds();
  engine.ReleaseSampleBank();
  list.SetEntries(names);
  engine.LoadSampleBank();
  const int k = setup.selectedKey;
  list.SelectEntry(k >= 0 && k < kKeyCount ? setup.keys[k].sampleIndex : -1);
  return true;
}

bool ReloadSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list) {
  // A copy: LoadSoundFolder assigns soundFolder while it reads path.
  const std::string folder = setup.soundFolder;
  return LoadSoundFolder(setup, engine, list, folder);
}

bool LocateSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list) {
  setup.soundFolderTitle = FolderTitle(setup.soundFolder);
  bool found = ReloadSoundFolder(setup, engine, list);
  if (!found) {
    const std::string candidate = FolderOfFile(setup.filePath);
    found = FolderTitle(candidate) == setup.soundFolderTitle &&
            LoadSoundFolder(setup, engine, list, candidate);
  }
  if (found) setup.modified = false;
  return found;
}

}  // namespace tessarine
