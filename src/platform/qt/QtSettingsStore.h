// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include "platform/SettingsStore.h"

namespace tessarine {

// Preferences in a per-user INI file. A key's words ("Tessarine\data\8")
// become nested groups, the value name the entry below them. Qt's INI
// writer escapes control characters inside a quoted string, so a swatch
// text's CR LF comes back as it went in.
class QtSettingsStore : public SettingsStore {
 public:
  // $XDG_CONFIG_HOME/Tessarine/Tessarine.ini (~/.config/... when unset).
  QtSettingsStore();
  explicit QtSettingsStore(const QString& iniPath) : path_(iniPath) {}

  void WriteSetting(const std::string& key, const std::string& valueName,
                    const std::string& text) override;
  std::string ReadSetting(const std::string& key, const std::string& valueName) override;

  const QString& Path() const { return path_; }

 private:
  QString path_;
};

}  // namespace tessarine
