#pragma once

#include "audio/output/AudioOptions.h"

namespace tessarine {

// Starts the window: no argument, or one setup file name to open (the audio
// options already taken out into `audio`).
int RunGui(int argc, char** argv, const AudioOptions& audio);

}  // namespace tessarine
