// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

namespace tessarine {

// What "Microphone..." edits, kept in the settings and used from the next
// start; the command line overrides `on` and `source` for one run.
struct MicrophoneChoice {
  bool on = false;       // play into the virtual microphone
  std::string source;    // the capture source passed through; empty: none
  int passVolume = 100;  // 0..100
  bool passMuted = false;
  int soundsVolume = 100;  // 0..100: the key mix as the microphone gets it
  bool hearHere = true;    // the speakers go on playing the keys
  bool operator==(const MicrophoneChoice&) const = default;
};

// What the dialog's status line says.
struct MicrophoneStatus {
  std::string where;        // where the microphone lives; empty while there is none
  std::string why;          // while there is none although it is on: why not
  bool recording = false;   // something records from it
  std::string passThrough;  // the pass-through source's state, in words
  // What records from it in the server's own words (JACK: what is connected
  // to its ports); empty where `recording` says all.
  std::string recordingWords;
};

// What the dialog drives: every change takes effect at once.  // GUI thread
class MicrophoneControl {
 public:
  virtual ~MicrophoneControl() = default;
  // The capture sources there are now, by the name `source` takes.
  virtual std::vector<std::string> Sources() = 0;
  // The choice in effect now.
  virtual MicrophoneChoice Current() = 0;
  virtual void Apply(const MicrophoneChoice& choice) = 0;
  virtual MicrophoneStatus Status() = 0;
};

// The "Microphone..." dialog: starts at `choice`, applies every change
// through `control` as it is made and shows its status. True on OK with the
// new choice in `choice`; false on Cancel, after applying `choice` as it was.  // GUI thread
class MicrophoneDialog {
 public:
  virtual ~MicrophoneDialog() = default;
  virtual bool Edit(MicrophoneChoice& choice, MicrophoneControl& control) = 0;
};

}  // namespace tessarine
