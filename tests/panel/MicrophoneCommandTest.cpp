// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/MicrophoneCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fakes/PlatformFakes.h"
#include "setup/Preferences.h"

namespace tessarine {
namespace {

// A dialog that makes its changes live through the control, as the real one
// does, then answers OK or Cancel.
class ScriptedDialog final : public MicrophoneDialog {
 public:
  ScriptedDialog(bool ok, std::function<void(MicrophoneChoice&)> change) : accept(ok), edit(std::move(change)) {}
  bool Edit(MicrophoneChoice& choice, MicrophoneControl& control) override {
    started = choice;
    MicrophoneChoice c = choice;
    edit(c);
    control.Apply(c);
    if (accept) choice = c;
    return accept;
  }
  bool accept;
  std::function<void(MicrophoneChoice&)> edit;
  MicrophoneChoice started;
};

TEST(MicrophoneCommand, OkStoresTheChoiceAndCancelPutsBackWhatWasInEffect) {
  fakes::MapSettingsStore store;
  Preferences preferences(store);
  fakes::RecordingMicrophoneControl control;
  control.now.on = true;  // the command line turned it on for this run; nothing stored
  ScriptedDialog cancel(false, [](MicrophoneChoice& c) {
    c.source = "desk";
    c.hearHere = false;
  });
  EXPECT_FALSE(RunMicrophoneCommand(control, cancel, preferences));
  EXPECT_TRUE(cancel.started.on) << "the dialog opens at the choice in effect, not the stored one";
  EXPECT_EQ(control.now.source, "") << "cancelled: as it was";
  EXPECT_TRUE(control.now.hearHere);
  EXPECT_FALSE(preferences.LoadMicrophone().on) << "and nothing stored";

  ScriptedDialog ok(true, [](MicrophoneChoice& c) {
    c.source = "desk";
    c.soundsVolume = 130;  // out of range from a misbehaving dialog
  });
  EXPECT_TRUE(RunMicrophoneCommand(control, ok, preferences));
  const MicrophoneChoice stored = preferences.LoadMicrophone();
  EXPECT_TRUE(stored.on);
  EXPECT_EQ(stored.source, "desk");
  EXPECT_EQ(stored.soundsVolume, 100);
  EXPECT_EQ(control.now, stored);
}

}  // namespace
}  // namespace tessarine
