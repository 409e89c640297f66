// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/SoundOutputCommand.h"

#include <algorithm>

#include "platform/Notes.h"
#include "setup/Preferences.h"

namespace tessarine {

// Takes a sound output choice from the preferences through the dialog and the tidying, then back
// to the preferences and on to the running output. One list of APIs serves both dialog and
// tidying, so a choice is checked against what was offered.
SoundOutputChoice TidySoundOutputChoice(SoundOutputChoice choice, const std::vector<SoundApiEntry>& apis) {
  const auto api = std::find_if(apis.begin(), apis.end(), [&](const SoundApiEntry& a) { return a.name == choice.api; });
  if (api == apis.end()) {
    choice.api.clear();
    choice.device.clear();
    return choice;
  }
  // A device counts only within its own API: a name listed just under another one is cleared.
  if (std::find(api->devices.begin(), api->devices.end(), choice.device) == api->devices.end()) choice.device.clear();
  if (!api->honoursFrames) choice.frames = 0;
  return choice;
}

std::string SoundOutputNotOpenedNote(const std::string& why) {
  return "The sound output chosen did not open:\n" + why +
         "\n\nThe sound goes on through the output that played before. The choice is kept for the next start.";
}

bool RunSoundOutputCommand(SoundOutputInfo& info, SoundOutputDialog& dialog, Preferences& preferences, Notes& notes) {
  const std::vector<SoundApiEntry> apis = info.Apis();
  SoundOutputChoice choice = preferences.LoadSoundOutput();
  // Cancelling leaves both the preferences and the running output untouched.
  if (!dialog.Ask(apis, info.Status(), choice)) return false;
  const SoundOutputChoice tidy = TidySoundOutputChoice(choice, apis);
  preferences.StoreSoundOutput(tidy);
  // Kept even when it does not open now: the next start tries it first and
  // falls back by itself.
  std::string why;
  if (!info.Use(tidy, &why)) notes.ShowNote(SoundOutputNotOpenedNote(why));
  return true;
}

}  // namespace tessarine
