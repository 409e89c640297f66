// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/ModifierChord.h"

#include <array>
#include <cctype>

namespace tessarine {

namespace {

// Reads and writes chords of modifier keys as text. ParseChord splits at each '+', lowers the case
// of the part and sets the flag FlagOf finds for it; the three writers share Join and differ in
// their spelling of the names.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The chord's flag a modifier name sets; null for a name of no modifier.
bool* FlagOf(ModifierChord& chord, const std::string& name) {
  // The flag is returned by address so that ParseChord can both test it for a repeat and set it.
  // Names must already be in lower case.
  if (name == "ctrl" || name == "control") return &chord.ctrl;
  if (name == "alt") return &chord.alt;
  if (name == "shift") return &chord.shift;
  if (name == "super" || name == "meta" || name == "win") return &chord.super;
  return nullptr;
}

std::string Join(const ModifierChord& chord, const std::array<const char*, 4>& names, char separator) {
  std::string out;
  // This order must match the order of names in each caller's array, since the two are paired by
  // index.
  const std::array<bool, 4> held = {chord.ctrl, chord.alt, chord.shift, chord.super};
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (!held[i]) continue;
    if (!out.empty()) out += separator;
    out += names[i];
  }
  return out;
}

}  // namespace

bool ParseChord(std::string_view text, ModifierChord* chord, std::string* error) {
  ModifierChord parsed;
  if (text.empty()) {
    *error = "the chord names no modifier: write it as ctrl+alt+super, for example";
    return false;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    // Without a further '+' the count is npos, which takes the rest of the text. "ctrl+" yields
    // "ctrl" and then an empty part, which is refused below.
    const std::string_view part = text.substr(start, plus == std::string_view::npos ? plus : plus - start);
    const std::string name = Lower(part);
    bool* flag = FlagOf(parsed, name);
    if (flag == nullptr) {
      *error = part.empty() ? "the chord has an empty part between its '+' signs"
                            : "'" + std::string(part) + "' is no modifier (ctrl, alt, shift or super)";
      return false;
    }
    // Aliases share a flag, so "super+win" is refused as a repeat too.
    if (*flag) {
      *error = "'" + std::string(part) + "' stands twice in the chord";
      return false;
    }
    *flag = true;
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  *chord = parsed;
  return true;
}

// An empty chord gives an empty text, which ParseChord refuses.
std::string ChordText(const ModifierChord& chord) { return Join(chord, {"ctrl", "alt", "shift", "super"}, '+'); }

std::string ChordLabel(const ModifierChord& chord) { return Join(chord, {"Ctrl", "Alt", "Shift", "Super"}, '+'); }

std::string PortalTrigger(const ModifierChord& chord, std::string_view keyName) {
  std::string out = Join(chord, {"CTRL", "ALT", "SHIFT", "LOGO"}, '+');
  // With no modifier held the trigger is the key name alone, without a leading '+'.
  if (!out.empty()) out += '+';
  out += keyName;
  return out;
}

}  // namespace tessarine
