// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

#include "input/ExternalInput.h"
#include "input/InputCommand.h"
#include "input/dbus/DbusRemoteControl.h"
#include "input/osc/OscReceiver.h"
#include "input/portal/PortalBackgroundKeys.h"
#include "input/x11/X11BackgroundKeys.h"
#include "platform/qt/QtEventFdWake.h"

namespace tessarine {

// The keys from beside the window as the window core sees them: on X11 the
// key grabs, elsewhere the desktop portal; the session-bus remote control;
// OSC. Everything they deliver goes to the window once it is set. GUI thread.
class QtExternalInput : public ExternalInput, private InputSink {
 public:
  QtExternalInput();
  ~QtExternalInput() override;

  // Takes the remote control's name: copy number instance, or the first
  // free one with 0. Its number, or 0 when the bus had none (said on stderr).
  int StartRemote(int instance, RemoteState state);
  // Where the actions go; null drops them (before and after the window).
  void SetSink(InputSink* target) { sink = target; }

  void Apply(const InputSettings& settings) override;
  InputStatus Status() const override;
  // What could not be bound: why the keys cannot be taken here, then each key.
  std::vector<std::string> Unbound() const;

 private:
  void OnInput(InputSource source, const InputCommand& command) override;
  void OnInputReleaseAll(InputSource source) override;
  void OnOpenRequest(const std::string& path) override;
  void DrainOsc();

  InputSink* sink = nullptr;
  std::unique_ptr<X11BackgroundKeys> x11;
  std::unique_ptr<PortalBackgroundKeys> portal;
  std::unique_ptr<DbusRemoteControl> remote;
  std::string remoteProblem;
  QtEventFdWake oscWake;
  OscReceiver osc;
  std::string oscListening;
  std::string oscProblem;
  InputSettings applied;
};

}  // namespace tessarine
