// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <set>
#include <string>
#include <vector>

#include "input/InputCommand.h"
#include "input/ModifierChord.h"

namespace tessarine {

// Plays the keys while another window has the focus where the desktop
// portal binds global shortcuts (Wayland): a session of the portal's
// GlobalShortcuts with one shortcut per playing key and one for Kill All,
// each with the chord as its preferred trigger; Activated presses,
// Deactivated releases, ShortcutsChanged is followed. The application id is
// registered with the portal first where the portal has the registry. Every
// call is asynchronous; what the desktop bound is known once it answers.
// GUI thread.
class PortalBackgroundKeys : public QObject {
  Q_OBJECT
 public:
  PortalBackgroundKeys(InputSink& commands, const QDBusConnection& sessionBus, const QString& applicationId);
  ~PortalBackgroundKeys() override;

  // Closes the session held, then, when wanted, binds the keys anew.
  void Apply(bool wanted, const ModifierChord& newChord);

  // Why the keys cannot be bound here (no portal, or one without global
  // shortcuts); empty while they can, or before the portal has answered.
  std::string Unavailable() const { return unavailable; }
  // What the desktop did not bind, one line per key, once it has answered.
  std::vector<std::string> Problems() const;
  // True once the desktop has answered the binding.
  bool Bound() const { return bound; }

  // The shortcut id of a key (0..46), or of Kill All for -1.
  static QString ShortcutId(int key);

 private slots:
  void OnSessionResponse(const QDBusMessage& message);
  void OnBindResponse(const QDBusMessage& message);
  void OnActivated(const QDBusMessage& message);
  void OnDeactivated(const QDBusMessage& message);
  void OnShortcutsChanged(const QDBusMessage& message);

 private:
  void Register(int callGeneration);
  void CheckInterface(int callGeneration);
  void CreateSession(int callGeneration);
  void Bind(const QString& sessionPath);
  void CloseSession();
  QString RequestPath(const QString& token) const;
  void Shortcuts(const QVariant& list);
  void Trigger(const QDBusMessage& message, bool press);

  InputSink& sink;
  QDBusConnection bus;
  QString appId;
  ModifierChord chord;
  bool enabled = false;
  int generation = 0;  // a newer Apply makes older answers stale
  int tokens = 0;
  QString sessionRequest;
  QString bindRequest;
  QString session;
  std::string unavailable;
  std::string refused;
  bool bound = false;
  std::set<QString> boundIds;
  std::set<int> held;
};

}  // namespace tessarine
