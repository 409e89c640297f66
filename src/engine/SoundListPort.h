// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

namespace tessarine {

// The window's sound list (control 1140) as the engine and the sound-folder
// loader see it. Entries are file names with their ".wav"; an entry's
// position is what a key stores as its sampleIndex. GUI thread only.
class SoundListPort {
 public:
  virtual ~SoundListPort() = default;
  virtual int EntryCount() const = 0;
  virtual std::string EntryText(int index) const = 0;
  // Replaces every entry; names come already in list order (SortSoundNames).
  virtual void SetEntries(const std::vector<std::string>& names) = 0;
  // Selects entry index when it exists, otherwise clears the selection.
  virtual void SelectEntry(int index) = 0;
};

}  // namespace tessarine
