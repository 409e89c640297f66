// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <string_view>

namespace tessarine {

// The modifier keys that must be held for the playing keys to reach the
// program while another window has the focus. Plain keys are never taken
// from other programs, so at least one modifier is always part of it.
struct ModifierChord {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool super = false;

  bool Empty() const { return !ctrl && !alt && !shift && !super; }
  bool operator==(const ModifierChord&) const = default;
};

// Ctrl+Alt+Super: none of GNOME's, KDE Plasma's, sway's or openbox's default
// shortcuts hold all three, with any of the playing keys or Backspace.
inline constexpr ModifierChord kDefaultChord{true, true, false, true};

// The chord as xdotool writes one, modifier names joined by '+': "ctrl",
// "alt", "shift", "super" ("control", "meta" and "win" are taken too, any
// case, in any order). False, with the reason in error, for an empty
// chord, an unknown name or a name given twice.
bool ParseChord(std::string_view text, ModifierChord* chord, std::string* error);

// "ctrl+alt+shift+super" order, lower case: what ParseChord reads back.
std::string ChordText(const ModifierChord& chord);

// "Ctrl+Alt+Super", for people.
std::string ChordLabel(const ModifierChord& chord);

// A shortcut trigger as the desktop portals take one: "CTRL+ALT+LOGO+q"
// with keyName an X keysym name ("q", "bracketleft", "BackSpace").
std::string PortalTrigger(const ModifierChord& chord, std::string_view keyName);

}  // namespace tessarine
