// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/MicrophoneCommand.h"

#include <algorithm>

#include "setup/Preferences.h"

namespace tessarine {

// Edits a copy of the current choice, so that the untouched one can undo the dialog's live changes
// on cancel; an accepted choice is clamped first, then applied and stored alike.
bool RunMicrophoneCommand(MicrophoneControl& control, MicrophoneDialog& dialog, Preferences& preferences) {
  const MicrophoneChoice before = control.Current();
  MicrophoneChoice choice = before;
  if (!dialog.Edit(choice, control)) {
    control.Apply(before);  // whatever the dialog left
    return false;
  }
  // A volume of 130 becomes 100.
  choice.passVolume = std::clamp(choice.passVolume, 0, 100);
  choice.soundsVolume = std::clamp(choice.soundsVolume, 0, 100);
  control.Apply(choice);
  preferences.StoreMicrophone(choice);
  return true;
}

}  // namespace tessarine
