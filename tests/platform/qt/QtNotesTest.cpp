// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtNotes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "fakes/DialogKeys.h"
#include "fakes/QtTestApp.h"
#include "platform/qt/QtDialogFrame.h"

namespace tessarine {
namespace {

// Builds the note box once without showing it, to check its looks, and once through ShowNote with
// a handler acting as the user.
TEST(QtNotes, AnOwnerlessNoteBoxWithOneOkButton) {
  fakes::EnsureQtApp();
  auto box = QtNotes::Build("Error reading file.");
  EXPECT_EQ(box->windowTitle(), "NOTE!");
  EXPECT_EQ(box->text(), "Error reading file.");
  EXPECT_EQ(box->parentWidget(), nullptr);
  EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
  ASSERT_EQ(box->buttons().size(), 1);
  EXPECT_EQ(box->standardButton(box->buttons().first()), QMessageBox::Ok);
}

TEST(QtNotes, ShowNoteWaitsForTheUser) {
  fakes::EnsureQtApp();
  QString seen;
  // The handler must be set before ShowNote, which does not return until the box is closed; the
  // click on OK is what lets the test go on.
  fakes::WhenModalOpens([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    seen = box->windowTitle() + "|" + box->text();
    box->button(QMessageBox::Ok)->click();
  });
  QtNotes().ShowNote("Path not found.");
  EXPECT_EQ(seen, "NOTE!|Path not found.");
}

// Under a window manager the note is a dialog with a title and a close
// button, wide enough that its caption is not cut, however short its text.
TEST(QtNotes, ADialogsFrameWideEnoughForItsCaption) {
  fakes::EnsureQtApp();
  for (const char* text : {"", "problem.", "Path not found."}) {
    SCOPED_TRACE(text);
    auto box = QtNotes::Build(text);
    const Qt::WindowFlags f = box->windowFlags();
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(f & Qt::CustomizeWindowHint);
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    box->show();
    // openbox's default theme showed "N...!" at 135 pixels and "NOTE!" from 172.
    EXPECT_GE(box->width(), 172);
    EXPECT_GE(box->width(), WidthForCaption(box->windowTitle()));
  }
  // A long text still sets the width.
  auto wide = QtNotes::Build(QString(300, 'w'));
  wide->show();
  EXPECT_GT(wide->width(), WidthForCaption("NOTE!"));
}

TEST(QtNotes, WidthForCaptionGrowsWithTheCaption) {
  fakes::EnsureQtApp();
  EXPECT_GT(WidthForCaption(QString(80, 'M')), WidthForCaption("NOTE!"));
  EXPECT_GE(WidthForCaption(""), 172);
}

TEST(QtNotes, EnterSpaceAndEscapeCloseTheNote) {
  fakes::EnsureQtApp();
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
    SCOPED_TRACE(QTest::toString(key));
    auto box = QtNotes::Build("Error reading file.");
    ASSERT_TRUE(fakes::ShowActive(*box));
    EXPECT_EQ(QApplication::focusWidget(), box->button(QMessageBox::Ok));
    fakes::KeyAtFocus(key);
    EXPECT_FALSE(box->isVisible());
  }
}

}  // namespace
}  // namespace tessarine
