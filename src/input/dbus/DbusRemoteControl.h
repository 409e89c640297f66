// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/InputCommand.h"

// moc needs the interface name as a literal; RemoteArguments.h has it too.
#define TESS_REMOTE_INTERFACE "invalid.tessarine.tessarine.RemoteControl"

namespace tessarine {

// What the remote control's properties read.
struct RemoteState {
  std::function<std::string()> title;             // the setup's title, as the window shows it
  std::function<std::vector<int>()> soundingKeys;  // key numbers
  std::function<std::vector<std::string>()> unbound;  // what the chord could not bind, and why
  std::function<int()> masterVolume;
  std::function<std::uint64_t()> oscIgnored;         // OSC messages ignored as malformed or unknown
};

// The program's remote control on the session bus (only the session bus):
// Press, Release, Tap (a key by its character or its number), KillAll,
// SetMaster, Open, and the properties Title, SoundingKeys, Instance,
// Unbound, MasterVolume and OscIgnored. Calls arrive on the GUI thread through Qt's event loop and go to
// the window's input entries. GUI thread.
class DbusRemoteControl : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", TESS_REMOTE_INTERFACE)
  Q_PROPERTY(QString Title READ Title)
  Q_PROPERTY(QList<int> SoundingKeys READ SoundingKeys)
  Q_PROPERTY(int Instance READ Instance)
  Q_PROPERTY(QStringList Unbound READ Unbound)
  Q_PROPERTY(int MasterVolume READ MasterVolume)
  Q_PROPERTY(qulonglong OscIgnored READ OscIgnored)

 public:
  DbusRemoteControl(InputSink& commands, RemoteState remoteState);
  ~DbusRemoteControl() override;

  // Takes the name of copy number wantedInstance, or, with 0, the first
  // free of 1, 2, 3, ... False with the reason when none could be had.
  bool Register(int wantedInstance, std::string* error);
  int TakenInstance() const { return instance; }
  std::string TakenName() const;

  QString Title() const;
  QList<int> SoundingKeys() const;
  int Instance() const { return instance; }
  QStringList Unbound() const;
  int MasterVolume() const { return state.masterVolume ? state.masterVolume() : 0; }
  qulonglong OscIgnored() const { return state.oscIgnored ? state.oscIgnored() : 0; }

 public slots:
  void Press(const QString& key);
  void Release(const QString& key);
  void Tap(const QString& key);
  void KillAll();
  void SetMaster(int value);
  void Open(const QString& path);

 private:
  void KeyCommand(InputCommandKind kind, const QString& key);

  InputSink& sink;
  RemoteState state;
  QDBusConnection bus;
  int instance = 0;
};

}  // namespace tessarine
