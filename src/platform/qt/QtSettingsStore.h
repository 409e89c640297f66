// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include <map>
#include <string>

#include "platform/SettingsStore.h"

namespace tessarine {

// Preferences in a per-user INI file. A key's words ("Tessarine\data\8")
// become nested groups, the value name the entry below them. Qt's INI
// writer escapes control characters inside a quoted string, so a swatch
// text's CR LF comes back as it went in.
//
// Qt writes the file back from what it understood of it. A file it cannot
// read as a whole (a line that is no section and no entry, a comment, bytes
// that are no text, an entry given twice, a file it may not read) would lose
// the rest on the first change, so it is left as it is: the session's
// changes are kept in memory, and stderr says so once. A change made once
// the file reads whole again is written with the kept ones.
class QtSettingsStore : public SettingsStore {
 public:
  // $XDG_CONFIG_HOME/Tessarine/Tessarine.ini (~/.config/... when unset).
  QtSettingsStore();
  explicit QtSettingsStore(const QString& iniPath) : path(iniPath) {}

  void WriteSetting(const std::string& key, const std::string& valueName,
                    const std::string& text) override;
  std::string ReadSetting(const std::string& key, const std::string& valueName) override;

  const QString& Path() const { return path; }

  // Whether writing the file at filePath back from what Qt reads of it keeps
  // everything it holds. True for a missing file.
  static bool ReadsWhole(const QString& filePath);

 private:
  QString path;
  // Entry name to text: changes the file could not take.
  std::map<QString, std::string> kept;
  bool toldKept = false;
};

}  // namespace tessarine
