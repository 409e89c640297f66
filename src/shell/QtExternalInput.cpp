// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtExternalInput.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <cstdio>

#include "setup/FileAssociation.h"

namespace tessarine {

// Gathers input from outside the window, namely background keys, the session bus and OSC, and
// passes it to one sink. Background keys come through X11 grabs or, failing those, the desktop
// portal, so only one of the two exists. OSC commands are queued and a wake signal has them
// drained; they then take the same forwarding path as the rest. While no sink is set, input is
// dropped.
QtExternalInput::QtExternalInput() : oscWake([this] { DrainOsc(); }), osc([this] { oscWake.Signal(); }) {
  InputSink& self = *this;
  // X11 grabs where the window is on an X server (XWayland included, which
  // sees only X clients' keys); elsewhere the desktop portal.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) x11 = X11BackgroundKeys::Open(self);
  if (!x11) {
    const std::string_view id = FileAssociation::kAppId;
    portal = std::make_unique<PortalBackgroundKeys>(self, QDBusConnection::sessionBus(),
                                                    QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())));
  }
}

QtExternalInput::~QtExternalInput() {
  // Cleared before OSC stops, so nothing arriving during the shutdown is forwarded.
  sink = nullptr;
  osc.Stop();
}

// Returns the instance number taken, or 0 when registering fails; the reason then stays in
// remoteProblem for Status.
int QtExternalInput::StartRemote(int instance, RemoteState state) {
  remote = std::make_unique<DbusRemoteControl>(static_cast<InputSink&>(*this), std::move(state));
  if (!remote->Register(instance, &remoteProblem)) {
    std::fprintf(stderr, "tessarine: no remote control: %s\n", remoteProblem.c_str());
    remote.reset();
    return 0;
  }
  return remote->TakenInstance();
}

void QtExternalInput::Apply(const InputSettings& settings) {
  applied = settings;
  if (x11) {
    x11->Apply(settings.backgroundKeys, settings.chord);
    for (const std::string& line : x11->Problems())
      std::fprintf(stderr, "tessarine: background keys: %s\n", line.c_str());
  }
  if (portal) portal->Apply(settings.backgroundKeys, settings.chord);

  // Both are emptied first, so Status cannot show the outcome of earlier settings. At most one is
  // filled below: the listening text on success, the problem on failure.
  oscListening.clear();
  oscProblem.clear();
  if (!settings.osc) {
    osc.Stop();
    return;
  }
  std::string error;
  if (osc.Listen(settings.oscAddress, settings.oscPort, &error)) {
    oscListening = settings.oscAddress + " port " + std::to_string(settings.oscPort);
  } else {
    oscProblem = error;
    std::fprintf(stderr, "tessarine: %s\n", error.c_str());
  }
}

InputStatus QtExternalInput::Status() const {
  InputStatus status;
  if (applied.backgroundKeys) {
    if (x11) {
      status.backgroundMethod = "X11 key grabs";
      status.problems = x11->Problems();
    } else if (portal) {
      // An unavailable portal leaves method and problems empty; the reason alone is reported.
      status.backgroundUnavailable = portal->Unavailable();
      if (status.backgroundUnavailable.empty()) {
        status.backgroundMethod = portal->Bound() ? "the desktop portal's global shortcuts"
                                                  : "the desktop portal's global shortcuts (waiting for the desktop)";
        status.problems = portal->Problems();
      }
    }
  } else if (portal) {
    // With background keys off, a portal that could not serve them is still reported; X11 adds
    // nothing.
    status.backgroundUnavailable = portal->Unavailable();
  }
  if (remote) status.remoteName = remote->TakenName();
  status.remoteProblem = remoteProblem;
  status.oscListening = oscListening;
  status.oscProblem = oscProblem;
  status.oscIgnored = osc.Ignored();
  return status;
}

// Gives either the one line saying why background keys are unavailable or the list of problems,
// since Status never fills both.
std::vector<std::string> QtExternalInput::Unbound() const {
  const InputStatus status = Status();
  std::vector<std::string> lines;
  if (!status.backgroundUnavailable.empty()) lines.push_back(status.backgroundUnavailable);
  lines.insert(lines.end(), status.problems.begin(), status.problems.end());
  return lines;
}

// Empties the whole queue on each wake, so several commands may share one signal. Without a sink
// they are still taken out, and so are not replayed to a later one.
void QtExternalInput::DrainOsc() {
  InputCommand command;
  while (osc.Queue().Pop(&command)) OnInput(InputSource::Osc, command);
}

void QtExternalInput::OnInput(InputSource source, const InputCommand& command) {
  if (sink != nullptr) sink->OnInput(source, command);
}

void QtExternalInput::OnInputReleaseAll(InputSource source) {
  if (sink != nullptr) sink->OnInputReleaseAll(source);
}

void QtExternalInput::OnOpenRequest(const std::string& path) {
  if (sink != nullptr) sink->OnOpenRequest(path);
}

}  // namespace tessarine
