// SPDX-License-Identifier: GPL-3.0-or-later
// The "Microphone..." dialog's status line, from what the microphone says.
#include "platform/qt/QtMicrophoneDialog.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(QtMicrophoneDialog, TheStatusLineSaysWhereItIsWhatRecordsAndWhatPasses) {
  MicrophoneChoice on;
  on.on = true;
  struct Case {
    const char* name;
    MicrophoneChoice choice;
    MicrophoneStatus status;
    std::string expected;
  };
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

}  // namespace
}  // namespace tessarine
