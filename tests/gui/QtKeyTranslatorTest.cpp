/*
 * Checks how Qt key events become the program's own key messages, with hand-made events and no
 * window. One table covers which virtual key an event stands for, from its scan code or, without
 * one, from its Qt key. The other covers the message built around that key: its kind, its repeat
 * and Ctrl flags, and whether there is a message at all. Each row carries a text that is printed
 * when its check fails, so a new case needs only a new row.
 */
#include "platform/qt/QtKeyTranslator.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "app/KeyCodeTable.h"
#include "gui/GuiEvents.h"

namespace tessarine {
namespace {

using namespace gui;

// The two zeros are the native virtual key and native modifiers, so the translator has only the Qt
// key, scan code, modifiers and repeat flag to work from.
QKeyEvent Event(QEvent::Type type, int key, quint32 scan, Qt::KeyboardModifiers mods = {}, bool repeat = false) {
  return QKeyEvent(type, key, mods, scan, 0, 0, QString(), repeat);
}

TEST(QtKeyTranslator, KeysArePlacedByPositionWhereAScanCodeIsReported) {
  struct Case {
    int qtKey;
    quint32 scan;
    Qt::KeyboardModifiers mods;
    int virtualKey;
    const char* what;
  };
  // A reported scan code wins over the Qt key: Key_Q with kScanA gives 'A', since the physical
  // place decides. A scan code of 0 means none was reported, and the Qt key decides. An expected 0
  // means the event has no virtual key here, as for the keypad digits.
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
    bool delivered;
    KeyMessageKind kind;
    bool repeat;
    bool ctrl;
    const char* what;
  };
  // Alt turns the kinds into their Sys forms, while Ctrl keeps the plain kind and sets a flag. A
  // repeated press is delivered and marked, but a repeated release yields no message; in those
  // rows the kind and flags after delivered are not compared.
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
    const QKeyEvent event = Event(c.type, Qt::Key_R, kScanR, c.mods, c.autoRepeat);
    const std::optional<KeyMessage> m = QtKeyTranslator::Translate(event);
    // ASSERT ends the whole test at the first row whose delivery is wrong, whereas the EXPECT
    // checks below let later rows run. The continue is needed because a dropped event leaves m
    // empty.
    ASSERT_EQ(m.has_value(), c.delivered) << c.what;
    if (!m) continue;
    EXPECT_EQ(m->kind, c.kind) << c.what;
    EXPECT_EQ(m->repeat, c.repeat) << c.what;
    EXPECT_EQ(m->ctrl, c.ctrl) << c.what;
    EXPECT_EQ(m->virtualKey, 'R') << c.what;
  }
}

}  // namespace
}  // namespace tessarine
