// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtQuestionDialog.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

#include "fakes/DialogKeys.h"
#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

using Kind = QtQuestionDialog::Kind;

// findChildren knows nothing of the layout, so the buttons are sorted by x. That position is
// relative to each button's parent, so the order means something only while the buttons share one.
// The dialog keeps ownership of them.
QList<QPushButton*> ButtonsLeftToRight(QDialog& dialog) {
  QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
  std::sort(buttons.begin(), buttons.end(),
            [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  return buttons;
}

// Compares the whole label exactly and gives nullptr when no button has it, so a changed label
// makes the lookups fail.
QPushButton* ButtonNamed(QDialog& dialog, const QString& text) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Makes sure the Qt application exists before each test, since no widget can be created without
// one.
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
  // The sizes are exact, so a layout change in either kind of question has to be repeated here.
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
      // The loop catches a second default button with the wrong label; the check after the loop
      // catches there being no default at all.
      if (b->isDefault()) {
        EXPECT_EQ(b->text(), c.defaultButton);
      }
      // A button's geometry is in its parent's coordinates, which match the dialog's own rectangle
      // for direct children. A button that sticks out would be cut off on screen.
      EXPECT_TRUE(dialog->rect().contains(b->geometry())) << b->text().toStdString();
    }
    EXPECT_EQ(texts, c.buttons);
    EXPECT_TRUE(ButtonNamed(*dialog, c.defaultButton)->isDefault());
  }
}

TEST_F(QtQuestionDialogTest, EachButtonAndEscapeGiveTheirResult) {
  struct Case {
    Kind kind;
    const char* button;  // nullptr: press Escape
    int expected;
  };
  // Plain numbers instead of the named constants: 0 is Cancel, 1 is Save or OK, 2 is Don't Save.
  // Escape has no button of its own and must give the same 0 as Cancel.
  for (const Case& c : {Case{Kind::SaveChanges, "Save", 1}, Case{Kind::SaveChanges, "Cancel", 0},
                        Case{Kind::SaveChanges, "Don't Save", 2}, Case{Kind::SaveChanges, nullptr, 0},
                        Case{Kind::OkCancel, "OK", 1}, Case{Kind::OkCancel, "Cancel", 0},
                        Case{Kind::OkCancel, nullptr, 0}}) {
    auto dialog = QtQuestionDialog::Build(c.kind, "question", nullptr);
    // Cancel's result is 0, which a new dialog already has; -1 makes an unanswered dialog differ
    // from a cancelled one.
    dialog->setResult(-1);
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
  // Must be set up before the question is asked, because SaveChanges returns only once the dialog
  // is answered, and this is what answers it.
  fakes::WhenModalOpens([&](QWidget* w) {
    auto* d = qobject_cast<QDialog*>(w);
    ASSERT_NE(d, nullptr);
    shown = d->findChild<QLabel*>("message")->text();
    QTest::mouseClick(ButtonNamed(*d, "Don't Save"), Qt::LeftButton);
  });
  EXPECT_EQ(dialogs.SaveChanges("Save changes to \"a.tsn\"?"), QuestionDialog::kDontSave);
  EXPECT_EQ(shown, "Save changes to \"a.tsn\"?");

  // The key goes to the dialog itself and not to a chosen button, so it is the default button, OK,
  // that answers.
  fakes::WhenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
  EXPECT_EQ(dialogs.OkCancel("Problem locating sound directory:\n/x"), QuestionDialog::kOk);
}

// Enter and Space press the button with the focus, whichever is the
// default; Escape is Cancel wherever the focus is.
TEST_F(QtQuestionDialogTest, TheKeyboardPressesTheFocusedButton) {
  struct Case {
    Kind kind;
    const char* focus;  // the button Tab moves to first
    Qt::Key key;
    int expected;
  };
  // The rows that matter most have the focus away from the default: Return on "Don't Save" must
  // give kDontSave although Save is the default button.
  const Case cases[] = {
      {Kind::SaveChanges, "Save", Qt::Key_Return, QuestionDialog::kSave},
      {Kind::SaveChanges, "Don't Save", Qt::Key_Return, QuestionDialog::kDontSave},
      {Kind::SaveChanges, "Don't Save", Qt::Key_Enter, QuestionDialog::kDontSave},
      {Kind::SaveChanges, "Don't Save", Qt::Key_Space, QuestionDialog::kDontSave},
      {Kind::SaveChanges, "Cancel", Qt::Key_Return, QuestionDialog::kCancel},
      {Kind::SaveChanges, "Cancel", Qt::Key_Space, QuestionDialog::kCancel},
      {Kind::SaveChanges, "Save", Qt::Key_Escape, QuestionDialog::kCancel},
      {Kind::SaveChanges, "Don't Save", Qt::Key_Escape, QuestionDialog::kCancel},
      {Kind::OkCancel, "OK", Qt::Key_Return, QuestionDialog::kOk},
      {Kind::OkCancel, "OK", Qt::Key_Space, QuestionDialog::kOk},
      {Kind::OkCancel, "Cancel", Qt::Key_Return, QuestionDialog::kCancel},
      {Kind::OkCancel, "Cancel", Qt::Key_Enter, QuestionDialog::kCancel},
      {Kind::OkCancel, "Cancel", Qt::Key_Space, QuestionDialog::kCancel},
      {Kind::OkCancel, "OK", Qt::Key_Escape, QuestionDialog::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.focus << " " << QTest::toString(c.key));
    auto dialog = QtQuestionDialog::Build(c.kind, "question", nullptr);
    // Same reason as with the clicks: 0 would already read as Cancel.
    dialog->setResult(-1);
    ASSERT_TRUE(fakes::ShowActive(*dialog));
    // The default button has the focus first.
    EXPECT_EQ(QApplication::focusWidget(), ButtonNamed(*dialog, c.kind == Kind::SaveChanges ? "Save" : "OK"));
    // Moves by Tab, as a user would, so this also shows that the button can be reached from the
    // keyboard.
    ASSERT_TRUE(fakes::TabTo(ButtonNamed(*dialog, c.focus)));
    fakes::KeyAtFocus(c.key);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), c.expected);
  }
}

TEST_F(QtQuestionDialogTest, TheFocusCanGoRoundAndComeBackToTheDefault) {
  auto dialog = QtQuestionDialog::Build(Kind::SaveChanges, "question", nullptr);
  dialog->setResult(-1);
  ASSERT_TRUE(fakes::ShowActive(*dialog));
  // "Don't Save" is the last stop, so one more Tab has to wrap round to the first.
  ASSERT_TRUE(fakes::TabTo(ButtonNamed(*dialog, "Don't Save")));
  fakes::KeyAtFocus(Qt::Key_Tab);  // round to Save
  EXPECT_EQ(QApplication::focusWidget(), ButtonNamed(*dialog, "Save"));
  fakes::KeyAtFocus(Qt::Key_Return);
  // Save answers here because it has the focus again, not because of where the focus had been.
  EXPECT_EQ(dialog->result(), QuestionDialog::kSave);
}

// Through the interface, as the program asks: Tab to "Don't Save" and Enter
// must not save.
TEST_F(QtQuestionDialogTest, TheInterfaceAnswersWhatTheKeyboardPressed) {
  QtQuestionDialog dialogs;
  // ASSERT macros return from the function they stand in, so here they leave only the lambda,
  // which therefore has to return void.
  fakes::WhenModalOpens([](QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(fakes::ShowActive(*w));
    ASSERT_TRUE(fakes::TabTo(ButtonNamed(*qobject_cast<QDialog*>(w), "Don't Save")));
    fakes::KeyAtFocus(Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.SaveChanges("Save changes to \"a\"?"), QuestionDialog::kDontSave);
  // The hook is set again for the second question. OK is that dialog's default, so kCancel shows
  // that the focused button won.
  fakes::WhenModalOpens([](QWidget* w) {
    ASSERT_TRUE(fakes::ShowActive(*w));
    ASSERT_TRUE(fakes::TabTo(ButtonNamed(*qobject_cast<QDialog*>(w), "Cancel")));
    fakes::KeyAtFocus(Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.OkCancel("Problem locating sound directory:\n/x"), QuestionDialog::kCancel);
}

// A message box's standard buttons can carry an '&' that marks the shortcut letter, so it is taken
// out before comparing. text() returns a copy, so the label on the button stays as it is. Gives
// nullptr when nothing matches.
QAbstractButton* BoxButton(QMessageBox& box, const QString& text) {
  for (QAbstractButton* b : box.buttons())
    if (b->text().remove('&') == text) return b;
  return nullptr;
}

TEST_F(QtQuestionDialogTest, TheYesNoBoxOffersBothAndFallsBackToNo) {
  auto box = QtQuestionDialog::BuildYesNo("WARNING: newer", nullptr);
  EXPECT_EQ(box->windowTitle(), "NOTE!");
  EXPECT_EQ(box->text(), "WARNING: newer");
  // With plain text, a message that holds markup characters, such as a file name, is shown as
  // written.
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  ASSERT_EQ(box->buttons().size(), 2);
  EXPECT_NE(box->button(QMessageBox::Yes), nullptr);
  EXPECT_NE(box->button(QMessageBox::No), nullptr);
  // No is both the default and what Escape gives, so a hasty key press never agrees to the
  // question.
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));

  struct Case {
    const char* focus;
    Qt::Key key;
    QMessageBox::StandardButton expected;
  };
  const Case cases[] = {
      {"No", Qt::Key_Return, QMessageBox::No},   {"No", Qt::Key_Space, QMessageBox::No},
      {"Yes", Qt::Key_Return, QMessageBox::Yes}, {"Yes", Qt::Key_Enter, QMessageBox::Yes},
      {"Yes", Qt::Key_Space, QMessageBox::Yes},  {"Yes", Qt::Key_Escape, QMessageBox::No},
      {"No", Qt::Key_Escape, QMessageBox::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.focus << " " << QTest::toString(c.key));
    auto shown = QtQuestionDialog::BuildYesNo("question", nullptr);
    // The box is shown without exec, so there is no return value to look at; the signal tells
    // which button answered. It stays null when none did.
    QAbstractButton* pressed = nullptr;
    QObject::connect(shown.get(), &QMessageBox::buttonClicked, [&](QAbstractButton* b) { pressed = b; });
    ASSERT_TRUE(fakes::ShowActive(*shown));
    EXPECT_EQ(QApplication::focusWidget(), shown->button(QMessageBox::No));
    ASSERT_TRUE(fakes::TabTo(BoxButton(*shown, c.focus)));
    fakes::KeyAtFocus(c.key);
    EXPECT_FALSE(shown->isVisible());
    // The expected button is looked up in the box just shown, since each box has button objects of
    // its own and pointers from another would never match.
    EXPECT_EQ(pressed, shown->button(c.expected));
  }
}

TEST_F(QtQuestionDialogTest, TheYesNoInterfaceAnswersYesOnlyForYes) {
  QtQuestionDialog dialogs;
  struct Case {
    std::function<void(QMessageBox&)> act;
    int expected;
  };
  // Two clicks and two ways out without a click: Escape and closing the window. Both of those must
  // count as No.
  const Case cases[] = {
      {[](QMessageBox& b) { b.button(QMessageBox::Yes)->click(); }, QuestionDialog::kYes},
      {[](QMessageBox& b) { b.button(QMessageBox::No)->click(); }, QuestionDialog::kNo},
      {[](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, QuestionDialog::kNo},
      {[](QMessageBox& b) { b.close(); }, QuestionDialog::kNo},
  };
  for (const Case& c : cases) {
    QString caption;
    // YesNo blocks until its box is answered, so the action has to be waiting before the call is
    // made.
    fakes::WhenModalOpens([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      c.act(*box);
    });
    EXPECT_EQ(dialogs.YesNo("force it open?"), c.expected);
    EXPECT_EQ(caption, "NOTE!");
  }
}

// A dialog's frame: a title and a close button, nothing to minimise or
// maximise it with.
TEST_F(QtQuestionDialogTest, QuestionsHaveADialogsFrame) {
  // Holding both dialog kinds as QWidget lets one loop check them. Deleting them through that base
  // works because QWidget's destructor is virtual.
  std::vector<std::unique_ptr<QWidget>> dialogs;
  dialogs.push_back(QtQuestionDialog::Build(Kind::SaveChanges, "q", nullptr));
  dialogs.push_back(QtQuestionDialog::Build(Kind::OkCancel, "q", nullptr));
  dialogs.push_back(QtQuestionDialog::BuildYesNo("q", nullptr));
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d->windowTitle().toStdString());
    const Qt::WindowFlags f = d->windowFlags();
    // Window types share bits, and Qt::Dialog contains the bit of Qt::Window, so the masked value
    // is compared as a whole instead of testing a single bit.
    EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(f & Qt::CustomizeWindowHint);
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    // A message box settles its size when it is shown, so the width is read only after this.
    d->show();
    // openbox's default theme cuts "NOTE!" below 172 pixels.
    EXPECT_GE(d->width(), 172);
    d->hide();
  }
}

}  // namespace
}  // namespace tessarine
