// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/dbus/DbusForward.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <string>

namespace tessarine {

namespace {

// Long enough for a copy busy loading a sound folder; a hung one still ends it.
constexpr int kCallTimeoutMs = 10000;

// Builds the method call for one command without sending it. The method names and argument types
// must match the slots of DbusRemoteControl, which are looked up by name at run time.
QDBusMessage CallFor(const QString& service, const InputCommand& command) {
  const QString path = QString::fromLatin1(remote_bus::kPath);
  const QString iface = QString::fromLatin1(remote_bus::kInterface);
  auto call = [&](const char* method) { return QDBusMessage::createMethodCall(service, path, iface, QString::fromLatin1(method)); };
  // Keys go by number, which no layout or shell quoting can change.
  const QString key = QStringLiteral("%1").arg(command.key, 2, 10, QLatin1Char('0'));
  QDBusMessage message;
  switch (command.kind) {
    case InputCommandKind::Press:
      message = call("Press");
      // The padding to two digits matters: ParseKeyName on the other side would read "5" as the
      // character '5', but reads "05" as key 5.
      message << key;
      break;
    case InputCommandKind::Release:
      message = call("Release");
      message << key;
      break;
    case InputCommandKind::Tap:
      message = call("Tap");
      message << key;
      break;
    case InputCommandKind::KillAll:
      message = call("KillAll");
      break;
    case InputCommandKind::MasterVolume:
      message = call("SetMaster");
      message << command.value;
      break;
  }
  // Never start a copy to take the request.
  message.setAutoStartService(false);
  return message;
}

}  // namespace

int ForwardToRunningCopy(int argc, char** argv, const RemoteRequest& request, std::FILE* err) {
  // Qt's D-Bus classes expect an application object, so it is created before the bus is opened and
  // lives until the function returns.
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  const std::string name = remote_bus::NameOf(request.instance);
  const std::string which = request.instance > 1 ? "copy " + std::to_string(request.instance) + " of Tessarine"
                                                 : "Tessarine";
  if (!bus.isConnected()) {
    std::fprintf(err, "tessarine: %s is not running (there is no session bus to find it on)\n", which.c_str());
    return 1;
  }
  const QString service = QString::fromStdString(name);
  // Asked first so that a copy that is not running gets its own message instead of a failed call.
  // A query that fails yields false and ends here too.
  if (!bus.interface()->isServiceRegistered(service).value()) {
    std::fprintf(err, "tessarine: %s is not running (nothing owns %s on the session bus)\n", which.c_str(),
                 name.c_str());
    return 1;
  }
  // Each call waits for its reply before the next is sent, which keeps the order given on the
  // command line. The first failure ends the loop, and requests already taken are not undone.
  for (const InputCommand& command : request.commands) {
    const QDBusMessage reply = bus.call(CallFor(service, command), QDBus::Block, kCallTimeoutMs);
    // Covers a refusal by the running copy, such as a bad key, as well as a call that timed out.
    if (reply.type() == QDBusMessage::ErrorMessage) {
      std::fprintf(err, "tessarine: %s did not take the request: %s\n", which.c_str(),
                   reply.errorMessage().toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}

}  // namespace tessarine
