// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtColorDialog.h"

#include <gtest/gtest.h>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "fakes/DialogKeys.h"
#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

// The colour dialog from the keyboard: Enter and Space press the focused
// button, Escape is Cancel; only OK gives a colour.
TEST(QtColorDialog, TheKeyboardPressesTheFocusedButton) {
  fakes::EnsureQtApp();
  struct Case {
    QDialogButtonBox::StandardButton focus;
    Qt::Key key;
    bool chosen;
  };
  const Case cases[] = {
      {QDialogButtonBox::Ok, Qt::Key_Return, true},      {QDialogButtonBox::Ok, Qt::Key_Space, true},
      {QDialogButtonBox::Cancel, Qt::Key_Return, false}, {QDialogButtonBox::Cancel, Qt::Key_Space, false},
      {QDialogButtonBox::Ok, Qt::Key_Escape, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.focus == QDialogButtonBox::Ok ? "OK " : "Cancel ")
                                      << QTest::toString(c.key));
    bool reached = false;
    fakes::WhenModalOpens([&](QWidget* w) {
      auto* dialog = qobject_cast<QColorDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      if (buttons != nullptr && fakes::ShowActive(*dialog)) {
        reached = fakes::TabTo(buttons->button(c.focus));
        fakes::KeyAtFocus(c.key);
      }
      if (dialog->isVisible()) dialog->reject();  // what failed is told by reached, not by a hang
    });
    std::array<std::uint32_t, 16> custom{};
    std::uint32_t chosen = 0x01020304;
    const bool accepted = QtColorDialog().Choose(0x00336699, custom, chosen);
    EXPECT_TRUE(reached);
    EXPECT_EQ(accepted, c.chosen);
    EXPECT_EQ(chosen, c.chosen ? 0x00336699u : 0x01020304u);
  }
}

}  // namespace
}  // namespace tessarine
