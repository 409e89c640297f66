// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/QtKeyTranslator.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <vector>

#include "app/KeyCodeTable.h"
#include "fakes/QtTestApp.h"
#include "shell/GuiEvents.h"

namespace tessarine {
namespace {

using namespace gui;

// Feeds hand-made key events to QtKeyTranslator and compares the resulting key messages with
// tables of cases. Events are built without text, so only the type, Qt key, scan code, modifiers
// and repeat flag can decide the outcome. The first table checks the stateless mapping to a
// virtual key; the later ones call Translate, which remembers held keys between calls and
// therefore needs a new translator for each case. The last test checks the request for detectable
// auto-repeat away from the X server.
QKeyEvent Event(QEvent::Type type, int key, quint32 scan, Qt::KeyboardModifiers mods = {}, bool repeat = false) {
  return QKeyEvent(type, key, mods, scan, 0, 0, QString(), repeat);
}

// With a scan code the place decides: Qt::Key_Q at kScanA gives 'A'. A scan code of 0 means that
// none was reported, and then the Qt key decides. Keypad digits and characters outside the table
// give 0.
TEST(QtKeyTranslator, KeysArePlacedByPositionWhereAScanCodeIsReported) {
  struct Case {
    int qtKey;
    quint32 scan;
    Qt::KeyboardModifiers mods;
    int virtualKey;
    const char* what;
  };
  const Case cases[] = {
      {Qt::Key_A, kScanA, {}, 'A', "a on a US layout"},
      {Qt::Key_Q, kScanA, {}, 'A', "AZERTY: the q is where a is"},
      {Qt::Key_Y, kScanZ, {}, 'Z', "QWERTZ: the y is where z is"},
      {Qt::Key_QuoteLeft, kScanGrave, {}, key_codes::kVkOem3, "grave accent"},
      {Qt::Key_Minus, kScanSlash, {}, key_codes::kVkOem2, "German layout: minus sits on the slash key"},
      {Qt::Key_Exclam, 10, Qt::ShiftModifier, '1', "shifted 1"},
      {Qt::Key_F12, kScanF12, {}, kVkF12, "F12 is a command key"},
      {Qt::Key_Space, 65, {}, 32, "space is no sound key"},
      {Qt::Key_1, 87, Qt::KeypadModifier, 0, "keypad 1 is not the 1 above q"},
      // No scan code (offscreen platform): the Qt key itself.
      {Qt::Key_A, 0, {}, 'A', "a without a scan code"},
      {Qt::Key_Slash, 0, {}, key_codes::kVkOem2, "slash without a scan code"},
      {Qt::Key_F12, 0, {}, kVkF12, "F12 without a scan code"},
      {Qt::Key_5, 0, Qt::KeypadModifier, 0, "keypad 5 without a scan code"},
      {Qt::Key_Eacute, 0, {}, 0, "a character that is none of the 47"},
  };
  for (const Case& c : cases) {
    const QKeyEvent event = Event(QEvent::KeyPress, c.qtKey, c.scan, c.mods);
    EXPECT_EQ(QtKeyTranslator::VirtualKeyOf(event), c.virtualKey) << c.what;
  }
}

TEST(QtKeyTranslator, MessageKindsRepeatsAndModifiers) {
  struct Case {
    QEvent::Type type;
    Qt::KeyboardModifiers mods;
    bool autoRepeat;
    // When false, Translate must return nothing, and the expected kind, repeat and ctrl of that
    // row are not compared.
    bool delivered;
    KeyMessageKind kind;
    bool repeat;
    bool ctrl;
    const char* what;
  };
  const Case cases[] = {
      {QEvent::KeyPress, {}, false, true, KeyMessageKind::KeyDown, false, false, "first press"},
      {QEvent::KeyPress, {}, true, true, KeyMessageKind::KeyDown, true, false, "repeat press is marked"},
      {QEvent::KeyRelease, {}, false, true, KeyMessageKind::KeyUp, false, false, "real release"},
      {QEvent::KeyRelease, {}, true, false, KeyMessageKind::KeyUp, false, false, "X11 repeat release dropped"},
      {QEvent::KeyPress, Qt::AltModifier, false, true, KeyMessageKind::SysKeyDown, false, false, "Alt press"},
      {QEvent::KeyPress, Qt::AltModifier, true, true, KeyMessageKind::SysKeyDown, true, false, "Alt repeat"},
      {QEvent::KeyRelease, Qt::AltModifier, false, true, KeyMessageKind::SysKeyUp, false, false, "Alt release"},
      {QEvent::KeyRelease, Qt::AltModifier, true, false, KeyMessageKind::SysKeyUp, false, false,
       "Alt repeat release dropped"},
      {QEvent::KeyPress, Qt::ControlModifier, false, true, KeyMessageKind::KeyDown, false, true, "Ctrl+R"},
  };
  for (const Case& c : cases) {
    // A shared translator would still hold R from an earlier row and report the next first press
    // as a repeat.
    QtKeyTranslator translator;
    const QKeyEvent event = Event(c.type, Qt::Key_R, kScanR, c.mods, c.autoRepeat);
    const std::optional<KeyMessage> m = translator.Translate(event);
    // Asserts rather than expects, because a message that is wrongly missing would leave nothing
    // to compare.
    ASSERT_EQ(m.has_value(), c.delivered) << c.what;
    if (!m) continue;
    EXPECT_EQ(m->kind, c.kind) << c.what;
    EXPECT_EQ(m->repeat, c.repeat) << c.what;
    EXPECT_EQ(m->ctrl, c.ctrl) << c.what;
    EXPECT_EQ(m->virtualKey, 'R') << c.what;
  }
}

TEST(QtKeyTranslator, ShortcutsGoByTheCharacterOnTheKeyAndSoundsByItsPlace) {
  struct Case {
    int qtKey;
    quint32 scan;
    Qt::KeyboardModifiers mods;
    // Follows the place of the key, so sounds stay where they are under another layout.
    int virtualKey;
    // Follows the Latin letter on the key and falls back to the place if there is none. Ctrl with
    // Qt::Key_R at kScanO gives 'O' by place but 'R' by character.
    int characterKey;
    const char* what;
  };
  const Case cases[] = {
      {Qt::Key_Q, kScanQ, Qt::ControlModifier, 'Q', 'Q', "US layout: both agree"},
      {Qt::Key_A, kScanQ, Qt::ControlModifier, 'Q', 'A', "AZERTY: a where US has q"},
      {Qt::Key_Q, kScanA, Qt::ControlModifier, 'A', 'Q', "AZERTY: q where US has a"},
      {Qt::Key_R, kScanO, Qt::ControlModifier, 'O', 'R', "Dvorak: r where US has o"},
      {Qt::Key_Ampersand, 10, {}, '1', '1', "AZERTY's unshifted 1 key: no Latin character, its place"},
      {Qt::Key_Minus, kScanSlash, {}, key_codes::kVkOem2, key_codes::kVkOem2, "punctuation: its place"},
      {0x6ca /* Cyrillic small ka */, kScanR, Qt::ControlModifier, 'R', 'R',
       "a layout of another script keeps its shortcuts by place"},
      {Qt::Key_F12, kScanF12, {}, kVkF12, kVkF12, "F12"},
      {Qt::Key_1, 87, Qt::KeypadModifier | Qt::ControlModifier, 0, 0, "keypad 1 is no digit of the top row"},
      {Qt::Key_A, 0, Qt::ControlModifier, 'A', 'A', "no scan code"},
  };
  for (const Case& c : cases) {
    QtKeyTranslator translator;
    const std::optional<KeyMessage> m = translator.Translate(Event(QEvent::KeyPress, c.qtKey, c.scan, c.mods));
    ASSERT_TRUE(m.has_value()) << c.what;
    EXPECT_EQ(m->virtualKey, c.virtualKey) << c.what;
    EXPECT_EQ(m->characterKey, c.characterKey) << c.what;
  }
}

// What reaches the window of a key held while the X server sends repeats one
// way or the other, and of keys between them.
TEST(QtKeyTranslator, AHeldKeyIsOnePressAndOneReleaseHoweverItRepeats) {
  struct Step {
    QEvent::Type type;
    int qtKey;
    quint32 scan;
    bool markedRepeat;  // as Qt flags it
    bool delivered;
    // Expected in the message. It can be true where markedRepeat is false, because a second press
    // without a release between them is a repeat as well.
    bool repeat;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // Drops the held keys after step 0, as on a loss of the keyboard, where the release never
    // arrives.
    bool forgetAfterFirst = false;
  };
  constexpr auto P = QEvent::KeyPress;
  constexpr auto R = QEvent::KeyRelease;
  // Held keys are tracked one by one. In the two-key case A is released and pressed again while Z
  // is still down, and that press counts as new. Keys are matched by scan code, so Q and A at
  // kScanA are one key; without scan codes the Qt key identifies them.
  const Case cases[] = {
      {"detectable auto-repeat: presses alone, unmarked",
       {{P, Qt::Key_A, kScanA, false, true, false},
        {P, Qt::Key_A, kScanA, false, true, true},
        {P, Qt::Key_A, kScanA, false, true, true},
        {R, Qt::Key_A, kScanA, false, true, false},
        {P, Qt::Key_A, kScanA, false, true, false}}},
      {"X11 pairs Qt has marked",
       {{P, Qt::Key_A, kScanA, false, true, false},
        {R, Qt::Key_A, kScanA, true, false, false},
        {P, Qt::Key_A, kScanA, true, true, true},
        {R, Qt::Key_A, kScanA, false, true, false},
        {P, Qt::Key_A, kScanA, false, true, false}}},
      {"a second key while the first repeats is pressed anew",
       {{P, Qt::Key_A, kScanA, false, true, false},
        {P, Qt::Key_A, kScanA, false, true, true},
        {P, Qt::Key_Z, kScanZ, false, true, false},
        {P, Qt::Key_Z, kScanZ, false, true, true},
        {R, Qt::Key_A, kScanA, false, true, false},
        {P, Qt::Key_A, kScanA, false, true, false},
        {R, Qt::Key_Z, kScanZ, false, true, false}}},
      {"the same place under another layout is the same key",
       {{P, Qt::Key_Q, kScanA, false, true, false},
        {P, Qt::Key_A, kScanA, false, true, true}}},
      {"offscreen, without scan codes, keys go by their Qt key",
       {{P, Qt::Key_A, 0, false, true, false},
        {P, Qt::Key_Z, 0, false, true, false},
        {P, Qt::Key_A, 0, false, true, true}}},
      {"the window lost the keyboard while the key was down",
       {{P, Qt::Key_A, kScanA, false, true, false},
        {P, Qt::Key_A, kScanA, false, true, false}},
       true},
  };
  for (const Case& c : cases) {
    // One translator serves all steps of a case, since the memory between them is what is tested.
    QtKeyTranslator translator;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const std::optional<KeyMessage> m = translator.Translate(Event(s.type, s.qtKey, s.scan, {}, s.markedRepeat));
      ASSERT_EQ(m.has_value(), s.delivered) << c.what << ", step " << i;
      if (m) {
        // A dropped event has no message, so its repeat value in the table has no effect.
        EXPECT_EQ(m->repeat, s.repeat) << c.what << ", step " << i;
      }
      // The next press of the same key must then count as a first press, although no release was
      // seen.
      if (c.forgetAfterFirst && i == 0) translator.ForgetHeldKeys();
    }
  }
}

TEST(QtKeyTranslator, DetectableAutoRepeatIsNotAskedForOffTheXServer) {
  fakes::EnsureQtApp();
  // The expectation below holds only away from X11, so on an xcb platform the test stops here.
  ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
  EXPECT_FALSE(QtKeyTranslator::UseDetectableAutoRepeat());
}

}  // namespace
}  // namespace tessarine
