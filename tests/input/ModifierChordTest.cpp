// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/ModifierChord.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

// Checks the text forms of a ModifierChord, whose fields stand in the order ctrl, alt, shift,
// super. ParseChord takes the names in whatever order and case, with control for ctrl and meta or
// win for super. ChordText, ChordLabel and PortalTrigger write a chord out in the field order,
// each in its own spelling.
TEST(ModifierChord, ReadsXdotoolNamesInAnyOrderAndCase) {
  struct Case {
    const char* text;
    ModifierChord chord;
  };
  const Case cases[] = {
      {"ctrl+alt+shift", {true, true, true, false}},
      {"super", {false, false, false, true}},
      {"ctrl+super", {true, false, false, true}},
      {"Super+CTRL+Alt", {true, true, false, true}},
      {"control+meta", {true, false, false, true}},
      {"win+shift", {false, false, true, true}},
  };
  for (const Case& c : cases) {
    ModifierChord chord;
    std::string error;
    ASSERT_TRUE(ParseChord(c.text, &chord, &error)) << c.text << ": " << error;
    EXPECT_EQ(chord, c.chord) << c.text;
  }
}

TEST(ModifierChord, RefusesWhatIsNoChord) {
  struct Case {
    const char* text;
    const char* said;  // a part of the message
  };
  // "ctrl+control" counts as twice because both words name the same modifier.
  const Case cases[] = {
      {"", "no modifier"},
      {"ctrl+", "empty part"},
      {"+alt", "empty part"},
      {"ctrl++alt", "empty part"},
      {"ctrl+q", "'q' is no modifier"},
      {"hyper", "'hyper' is no modifier"},
      {"ctrl+control", "twice"},
      {"off", "'off' is no modifier"},
  };
  for (const Case& c : cases) {
    // Starts with ctrl set, so a chord cleared by a failed parse would show as a change.
    ModifierChord chord{true, false, false, false};
    std::string error;
    EXPECT_FALSE(ParseChord(c.text, &chord, &error)) << c.text;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(chord, (ModifierChord{true, false, false, false})) << "a refused text leaves the chord as it was";
  }
}

TEST(ModifierChord, WritesWhatItReadsBack) {
  // Bits 1 to 15 cover each chord with at least one modifier; 5, for example, is ctrl+shift. 0 is
  // left out because its text would hold no modifier, which ParseChord refuses.
  for (int bits = 1; bits < 16; ++bits) {
    const ModifierChord chord{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    ModifierChord back;
    std::string error;
    ASSERT_TRUE(ParseChord(ChordText(chord), &back, &error)) << ChordText(chord);
    EXPECT_EQ(back, chord);
  }
  EXPECT_EQ(ChordText(kDefaultChord), "ctrl+alt+super");
  EXPECT_EQ(ChordLabel(kDefaultChord), "Ctrl+Alt+Super");
}

TEST(ModifierChord, PortalTriggersNameTheModifiersAsDesktopsWriteThem) {
  EXPECT_EQ(PortalTrigger(kDefaultChord, "q"), "CTRL+ALT+LOGO+q");
  EXPECT_EQ(PortalTrigger({false, false, true, false}, "BackSpace"), "SHIFT+BackSpace");
  EXPECT_EQ(PortalTrigger({true, true, true, true}, "bracketleft"), "CTRL+ALT+SHIFT+LOGO+bracketleft");
}

}  // namespace
}  // namespace tessarine
