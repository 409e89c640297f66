// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/MidiPreferences.h"

#include <charconv>
#include <string>

namespace tessarine {

namespace {

// The whole text as a number in [lo, hi], else fallback.
int ReadNumber(const std::string& text, int lo, int hi, int fallback) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // All four tests are needed: from_chars stops at the first character that is not part of the
  // number, so "60x" parses as 60 and only ptr != end rejects it. Empty text, or a number too
  // large for int, fails through ec.
  if (ec != std::errc() || ptr != end || value < lo || value > hi) return fallback;
  return value;
}

std::string Key() { return std::string(midi_pref::kKey); }

}  // namespace

MidiSettings LoadMidiSettings(SettingsStore& store) {
  MidiSettings settings;
  // A stored "127" is kept, while "128" or "-1" gives the default note rather than the nearest
  // bound.
  settings.baseNote = ReadNumber(store.ReadSetting(Key(), std::string(midi_pref::kBaseNote)), 0, 127,
                                 midi_setting::kDefaultBaseNote);
  settings.channel = ReadNumber(store.ReadSetting(Key(), std::string(midi_pref::kChannel)), 0, 16,
                                midi_setting::kAllChannels);
  settings.source = store.ReadSetting(Key(), std::string(midi_pref::kInput));
  return settings;
}

void SaveMidiSettings(SettingsStore& store, const MidiSettings& settings) {
  // Plain decimal text, which ReadNumber can take back whole.
  store.WriteSetting(Key(), std::string(midi_pref::kBaseNote), std::to_string(settings.baseNote));
  store.WriteSetting(Key(), std::string(midi_pref::kChannel), std::to_string(settings.channel));
  store.WriteSetting(Key(), std::string(midi_pref::kInput), settings.source);
}

}  // namespace tessarine
