#include "setup/Preferences.h"

#include "setup/Setup.h"

namespace tessarine {

namespace {
std::string Str(std::string_view s) { return std::string(s); }
}  // namespace

void Preferences::SetAsDefault(const std::string& schemeText) {
  store_.WriteSetting(Str(kColorsKey), Str(kColorsValue), schemeText);
}

void Preferences::LoadDefaultColors(const std::function<void(const std::string&)>& fromText,
                                    const std::function<void()>& applyColors) {
  fromText(store_.ReadSetting(Str(kColorsKey), Str(kColorsValue)));
  applyColors();
}

void Preferences::LoadHighResTimer(Setup& setup, const std::function<void(bool)>& setUseTsc) {
  setup.highResTimer = store_.ReadSetting(Str(kTimerKey), Str(kTimerValue)) != kOff;
  setUseTsc(setup.highResTimer);
}

void Preferences::ToggleHighResTimer(Setup& setup, const std::function<void(bool)>& setUseTsc) {
  setup.highResTimer = !setup.highResTimer;
  setUseTsc(setup.highResTimer);
  store_.WriteSetting(Str(kTimerKey), Str(kTimerValue), Str(setup.highResTimer ? kOn : kOff));
}

}  // namespace tessarine
