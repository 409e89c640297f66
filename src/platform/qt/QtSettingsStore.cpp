// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtSettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QUtf8StringView>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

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
    : path(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tessarine/Tessarine.ini")) {}

bool QtSettingsStore::ReadsWhole(const QString& filePath) {
  if (!QFile::exists(filePath)) return true;
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  // Qt reads values as UTF-8: other bytes would come back changed.
  if (bytes.contains('\0') || !QUtf8StringView(bytes).isValidUtf8()) return false;
  qsizetype entries = 0;
  for (const QByteArray& raw : bytes.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || (line.startsWith('[') && line.endsWith(']'))) continue;
    // Comments are read past and not written back; anything else without
    // an '=' makes Qt give up on the rest.
    if (line.startsWith(';') || line.startsWith('#') || !line.contains('=')) return false;
    ++entries;
  }
  QSettings settings(filePath, QSettings::IniFormat);
  // One key per entry line: an entry given twice would keep only the last.
  return settings.status() == QSettings::NoError && settings.allKeys().size() == entries;
}

void QtSettingsStore::WriteSetting(const std::string& key, const std::string& valueName,
                                   const std::string& text) {
  if (!StoreFileUsable(path)) return;  // forgotten, as when it cannot be written
  const QString entry = EntryName(key, valueName);
  if (!ReadsWhole(path)) {
    kept[entry] = text;
    if (!toldKept) {
      std::fprintf(stderr,
                   "tessarine: %s cannot be read as a whole; it is left as it is, and settings changed now "
                   "last until the program ends\n",
                   QFile::encodeName(path).constData());
      toldKept = true;
    }
    return;
  }
  QSettings settings(path, QSettings::IniFormat);
  for (const auto& [name, value] : kept) settings.setValue(name, QString::fromStdString(value));
  kept.clear();
  settings.setValue(entry, QString::fromStdString(text));
  settings.sync();  // a store that cannot be written simply forgets
}

std::string QtSettingsStore::ReadSetting(const std::string& key, const std::string& valueName) {
  const QString entry = EntryName(key, valueName);
  if (const auto it = kept.find(entry); it != kept.end()) return it->second;
  if (!StoreFileUsable(path)) return {};
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return {};
  const QVariant value = settings.value(entry);
  // A hand-edited entry such as a=b,c reads as a list: not a text we wrote.
  if (value.typeId() != QMetaType::QString) return {};
  return value.toString().toStdString();
}

}  // namespace tessarine
