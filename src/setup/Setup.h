// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "keyboard/KeyLayout.h"
#include "setup/KeySlot.h"

namespace tessarine {

class MainWindowHost;  // the window that owns dialogs and carries the title; set when wired

inline constexpr int kCurrentSetupVersion = 8903;

// The one document: 47 key slots, the setup-wide settings, names and colours.
// Opening a file overwrites its fields in place; it is never replaced.
class Setup {
 public:
  Setup();
  virtual ~Setup();

  KeySlot& SelectedSlot() { return keys[selectedKey]; }
  const KeySlot& SelectedSlot() const { return keys[selectedKey]; }

  // Copies the settings group (reserved..spare), clears the target's
  // voiceReady and pad, leaves its other run-time fields alone.
  static void CopyKeySettings(const KeySlot& source, KeySlot& target);

  MainWindowHost* window = nullptr;
  bool modified = false;
  std::int16_t quickFade = 1;
  std::int32_t selectedKey = 0;
  std::int32_t undoKey = -1;
  std::array<KeySlot, kKeyCount> keys{};
  KeySlot clipRecord{};
  KeySlot undoRecord{};
  std::string fileTitle = "Untitled";
  std::string filePath;
  std::string soundFolderTitle = "none";
  std::string soundFolder = "none";
  // The sound folder's own bytes as the last setup file read held them, and
  // the path they were taken for (the decoded text, or the folder they were
  // found as). While soundFolder is still that path, saving writes the stored
  // bytes back exactly as they came.
  std::string soundFolderStored;
  std::string soundFolderStoredAs;
  float version = 0;
  std::int16_t masterVolume = 80;
  std::int16_t masterPitch = 0;
  bool highResTimer = true;
  std::array<std::uint32_t, 5> colors{};
};

}  // namespace tessarine
