// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtNotes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "fakes/QtTestApp.h"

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

}  // namespace
}  // namespace tessarine
