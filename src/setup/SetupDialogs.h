#pragma once
#include <string>

#include "platform/FileDialog.h"

namespace tessarine {

// The file dialogs of the setup commands.
struct SetupDialogs {
  static FileDialogRequest OpenSetup() {
    return {"Open Setup", "Setup files (*.tsn)", "*.tsn", "", "tsn", false};
  }
  // Starts on the setup's current file (its filePath).
  static FileDialogRequest SaveSetup(const std::string& filePath) {
    return {"Save Setup", "Setup files (*.tsn)", "*.tsn", filePath, "tsn", true};
  }
  static FileDialogRequest ImportSounds() {
    return {"Import Sounds", "Wave files (*.wav)", "*.wav", "", "wav", false};
  }
};

}  // namespace tessarine
