// SPDX-License-Identifier: GPL-3.0-or-later
// The "Microphone..." dialog: its controls start at the choice, every change
// is applied at once, and the status line says what the microphone says.
#include "platform/qt/QtMicrophoneDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "fakes/PlatformFakes.h"
#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

// The tests cover the microphone dialog from two sides. StatusText is called on its own with
// choice and status pairs, and a form made by Build is then driven through its widgets without
// being shown. Each edit travels from a widget's change signal to the recording control, where the
// test reads it back at once; no event loop has to run in between. The second test is one long
// sequence on one form, so its later steps rely on the values that earlier steps left behind.
TEST(QtMicrophoneDialog, TheStatusLineSaysWhereItIsWhatRecordsAndWhatPasses) {
  MicrophoneChoice on;
  on.on = true;
  struct Case {
    const char* name;
    MicrophoneChoice choice;
    MicrophoneStatus status;
    std::string expected;
  };
  // The status is filled by position: where the microphone is, why there is none, whether
  // something records from it, the pass-through text, and the server's own words. The "off" row
  // carries a full status on purpose, since the choice being off must win over it.
  const Case cases[] = {
      {"off", MicrophoneChoice{}, {"PipeWire: node x", "", true, "", ""}, "Off: no virtual microphone."},
      {"none yet",
       on,
       {"", "no sound server plays now", false, "", ""},
       "No virtual microphone: no sound server plays now."},
      {"recorded",
       on,
       {"PipeWire: node x", "", true, "desk passes through", ""},
       "PipeWire: node x; being recorded; desk passes through."},
      {"not recorded",
       on,
       {"PulseAudio: source x", "", false, "", ""},
       "PulseAudio: source x; nothing records from it."},
      // The server's own words for what records from it win over the plain ones.
      {"JACK's ports",
       on,
       {"JACK ports mic_out_L/mic_out_R; pass-through from mic_in_L/mic_in_R", "", true,
        "nothing connected to mic_in: connect your microphone to it", "mic_out connected to obs:in_1"},
       "JACK ports mic_out_L/mic_out_R; pass-through from mic_in_L/mic_in_R; mic_out connected to obs:in_1; "
       "nothing connected to mic_in: connect your microphone to it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QtMicrophoneDialog::StatusText(c.choice, c.status), c.expected);
  }
}

TEST(QtMicrophoneDialog, StartsAtTheChoiceAndAppliesEachChangeAsItIsMade) {
  fakes::EnsureQtApp();
  fakes::RecordingMicrophoneControl control;
  control.sources = {"desk", "headset"};
  control.status = {"PipeWire: node tessarine_microphone", "", false, "", ""};
  MicrophoneChoice choice;
  choice.on = true;
  choice.source = "usb mic";  // stored, not there now
  choice.passVolume = 40;
  choice.soundsVolume = 70;
  choice.hearHere = true;
  // The choice is fully set before Build, because the form takes its starting values from it.
  const auto form = QtMicrophoneDialog::Build(choice, control, nullptr);

  // Four rows: "none", the two sources the control reports, and the stored "usb mic", which is in
  // neither list entry and so gets a row of its own.
  ASSERT_EQ(form.source->count(), 4);
  EXPECT_EQ(form.source->itemText(0), QStringLiteral("none"));
  EXPECT_EQ(form.source->currentText(), QStringLiteral("usb mic")) << "a stored source stays chosen while it is away";
  EXPECT_EQ(form.passVolume->value(), 40);
  EXPECT_EQ(form.soundsVolume->value(), 70);
  EXPECT_TRUE(form.hearHere->isChecked());
  EXPECT_EQ(QtMicrophoneDialog::Read(form), choice);
  // Build also sets the widgets' values, and those settings must not reach the control as if the
  // user had made them.
  EXPECT_TRUE(control.applied.empty()) << "showing the dialog changes nothing";
  EXPECT_EQ(form.status->text().toStdString(), "PipeWire: node tessarine_microphone; nothing records from it.");

  // Row 2 is "headset": "none" is 0 and "desk" is 1. Every value set from here on differs from the
  // one shown, because Qt's setters emit no change signal for an equal value.
  form.source->setCurrentIndex(2);
  EXPECT_EQ(control.now.source, "headset");
  form.passVolume->setValue(55);
  EXPECT_EQ(control.now.passVolume, 55);
  form.passMuted->setChecked(true);
  EXPECT_TRUE(control.now.passMuted);
  form.soundsVolume->setValue(90);
  EXPECT_EQ(control.now.soundsVolume, 90);
  form.hearHere->setChecked(false);
  EXPECT_FALSE(control.now.hearHere);
  // Five edits so far, so five applies: source, pass volume, mute, sounds volume and hear-here. An
  // edit that applied twice would show up here.
  EXPECT_EQ(control.applied.size(), 5u);
  EXPECT_EQ(control.now, QtMicrophoneDialog::Read(form));

  // Row 0 is stored as an empty source, not as the word "none" that the list shows.
  form.source->setCurrentIndex(0);
  EXPECT_EQ(control.now.source, "") << "none passes nothing through";
  // Turning off greys the other controls but leaves their values, which is why the volume of 55 is
  // still there after turning on again.
  form.on->setChecked(false);
  EXPECT_FALSE(control.now.on);
  EXPECT_FALSE(form.source->isEnabled());
  EXPECT_FALSE(form.soundsVolume->isEnabled());
  EXPECT_EQ(form.status->text().toStdString(), "Off: no virtual microphone.");
  form.on->setChecked(true);
  EXPECT_TRUE(form.hearHere->isEnabled());
  EXPECT_EQ(control.now.passVolume, 55) << "turned on again, the other settings are as they were";
}

}  // namespace
}  // namespace tessarine
