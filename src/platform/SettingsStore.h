// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace tessarine {

// The per-user preferences: text values named by a key ("Tessarine\data\8")
// and a value name ("colors"). Failures are silent. GUI thread.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual void WriteSetting(const std::string& key, const std::string& valueName,
                            const std::string& text) = 0;
  // Empty when the value is missing or cannot be read.
  virtual std::string ReadSetting(const std::string& key, const std::string& valueName) = 0;
};

}  // namespace tessarine
