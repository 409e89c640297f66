// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/dbus/DbusRemoteControl.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QTimer>
#include <string_view>

#include "input/KeyNames.h"
#include "input/RemoteArguments.h"

namespace tessarine {

static_assert(std::string_view(TESS_REMOTE_INTERFACE) == remote_bus::kInterface);

namespace {

// The most copies a first free name is looked for among.
constexpr int kMaxInstances = 99;

}  // namespace

DbusRemoteControl::DbusRemoteControl(InputSink& sink, RemoteState state)
    : sink_(sink), state_(std::move(state)), bus_(QDBusConnection::sessionBus()) {}

DbusRemoteControl::~DbusRemoteControl() {
  if (instance_ == 0) return;
  bus_.unregisterObject(QString::fromLatin1(remote_bus::kPath));
  bus_.unregisterService(QString::fromStdString(TakenName()));
}

std::string DbusRemoteControl::TakenName() const { return instance_ == 0 ? std::string() : remote_bus::NameOf(instance_); }

bool DbusRemoteControl::Register(int instance, std::string* error) {
  if (!bus_.isConnected()) {
    *error = "no session bus: " + bus_.lastError().message().toStdString();
    return false;
  }
  if (!bus_.registerObject(QString::fromLatin1(remote_bus::kPath), this,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
    *error = "the remote control's object could not be registered";
    return false;
  }
  QDBusConnectionInterface* names = bus_.interface();
  const int first = instance == 0 ? 1 : instance;
  const int last = instance == 0 ? kMaxInstances : instance;
  for (int n = first; n <= last; ++n) {
    const QString name = QString::fromStdString(remote_bus::NameOf(n));
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        names->registerService(name, QDBusConnectionInterface::DontQueueService,
                               QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
      instance_ = n;
      return true;
    }
  }
  bus_.unregisterObject(QString::fromLatin1(remote_bus::kPath));
  *error = instance == 0 ? "every name of the remote control is taken"
                         : remote_bus::NameOf(instance) + " is taken by another copy";
  return false;
}

QString DbusRemoteControl::Title() const {
  return state_.title ? QString::fromStdString(state_.title()) : QString();
}

QList<int> DbusRemoteControl::SoundingKeys() const {
  QList<int> keys;
  if (state_.soundingKeys)
    for (int key : state_.soundingKeys()) keys.push_back(key);
  return keys;
}

QStringList DbusRemoteControl::Unbound() const {
  QStringList lines;
  if (state_.unbound)
    for (const std::string& line : state_.unbound()) lines.push_back(QString::fromStdString(line));
  return lines;
}

void DbusRemoteControl::KeyCommand(InputCommandKind kind, const QString& name) {
  const int key = ParseKeyName(name.toStdString());
  if (key < 0) {
    sendErrorReply(QDBusError::InvalidArgs,
                   QStringLiteral("'%1' names no playing key: give its character (q, 1, `) or its number 00..46")
                       .arg(name));
    return;
  }
  sink_.OnInput(InputSource::Remote, InputCommand{kind, key, 0});
}

void DbusRemoteControl::Press(const QString& key) { KeyCommand(InputCommandKind::Press, key); }
void DbusRemoteControl::Release(const QString& key) { KeyCommand(InputCommandKind::Release, key); }
void DbusRemoteControl::Tap(const QString& key) { KeyCommand(InputCommandKind::Tap, key); }
void DbusRemoteControl::KillAll() { sink_.OnInput(InputSource::Remote, InputCommand{InputCommandKind::KillAll, -1, 0}); }

void DbusRemoteControl::SetMaster(int value) {
  if (value < 0 || value > 100) {
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("the master volume goes from 0 to 100, not %1").arg(value));
    return;
  }
  sink_.OnInput(InputSource::Remote, InputCommand{InputCommandKind::MasterVolume, -1, value});
}

void DbusRemoteControl::Open(const QString& path) {
  // Answered first: opening may ask about unsaved changes, and the caller
  // must not wait for the user.
  const std::string file = path.toStdString();
  QTimer::singleShot(0, this, [this, file] { sink_.OnOpenRequest(file); });
}

}  // namespace tessarine
