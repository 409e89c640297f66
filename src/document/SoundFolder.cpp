// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/SoundFolder.h"

#include <unistd.h>

#include <new>
#include <vector>

#include "document/EngineNotes.h"
#include "engine/SoundEngine.h"
#include "engine/SoundList.h"
#include "engine/SoundListPort.h"
#include "setup/FolderText.h"
#include "setup/Setup.h"

namespace tessarine {

bool LoadSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list, Notes& notes, const std::string& path) {
  // Entering the folder needs search permission; listing it needs read.
  std::vector<std::string> names;
  try {
    if (path.empty() || ::access(path.c_str(), X_OK) != 0 || !ListSoundFolder(path, &names)) return false;
  } catch (const std::bad_alloc&) {
    return false;  // a folder too big to list in the memory left: nothing changed
  }
  setup.soundFolder = path;
  setup.modified = true;
  engine.KillAllSounds();
  engine.ReleaseSampleBank();
  try {
    list.SetEntries(names);
  } catch (const std::bad_alloc&) {
    // No list to play from: no sounds, rather than the end of the program.
    std::vector<std::string>().swap(names);
    list.SetEntries(names);
  }
  TellSampleBank(engine.LoadSampleBank(), notes);
  const int k = setup.selectedKey;
  list.SelectEntry(k >= 0 && k < kKeyCount ? setup.keys[k].sampleIndex : -1);
  return true;
}

bool ReloadSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list, Notes& notes) {
  // A copy: LoadSoundFolder assigns soundFolder while it reads path.
  const std::string folder = setup.soundFolder;
  return LoadSoundFolder(setup, engine, list, notes, folder);
}

std::vector<std::string> StoredFolderCandidates(const Setup& setup) {
  std::vector<std::string> forms;
  // The bytes themselves first: on Linux they are the folder's own name.
  if (setup.soundFolder == setup.soundFolderStoredAs && !setup.soundFolderStored.empty())
    forms.push_back(setup.soundFolderStored);
  forms.push_back(setup.soundFolder);
  const std::string setupFolder = FolderOfFile(setup.filePath);
  std::vector<std::string> candidates;
  auto add = [&](std::string path) {
    if (path.empty()) return;
    for (const auto& c : candidates)
      if (c == path) return;
    candidates.push_back(std::move(path));
  };
  for (const std::string& form : forms) {
    // A relative path travels with the setup file it was saved in.
    const bool relative = !form.empty() && form[0] != '/';
    if (relative && !setupFolder.empty())
      add(setupFolder == "/" ? "/" + form : setupFolder + "/" + form);
    add(form);
  }
  return candidates;
}

bool LocateSoundFolder(Setup& setup, SoundEngine& engine, SoundListPort& list, Notes& notes) {
  setup.soundFolderTitle = FolderTitle(setup.soundFolder);
  const bool storedUnchanged = setup.soundFolder == setup.soundFolderStoredAs;
  const std::string storedTitle = FolderTitle(storedUnchanged ? setup.soundFolderStored : setup.soundFolder);
  bool found = false;
  for (const std::string& candidate : StoredFolderCandidates(setup)) {
    if (!LoadSoundFolder(setup, engine, list, notes, candidate)) continue;
    // Still the stored folder: saving writes its bytes back as they came.
    if (storedUnchanged) setup.soundFolderStoredAs = candidate;
    found = true;
    break;
  }
  if (!found) {
    // A folder of the same name holding the setup file: the names may differ
    // in their bytes (Windows-1252 in the file, UTF-8 on disk) yet be one name.
    const std::string candidate = FolderOfFile(setup.filePath);
    const std::string title = FolderTitle(candidate);
    found = (FolderTitlesMatch(title, storedTitle) || FolderTitlesMatch(title, setup.soundFolderTitle)) &&
            LoadSoundFolder(setup, engine, list, notes, candidate);
  }
  if (found) setup.modified = false;
  return found;
}

}  // namespace tessarine
