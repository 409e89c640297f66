// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <vector>

#include "platform/SoundOutputDialog.h"

namespace tessarine {

class Notes;
class Preferences;

// A choice made fit to store: an API that is not offered becomes the
// program's own choice (with its default device), a device the API does not
// list becomes its default, and a block size is kept only where the API
// honours one.
SoundOutputChoice TidySoundOutputChoice(SoundOutputChoice choice, const std::vector<SoundApiEntry>& apis);

// "Sound Output...": the dialog opens at the stored choice beside the
// running output's figures; an accepted choice is tidied, stored for the
// next start and put into effect at once. One that does not open is told in
// a note, and the output that played before plays on. True when a choice
// was stored.  // GUI thread
bool RunSoundOutputCommand(SoundOutputInfo& info, SoundOutputDialog& dialog, Preferences& preferences, Notes& notes);

// The note for a choice that did not open, `why` saying why.
std::string SoundOutputNotOpenedNote(const std::string& why);

}  // namespace tessarine
