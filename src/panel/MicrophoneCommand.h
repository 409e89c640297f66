// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MicrophoneDialog.h"

namespace tessarine {

class Preferences;

// "Microphone...": the dialog opens at the choice in effect and applies each
// change at once; an accepted choice is stored for the next start, a
// cancelled one is put back as it was. True when a choice was stored.  // GUI thread
bool RunMicrophoneCommand(MicrophoneControl& control, MicrophoneDialog& dialog, Preferences& preferences);

}  // namespace tessarine
