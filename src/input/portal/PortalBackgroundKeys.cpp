// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/portal/PortalBackgroundKeys.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "input/KeyNames.h"
#include "keyboard/KeyLayout.h"

namespace tessarine {

namespace {

// Binds the playing keys through a chain of asynchronous D-Bus calls, each started by the answer
// to the one before. Apply drops the old session and starts Register, which leads through
// CheckInterface and CreateSession to OnSessionResponse, and from there through Bind to
// OnBindResponse. The generation number ends chains whose call replies belong to an earlier Apply,
// and the session path decides which shortcut signals count. Once a session is up, Trigger turns
// its signals into input commands and keeps the set of held keys, so that they can be released
// when the binding goes away. Problems compares the ids that were asked for with those the desktop
// reported.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");
// Must not begin with "key-", the prefix by which Trigger knows a playing key.
const QString kKillId = QStringLiteral("kill-all");

// One entry of the shortcut list the portal takes and answers with.
struct PortalShortcut {
  QString id;
  // When binding, this carries the description and the preferred trigger; of what the portal
  // answers only the id is used.
  QVariantMap properties;
};

// Writes the D-Bus structure of a string and a string-to-variant map. The order of the fields is
// the wire format and must match the reading operator below.
QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcut& shortcut) {
  out.beginStructure();
  out << shortcut.id << shortcut.properties;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcut& shortcut) {
  in.beginStructure();
  in >> shortcut.id >> shortcut.properties;
  in.endStructure();
  return in;
}

}  // namespace
}  // namespace tessarine

// Qt wants this declaration outside any namespace, and ahead of the code that puts the type in a
// QVariant or registers it. That is why the namespace is closed and opened again around it.
Q_DECLARE_METATYPE(tessarine::PortalShortcut)

namespace tessarine {

namespace {

// Qt leaves a nested D-Bus array undecoded as a QDBusArgument inside the variant, so it is walked
// by hand here. A missing value or one that is not an array gives an empty list, which Shortcuts
// then takes as nothing bound.
std::vector<PortalShortcut> ReadShortcuts(const QVariant& value) {
  std::vector<PortalShortcut> out;
  if (!value.canConvert<QDBusArgument>()) return out;
  const QDBusArgument arg = value.value<QDBusArgument>();
  if (arg.currentType() != QDBusArgument::ArrayType) return out;
  arg.beginArray();
  while (!arg.atEnd()) {
    PortalShortcut shortcut;
    arg >> shortcut;
    out.push_back(shortcut);
  }
  arg.endArray();
  return out;
}

QString KeyOfShortcutLabel(const QString& id) {
  if (id == kKillId) return QStringLiteral("Backspace (Kill All Sounds)");
  bool ok = false;
  // Skips the four characters of "key-": "key-07" leaves "07", which reads as 7 in base ten. An id
  // without a number there is shown as it is.
  const int key = id.mid(4).toInt(&ok);
  return ok ? QString::fromStdString(KeyCharacterName(key)) : id;
}

}  // namespace

PortalBackgroundKeys::PortalBackgroundKeys(InputSink& commands, const QDBusConnection& sessionBus,
                                           const QString& applicationId)
    : sink(commands), bus(sessionBus), appId(applicationId) {
  // QtDBus can only marshal the shortcut list in Bind once both the element and the list type are
  // registered.
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<QList<PortalShortcut>>();
  // These three subscriptions last as long as the object and are not tied to one session, so the
  // slots compare the session path themselves.
  bus.connect(kService, kPath, kShortcuts, QStringLiteral("Activated"), this, SLOT(OnActivated(QDBusMessage)));
  bus.connect(kService, kPath, kShortcuts, QStringLiteral("Deactivated"), this, SLOT(OnDeactivated(QDBusMessage)));
  bus.connect(kService, kPath, kShortcuts, QStringLiteral("ShortcutsChanged"), this,
              SLOT(OnShortcutsChanged(QDBusMessage)));
}

PortalBackgroundKeys::~PortalBackgroundKeys() { CloseSession(); }

QString PortalBackgroundKeys::ShortcutId(int key) {
  if (key < 0) return kKillId;
  // Padded to two digits: 7 gives "key-07" and 46 gives "key-46". Trigger and KeyOfShortcutLabel
  // parse this form back, so the three must change together.
  return QStringLiteral("key-%1").arg(key, 2, 10, QLatin1Char('0'));
}

void PortalBackgroundKeys::Apply(bool wanted, const ModifierChord& newChord) {
  CloseSession();
  // Raised even when the keys are being turned off, so that replies still on their way no longer
  // continue the chain.
  ++generation;
  // An empty chord counts as not wanted, since it would take the plain keys from every program.
  enabled = wanted && !newChord.Empty();
  chord = newChord;
  bound = false;
  refused.clear();
  boundIds.clear();
  // With the session closed, the Deactivated signals of these keys would be ignored by Trigger,
  // and the notes would sound on.
  if (!held.empty()) {
    held.clear();
    sink.OnInputReleaseAll(InputSource::BackgroundKeys);
  }
  if (!enabled) return;
  if (!bus.isConnected()) {
    unavailable = "There is no session bus, so no desktop portal to bind the keys.";
    return;
  }
  Register(generation);
}

void PortalBackgroundKeys::Register(int callGeneration) {
  // Portals that know the registry take a host program's id only before its
  // first other call; older ones answer that they have no such interface.
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRegistry, QStringLiteral("Register"));
  call << appId << QVariantMap();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, callGeneration](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    // The reply is not tested for an error, because a portal without the registry is still usable.
    // Going on only from here keeps the registration ahead of the other portal calls.
    if (callGeneration == generation) CheckInterface(callGeneration);
  });
}

// Reads the version property of the shortcuts interface merely to learn whether it exists; the
// number itself is not used.
void PortalBackgroundKeys::CheckInterface(int callGeneration) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call << kShortcuts << QStringLiteral("version");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, callGeneration](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (callGeneration != generation) return;
    // The chain ends here: no session is asked for and bound stays false, so the reason is found
    // in Unavailable and not in Problems.
    if (w->isError()) {
      unavailable =
          "The desktop portal here offers no global shortcuts, so the keys cannot be taken from other windows. "
          "Bind the desktop's own shortcuts to the remote control instead: tessarine --press KEY, --release KEY, "
          "--tap KEY, --kill-all.";
      return;
    }
    // Removes the reason an earlier Apply may have left.
    unavailable.clear();
    CreateSession(callGeneration);
  });
}

// Works out the object path the portal will use for a request, from the caller's unique bus name
// and the token. With the name ":1.42" and the token "tessarine3" it ends in
// "/request/1_42/tessarine3".
QString PortalBackgroundKeys::RequestPath(const QString& token) const {
  QString sender = bus.baseService();
  // Drops the leading colon and turns dots into underscores, as neither may stand in an object
  // path.
  sender.remove(0, 1).replace(QLatin1Char('.'), QLatin1Char('_'));
  return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void PortalBackgroundKeys::CreateSession(int callGeneration) {
  // The counter is never reset, so each request has a path of its own and a late Response to an
  // older one does not arrive on the new path.
  const QString token = QStringLiteral("tessarine%1").arg(++tokens);
  // The answer comes as a signal on the request object: listened to before asking.
  if (!sessionRequest.isEmpty())
    bus.disconnect(kService, sessionRequest, kRequest, QStringLiteral("Response"), this,
                   SLOT(OnSessionResponse(QDBusMessage)));
  sessionRequest = RequestPath(token);
  bus.connect(kService, sessionRequest, kRequest, QStringLiteral("Response"), this,
              SLOT(OnSessionResponse(QDBusMessage)));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kShortcuts, QStringLiteral("CreateSession"));
  QVariantMap options;
  options.insert(QStringLiteral("handle_token"), token);
  options.insert(QStringLiteral("session_handle_token"), QStringLiteral("tessarine_session%1").arg(tokens));
  call << options;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, callGeneration](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    // Reports only a call that failed outright. The user's or desktop's decision comes separately,
    // through OnSessionResponse.
    if (callGeneration == generation && w->isError())
      refused = "the desktop portal refused a shortcut session: " + w->error().message().toStdString();
  });
}

// The Response signal carries a code, 0 for success, and a map of results. It may arrive after the
// keys were turned off, hence the test of enabled.
void PortalBackgroundKeys::OnSessionResponse(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (!enabled || args.size() < 2) return;
  const uint response = args[0].toUInt();
  const QVariantMap results = qdbus_cast<QVariantMap>(args[1]);
  if (response != 0) {
    refused = "the desktop refused a shortcut session";
    // A refusal is an answer too, so Bound() becomes true although no key is bound.
    bound = true;
    return;
  }
  session = results.value(QStringLiteral("session_handle")).toString();
  // The handle is accepted as a string or as an object path; for the latter toString gives
  // nothing, and the path is cast out instead.
  if (session.isEmpty()) session = qdbus_cast<QDBusObjectPath>(results.value(QStringLiteral("session_handle"))).path();
  Bind(session);
}

void PortalBackgroundKeys::Bind(const QString& sessionPath) {
  QList<PortalShortcut> shortcuts;
  // Starts at -1, which ShortcutId maps to Kill All, so the list holds one entry more than there
  // are keys.
  for (int key = -1; key < kKeyCount; ++key) {
    PortalShortcut shortcut;
    shortcut.id = ShortcutId(key);
    const std::string name = key < 0 ? "BackSpace" : std::string(KeySymName(key));
    shortcut.properties.insert(QStringLiteral("description"),
                               key < 0 ? QStringLiteral("Kill All Sounds")
                                       : QStringLiteral("Play key %1").arg(QString::fromStdString(KeyCharacterName(key))));
    // Only a wish: the desktop or the user may settle on another trigger, so events are matched by
    // id and never by key combination.
    shortcut.properties.insert(QStringLiteral("preferred_trigger"), QString::fromStdString(PortalTrigger(chord, name)));
    shortcuts.push_back(shortcut);
  }
  const QString token = QStringLiteral("tessarine%1").arg(++tokens);
  if (!bindRequest.isEmpty())
    bus.disconnect(kService, bindRequest, kRequest, QStringLiteral("Response"), this,
                   SLOT(OnBindResponse(QDBusMessage)));
  bindRequest = RequestPath(token);
  bus.connect(kService, bindRequest, kRequest, QStringLiteral("Response"), this, SLOT(OnBindResponse(QDBusMessage)));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kShortcuts, QStringLiteral("BindShortcuts"));
  QVariantMap options;
  options.insert(QStringLiteral("handle_token"), token);
  call << QVariant::fromValue(QDBusObjectPath(sessionPath)) << QVariant::fromValue(shortcuts) << QString() << options;
  // Taken now, so that the reply can tell whether another Apply has run in the meantime.
  const int callGeneration = generation;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, callGeneration](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (callGeneration == generation && w->isError()) {
      refused = "the desktop portal refused the shortcuts: " + w->error().message().toStdString();
      bound = true;
    }
  });
}

void PortalBackgroundKeys::OnBindResponse(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (!enabled || args.size() < 2) return;
  // Set before the code is examined, since a refusal also ends the wait.
  bound = true;
  if (args[0].toUInt() != 0) {
    refused = "the desktop did not bind the shortcuts (it was refused or cancelled)";
    return;
  }
  Shortcuts(qdbus_cast<QVariantMap>(args[1]).value(QStringLiteral("shortcuts")));
}

void PortalBackgroundKeys::Shortcuts(const QVariant& list) {
  // Each list replaces the one before it, so an id absent from the new list counts as unbound.
  boundIds.clear();
  for (const PortalShortcut& shortcut : ReadShortcuts(list)) boundIds.insert(shortcut.id);
}

void PortalBackgroundKeys::OnShortcutsChanged(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  // Drops signals for any session but the current one, including those of a session just closed.
  if (session.isEmpty() || args.size() < 2 || qdbus_cast<QDBusObjectPath>(args[0]).path() != session) return;
  Shortcuts(args[1]);
  // A key the desktop no longer binds will not see its release.
  for (auto it = held.begin(); it != held.end();) {
    if (boundIds.count(ShortcutId(*it)) != 0) {
      ++it;
      continue;
    }
    sink.OnInput(InputSource::BackgroundKeys, InputCommand{InputCommandKind::Release, *it, 0});
    // erase returns the next element, which keeps the loop valid while the set shrinks.
    it = held.erase(it);
  }
}

// Handles both signals. The id comes from outside the program, so its prefix, number and range are
// all checked before it reaches held or the sink; "key-xy" is dropped because it has no number.
void PortalBackgroundKeys::Trigger(const QDBusMessage& message, bool press) {
  const QList<QVariant> args = message.arguments();
  if (session.isEmpty() || args.size() < 2 || qdbus_cast<QDBusObjectPath>(args[0]).path() != session) return;
  const QString id = args[1].toString();
  if (id == kKillId) {
    // Kill All acts on the press alone; it is never in held and its release means nothing.
    if (press) sink.OnInput(InputSource::BackgroundKeys, InputCommand{InputCommandKind::KillAll, -1, 0});
    return;
  }
  if (!id.startsWith(QStringLiteral("key-"))) return;
  bool ok = false;
  const int key = id.mid(4).toInt(&ok);
  if (!ok || key < 0 || key >= kKeyCount) return;
  // held has to follow each event, because Apply and OnShortcutsChanged rely on it to end notes
  // whose release will not come.
  if (press)
    held.insert(key);
  else
    held.erase(key);
  sink.OnInput(InputSource::BackgroundKeys,
               InputCommand{press ? InputCommandKind::Press : InputCommandKind::Release, key, 0});
}

void PortalBackgroundKeys::OnActivated(const QDBusMessage& message) { Trigger(message, true); }
void PortalBackgroundKeys::OnDeactivated(const QDBusMessage& message) { Trigger(message, false); }

void PortalBackgroundKeys::CloseSession() {
  if (session.isEmpty()) return;
  bus.asyncCall(QDBusMessage::createMethodCall(kService, session, QStringLiteral("org.freedesktop.portal.Session"),
                                               QStringLiteral("Close")));
  // Cleared without waiting for the reply, so signals still arriving from the old session no
  // longer match.
  session.clear();
}

std::vector<std::string> PortalBackgroundKeys::Problems() const {
  std::vector<std::string> out;
  if (!refused.empty()) out.push_back(refused);
  // A refusal of the whole binding stands alone, without a line for every key. Before the desktop
  // has answered, the missing ids mean nothing yet and none are listed.
  if (!bound || !refused.empty()) return out;
  for (int key = -1; key < kKeyCount; ++key) {
    const QString id = ShortcutId(key);
    if (boundIds.count(id) == 0) out.push_back(KeyOfShortcutLabel(id).toStdString() + ": the desktop did not bind it");
  }
  return out;
}

}  // namespace tessarine
