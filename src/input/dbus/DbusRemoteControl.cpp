// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/dbus/DbusRemoteControl.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QTimer>
#include <string_view>

#include "input/KeyNames.h"
#include "input/RemoteArguments.h"

namespace tessarine {

// Offers the program on the session bus and hands what arrives to the sink as commands of the
// Remote source. Register exports the object and takes a bus name; the destructor gives both back.
// Queries are answered from the callbacks in state. The assertion keeps the interface name in the
// macro equal to the one that ForwardToRunningCopy calls, as a difference would make its calls
// miss.
static_assert(std::string_view(TESS_REMOTE_INTERFACE) == remote_bus::kInterface);

namespace {

// The most copies a first free name is looked for among.
constexpr int kMaxInstances = 99;

}  // namespace

DbusRemoteControl::DbusRemoteControl(InputSink& commands, RemoteState remoteState)
    : sink(commands), state(std::move(remoteState)), bus(QDBusConnection::sessionBus()) {}

DbusRemoteControl::~DbusRemoteControl() {
  // 0 means no name is held. A failed Register withdraws its object itself, so nothing is left to
  // undo.
  if (instance == 0) return;
  bus.unregisterObject(QString::fromLatin1(remote_bus::kPath));
  bus.unregisterService(QString::fromStdString(TakenName()));
}

std::string DbusRemoteControl::TakenName() const {
  return instance == 0 ? std::string() : remote_bus::NameOf(instance);
}

bool DbusRemoteControl::Register(int wantedInstance, std::string* error) {
  if (!bus.isConnected()) {
    *error = "no session bus: " + bus.lastError().message().toStdString();
    return false;
  }
  // The object comes before the name, so whoever sees the name on the bus finds the object already
  // there.
  if (!bus.registerObject(QString::fromLatin1(remote_bus::kPath), this,
                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
    *error = "the remote control's object could not be registered";
    return false;
  }
  QDBusConnectionInterface* names = bus.interface();
  // 0 asks for the first free name, tried from 1 to 99. Any other number makes a range of one, so
  // only that name is tried.
  const int first = wantedInstance == 0 ? 1 : wantedInstance;
  const int last = wantedInstance == 0 ? kMaxInstances : wantedInstance;
  for (int n = first; n <= last; ++n) {
    const QString name = QString::fromStdString(remote_bus::NameOf(n));
    // Without queueing, a name in use is refused at once and the loop can go on to the next.
    // Refusing replacement keeps a later copy from taking the name over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        names->registerService(name, QDBusConnectionInterface::DontQueueService,
                               QDBusConnectionInterface::DontAllowReplacement);
    // An error reply counts the same as a taken name, and the loop moves on.
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
      instance = n;
      return true;
    }
  }
  // Takes back the export made above, so a failed call leaves nothing registered.
  bus.unregisterObject(QString::fromLatin1(remote_bus::kPath));
  *error = wantedInstance == 0 ? "every name of the remote control is taken"
                               : remote_bus::NameOf(wantedInstance) + " is taken by another copy";
  return false;
}

// A callback that is not set gives an empty answer, here and in the two lists below.
QString DbusRemoteControl::Title() const { return state.title ? QString::fromStdString(state.title()) : QString(); }

QList<int> DbusRemoteControl::SoundingKeys() const {
  QList<int> keys;
  if (state.soundingKeys)
    for (int key : state.soundingKeys()) keys.push_back(key);
  return keys;
}

QStringList DbusRemoteControl::Unbound() const {
  QStringList lines;
  if (state.unbound)
    for (const std::string& line : state.unbound()) lines.push_back(QString::fromStdString(line));
  return lines;
}

void DbusRemoteControl::KeyCommand(InputCommandKind kind, const QString& name) {
  const std::string text = name.toStdString();
  const int key = ParseKeyName(text);
  if (key < 0) {
    // The error reply is what makes the sending command line print the message and exit with 1.
    // The sink hears nothing of the request.
    sendErrorReply(QDBusError::InvalidArgs, QString::fromStdString(NoPlayingKeyMessage(text)));
    return;
  }
  sink.OnInput(InputSource::Remote, InputCommand{kind, key, 0});
}

// CallFor addresses these methods by their names as text, so renaming one here breaks the sender
// without a build error.
void DbusRemoteControl::Press(const QString& key) { KeyCommand(InputCommandKind::Press, key); }
void DbusRemoteControl::Release(const QString& key) { KeyCommand(InputCommandKind::Release, key); }
void DbusRemoteControl::Tap(const QString& key) { KeyCommand(InputCommandKind::Tap, key); }
void DbusRemoteControl::KillAll() { sink.OnInput(InputSource::Remote, InputCommand{InputCommandKind::KillAll, -1, 0}); }

void DbusRemoteControl::SetMaster(int value) {
  // Refused here so that the caller learns of it; InputRouter would clamp the value silently.
  if (value < 0 || value > 100) {
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("the master volume goes from 0 to 100, not %1").arg(value));
    return;
  }
  sink.OnInput(InputSource::Remote, InputCommand{InputCommandKind::MasterVolume, -1, value});
}

void DbusRemoteControl::Open(const QString& path) {
  // Answered first: opening may ask about unsaved changes, and the caller
  // must not wait for the user.
  const std::string file = path.toStdString();
  // The zero timer runs the request from the event loop, after this call has returned. file is
  // captured by value because path may be gone by then, and passing this as context cancels the
  // request if the object is destroyed first.
  QTimer::singleShot(0, this, [this, file] { sink.OnOpenRequest(file); });
}

}  // namespace tessarine
