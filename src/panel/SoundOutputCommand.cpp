// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/SoundOutputCommand.h"

#include <algorithm>

#include "setup/Preferences.h"

namespace tessarine {

// Lets the user choose a sound output and stores the choice after fitting it to what is offered.
// RunSoundOutputCommand loads the stored choice, lets the dialog edit it and passes the result
// through here.
SoundOutputChoice TidySoundOutputChoice(SoundOutputChoice choice, const std::vector<SoundApiEntry>& apis) {
  const auto api = std::find_if(apis.begin(), apis.end(), [&](const SoundApiEntry& a) { return a.name == choice.api; });
  if (api == apis.end()) {
    choice.api.clear();
    choice.device.clear();
    return choice;
  }
  if (std::find(api->devices.begin(), api->devices.end(), choice.device) == api->devices.end()) choice.device.clear();
  if (!api->honoursFrames) choice.frames = 0;
  return choice;
}

bool RunSoundOutputCommand(SoundOutputInfo& info, SoundOutputDialog& dialog, Preferences& preferences) {
  // Fetched once, so the choice is checked against the same list the dialog offered.
  const std::vector<SoundApiEntry> apis = info.Apis();
  SoundOutputChoice choice = preferences.LoadSoundOutput();
  // A declined dialog leaves the stored preferences untouched.
  if (!dialog.Ask(apis, info.Status(), choice)) return false;
  preferences.StoreSoundOutput(TidySoundOutputChoice(choice, apis));
  return true;
}

}  // namespace tessarine
