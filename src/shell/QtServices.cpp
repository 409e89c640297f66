// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtServices.h"

#include <QFile>
#include <QStandardPaths>

#include "platform/LocalPaths.h"
#include "shell/QtMainWindow.h"

namespace tessarine {

// Gathers the Qt implementations behind one window and hands them to the window core as a bundle.
// The dialogs, menus and about box are built with the window's address, so the window must exist
// first. The bundle points back into this object, which therefore has to outlive whatever uses it.
QtServices::QtServices(QtMainWindow& w)
    : window(w),
      questions(&w),
      fileDialogs(&w),
      colorDialog(&w),
      menus(&w),
      about(&w, shell),
      midiDialog(&w),
      microphoneDialog(&w) {}

QtServices::QtServices(QtMainWindow& w, const QString& iniPath)
    : window(w),
      questions(&w),
      fileDialogs(&w),
      colorDialog(&w),
      settings(iniPath),
      menus(&w),
      about(&w, shell),
      midiDialog(&w),
      microphoneDialog(&w) {}

MainWindowServices QtServices::Services(SoundDevice* device, const QtStandIns& instead) {
  MainWindowServices s{.widgetHost = window,
                       .windowHost = window,
                       .notes = instead.notes != nullptr ? *instead.notes : notes,
                       .questions = instead.questions != nullptr ? *instead.questions : questions,
                       .fileDialogs = instead.fileDialogs != nullptr ? *instead.fileDialogs : fileDialogs,
                       .shell = shell};
  s.colorDialog = &colorDialog;
  s.clipboard = &clipboard;
  s.settings = &settings;
  s.menus = &menus;
  s.about = &about;
  s.ticks = &ticks;
  s.device = device;
  s.midiDialog = &midiDialog;
  s.microphoneDialog = &microphoneDialog;
  LocalPaths::RunningProgramPath(s.programPath);
  // encodeName turns the UTF-16 path into the bytes that file system calls take.
  s.dataHome =
      QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).toStdString();
  return s;
}

}  // namespace tessarine
