// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtQuestionDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

using Kind = QtQuestionDialog::Kind;

// Checks the question dialog in two ways: built but not run, for its layout and results, and
// through the blocking interface calls, where a handler set beforehand plays the user. The two
// helpers find buttons by position and by label, so the tests need no access to the dialog's
// members. Sorting by x is needed because findChildren gives the order in the object tree, not on
// the screen.
QList<QPushButton*> ButtonsLeftToRight(QDialog& dialog) {
  QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
  std::sort(buttons.begin(), buttons.end(),
            [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  return buttons;
}

// Gives nullptr when no button has exactly this text.
QPushButton* ButtonNamed(QDialog& dialog, const QString& text) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

class QtQuestionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { fakes::EnsureQtApp(); }
};

TEST_F(QtQuestionDialogTest, CaptionMessageAndButtonsInTheirOrder) {
  struct Case {
    Kind kind;
    QStringList buttons;
    QString defaultButton;
    QSize size;
  };
  for (const Case& c : {Case{Kind::SaveChanges, {"Save", "Cancel", "Don't Save"}, "Save", {342, 119}},
                        Case{Kind::OkCancel, {"OK", "Cancel"}, "OK", {279, 128}}}) {
    auto dialog = QtQuestionDialog::Build(c.kind, "Save changes to\n\"Untitled\"?", nullptr);
    EXPECT_EQ(dialog->windowTitle(), "NOTE:");
    EXPECT_EQ(dialog->size(), c.size);
    auto* message = dialog->findChild<QLabel*>("message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), "Save changes to\n\"Untitled\"?");
    QStringList texts;
    for (QPushButton* b : ButtonsLeftToRight(*dialog)) {
      texts << b->text();
      if (b->isDefault()) {
        EXPECT_EQ(b->text(), c.defaultButton);
      }
      // The dialog has not been shown at this point, so the buttons must already have their final
      // places when Build returns.
      EXPECT_TRUE(dialog->rect().contains(b->geometry())) << b->text().toStdString();
    }
    EXPECT_EQ(texts, c.buttons);
    // The loop above rejects a wrong default button but would pass if there were none; this line
    // demands the expected one.
    EXPECT_TRUE(ButtonNamed(*dialog, c.defaultButton)->isDefault());
  }
}

TEST_F(QtQuestionDialogTest, EachButtonAndEscapeGiveTheirResult) {
  struct Case {
    Kind kind;
    const char* button;  // nullptr: press Escape
    int expected;
  };
  for (const Case& c : {Case{Kind::SaveChanges, "Save", 1}, Case{Kind::SaveChanges, "Cancel", 0},
                        Case{Kind::SaveChanges, "Don't Save", 2}, Case{Kind::SaveChanges, nullptr, 0},
                        Case{Kind::OkCancel, "OK", 1}, Case{Kind::OkCancel, "Cancel", 0},
                        Case{Kind::OkCancel, nullptr, 0}}) {
    auto dialog = QtQuestionDialog::Build(c.kind, "question", nullptr);
    // A fresh QDialog already has result 0, the value expected for Cancel and Escape. Starting
    // from -1 makes sure that the 0 was set by closing the dialog.
    dialog->setResult(-1);
    // Shown without a nested event loop, so the test itself can send the input and then look at
    // the closed dialog.
    dialog->show();
    if (c.button) {
      QPushButton* button = ButtonNamed(*dialog, c.button);
      ASSERT_NE(button, nullptr) << c.button;
      QTest::mouseClick(button, Qt::LeftButton);
    } else {
      QTest::keyClick(dialog.get(), Qt::Key_Escape);
    }
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), c.expected) << (c.button ? c.button : "Escape");
  }
}

TEST_F(QtQuestionDialogTest, TheInterfaceAnswersWhatTheUserClicked) {
  QtQuestionDialog dialogs;
  QString shown;
  fakes::WhenModalOpens([&](QWidget* w) {
    auto* d = qobject_cast<QDialog*>(w);
    ASSERT_NE(d, nullptr);
    // The text is copied out here because the dialog is finished once SaveChanges returns.
    shown = d->findChild<QLabel*>("message")->text();
    QTest::mouseClick(ButtonNamed(*d, "Don't Save"), Qt::LeftButton);
  });
  EXPECT_EQ(dialogs.SaveChanges("Save changes to \"a.tsn\"?"), QuestionDialog::kDontSave);
  EXPECT_EQ(shown, "Save changes to \"a.tsn\"?");

  // Return goes to the dialog, not to a button, so this answer also depends on OK being the
  // default.
  fakes::WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
  EXPECT_EQ(dialogs.OkCancel("Problem locating sound directory:\n/x"), QuestionDialog::kOk);
}

}  // namespace
}  // namespace tessarine
