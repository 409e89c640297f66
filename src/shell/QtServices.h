// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include "app/MainWindow.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtColorDialog.h"
#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtMicrophoneDialog.h"
#include "platform/qt/QtMidiInputDialog.h"
#include "platform/qt/QtModalGatedTicks.h"
#include "platform/qt/QtNotes.h"
#include "platform/qt/QtPopupMenus.h"
#include "platform/qt/QtQuestionDialog.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtShell.h"
#include "shell/QtAboutBox.h"
#include "shell/QtTickPump.h"

namespace tessarine {

class QtMainWindow;

// What stands in for the Qt notes and dialogs where given: tests script the
// answers, tools keep the notes on stderr.
struct QtStandIns {
  Notes* notes = nullptr;
  QuestionDialog* questions = nullptr;
  FileDialog* fileDialogs = nullptr;
};

// The Qt implementations of every service the window core reaches the
// outside through, for one window. Needs the application object alive.
class QtServices {
 public:
  // Settings in the user's configuration folder.
  explicit QtServices(QtMainWindow& window);
  // Settings in iniPath (tests and tools keep the user's own untouched).
  QtServices(QtMainWindow& window, const QString& iniPath);

  // The services with the given device (null: silent). dataHome is the
  // user's XDG data folder and programPath the running program.
  MainWindowServices Services(SoundDevice* device, const QtStandIns& instead = {});

  QtModalGatedTicks& Ticks() { return ticks; }
  QtPopupMenus& Menus() { return menus; }
  QtSettingsStore& Settings() { return settings; }

 private:
  QtMainWindow& window;
  QtTickPump pump;
  QtModalGatedTicks ticks{pump};
  QtNotes notes;
  QtQuestionDialog questions;
  QtFileDialog fileDialogs;
  QtColorDialog colorDialog;
  QtClipboard clipboard;
  QtSettingsStore settings;
  QtShell shell;
  QtPopupMenus menus;
  QtAboutDialog about;
  QtMidiInputDialog midiDialog;
  QtMicrophoneDialog microphoneDialog;
};

}  // namespace tessarine
