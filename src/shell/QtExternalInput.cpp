// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtExternalInput.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <cstdio>

#include "setup/FileAssociation.h"

namespace tessarine {

QtExternalInput::QtExternalInput()
    : oscWake_([this] { DrainOsc(); }), osc_([this] { oscWake_.Signal(); }) {
  InputSink& self = *this;
  // X11 grabs where the window is on an X server (XWayland included, which
  // sees only X clients' keys); elsewhere the desktop portal.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) x11_ = X11BackgroundKeys::Open(self);
  if (!x11_) {
    const std::string_view id = FileAssociation::kAppId;
    portal_ = std::make_unique<PortalBackgroundKeys>(self, QDBusConnection::sessionBus(),
                                                     QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size())));
  }
}

QtExternalInput::~QtExternalInput() {
  sink_ = nullptr;
  osc_.Stop();
}

int QtExternalInput::StartRemote(int instance, RemoteState state) {
  remote_ = std::make_unique<DbusRemoteControl>(static_cast<InputSink&>(*this), std::move(state));
  if (!remote_->Register(instance, &remoteProblem_)) {
    std::fprintf(stderr, "tessarine: no remote control: %s\n", remoteProblem_.c_str());
    remote_.reset();
    return 0;
  }
  return remote_->TakenInstance();
}

void QtExternalInput::Apply(const InputSettings& settings) {
  applied_ = settings;
  if (x11_) {
    x11_->Apply(settings.backgroundKeys, settings.chord);
    for (const std::string& line : x11_->Problems()) std::fprintf(stderr, "tessarine: background keys: %s\n", line.c_str());
  }
  if (portal_) portal_->Apply(settings.backgroundKeys, settings.chord);

  oscListening_.clear();
  oscProblem_.clear();
  if (!settings.osc) {
    osc_.Stop();
    return;
  }
  std::string error;
  if (osc_.Listen(settings.oscAddress, settings.oscPort, &error)) {
    oscListening_ = settings.oscAddress + " port " + std::to_string(settings.oscPort);
  } else {
    oscProblem_ = error;
    std::fprintf(stderr, "tessarine: %s\n", error.c_str());
  }
}

InputStatus QtExternalInput::Status() const {
  InputStatus status;
  if (applied_.backgroundKeys) {
    if (x11_) {
      status.backgroundMethod = "X11 key grabs";
      status.problems = x11_->Problems();
    } else if (portal_) {
      status.backgroundUnavailable = portal_->Unavailable();
      if (status.backgroundUnavailable.empty()) {
        status.backgroundMethod = portal_->Bound() ? "the desktop portal's global shortcuts"
                                                   : "the desktop portal's global shortcuts (waiting for the desktop)";
        status.problems = portal_->Problems();
      }
    }
  } else if (portal_) {
    status.backgroundUnavailable = portal_->Unavailable();
  }
  if (remote_) status.remoteName = remote_->TakenName();
  status.remoteProblem = remoteProblem_;
  status.oscListening = oscListening_;
  status.oscProblem = oscProblem_;
  status.oscIgnored = osc_.Ignored();
  return status;
}

std::vector<std::string> QtExternalInput::Unbound() const {
  const InputStatus status = Status();
  std::vector<std::string> lines;
  if (!status.backgroundUnavailable.empty()) lines.push_back(status.backgroundUnavailable);
  lines.insert(lines.end(), status.problems.begin(), status.problems.end());
  return lines;
}

void QtExternalInput::DrainOsc() {
  InputCommand command;
  while (osc_.Queue().Pop(&command)) OnInput(InputSource::Osc, command);
}

void QtExternalInput::OnInput(InputSource source, const InputCommand& command) {
  if (sink_ != nullptr) sink_->OnInput(source, command);
}

void QtExternalInput::OnInputReleaseAll(InputSource source) {
  if (sink_ != nullptr) sink_->OnInputReleaseAll(source);
}

void QtExternalInput::OnOpenRequest(const std::string& path) {
  if (sink_ != nullptr) sink_->OnOpenRequest(path);
}

}  // namespace tessarine
