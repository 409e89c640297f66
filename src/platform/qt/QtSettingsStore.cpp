// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtSettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>

namespace tessarine {

namespace {

QString EntryName(const std::string& key, const std::string& valueName) {
  QString entry = QString::fromStdString(key);
  entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return entry + QLatin1Char('/') + QString::fromStdString(valueName);
}

// QSettings opens its file blocking: a FIFO or a device put in its place
// would hang the window at start. Such a store is treated as unusable.
bool StoreFileUsable(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : path_(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            QStringLiteral("/Tessarine/Tessarine.ini")) {}

void QtSettingsStore::WriteSetting(const std::string& key, const std::string& valueName,
                                   const std::string& text) {
  if (!StoreFileUsable(path_)) return;  // forgotten, as when it cannot be written
  QSettings settings(path_, QSettings::IniFormat);
  settings.setValue(EntryName(key, valueName), QString::fromStdString(text));
  settings.sync();  // a store that cannot be written simply forgets
}

std::string QtSettingsStore::ReadSetting(const std::string& key, const std::string& valueName) {
  if (!StoreFileUsable(path_)) return {};
  QSettings settings(path_, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return {};
  const QVariant value = settings.value(EntryName(key, valueName));
  // A hand-edited entry such as a=b,c reads as a list: not a text we wrote.
  if (value.typeId() != QMetaType::QString) return {};
  return value.toString().toStdString();
}

}  // namespace tessarine
