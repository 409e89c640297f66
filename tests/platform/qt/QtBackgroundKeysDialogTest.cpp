// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtBackgroundKeysDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

// Three modifiers are on and shift keeps its default, which the tests expect to be off.
BackgroundKeysChoice Choice() {
  BackgroundKeysChoice c;
  c.enabled = true;
  c.ctrl = true;
  c.alt = true;
  c.super = true;
  c.osc = false;
  c.oscAddress = "127.0.0.1";
  c.oscPort = 7746;
  return c;
}

TEST(QtBackgroundKeysDialog, ShowsTheChoiceAndReadsItBack) {
  fakes::EnsureQtApp();
  // No report function is given here; the form must still be built.
  const auto form = QtBackgroundKeysDialog::Build(Choice(), {}, nullptr);
  EXPECT_EQ(form.enabled->text(),
            QStringLiteral("Play the keys while another window has the focus, while this chord is held:"));
  EXPECT_TRUE(form.enabled->isChecked());
  EXPECT_TRUE(form.ctrl->isChecked() && form.alt->isChecked() && form.super->isChecked());
  EXPECT_FALSE(form.shift->isChecked());
  // Every control changed here differs from the starting choice, so a Read that returned the
  // original would fail.
  form.shift->setChecked(true);
  form.alt->setChecked(false);
  form.osc->setChecked(true);
  // The spaces around the address are typing slips that Read has to trim.
  form.oscAddress->setText(QStringLiteral(" 0.0.0.0 "));
  form.oscPort->setValue(9000);
  const BackgroundKeysChoice read = QtBackgroundKeysDialog::Read(form);
  EXPECT_TRUE(read.ctrl && read.shift && read.super && !read.alt);
  EXPECT_TRUE(read.osc);
  EXPECT_EQ(read.oscAddress, "0.0.0.0");
  EXPECT_EQ(read.oscPort, 9000);
}

TEST(QtBackgroundKeysDialog, OkIsRefusedWhileTheKeysAreOnWithoutAModifier) {
  fakes::EnsureQtApp();
  const auto form = QtBackgroundKeysDialog::Build(Choice(), {}, nullptr);
  QPushButton* ok = form.buttons->button(QDialogButtonBox::Ok);
  EXPECT_TRUE(ok->isEnabled());
  // Shift is off from the start, so clearing these three leaves no modifier. OK is allowed when
  // the keys are off or at least one modifier is on, and it is worked out again at each change.
  for (QCheckBox* box : {form.ctrl, form.alt, form.super}) box->setChecked(false);
  EXPECT_FALSE(ok->isEnabled()) << "plain keys are never taken from other programs";
  form.enabled->setChecked(false);
  EXPECT_TRUE(ok->isEnabled()) << "off, the chord does not matter";
  form.enabled->setChecked(true);
  form.shift->setChecked(true);
  EXPECT_TRUE(ok->isEnabled());
}

TEST(QtBackgroundKeysDialog, TellsWhatCouldNotBeBoundAndFollowsLateAnswers) {
  fakes::EnsureQtApp();
  // Counts the calls. The first answer, used while the form is built, has no problems; each later
  // one has two.
  int asked = 0;
  auto report = [&asked] {
    BackgroundKeysReport r;
    r.killKey = "Backspace";
    r.method = "the desktop portal's global shortcuts";
    r.remote = "on the session bus as invalid.tessarine.tessarine";
    r.osc = "off";
    if (++asked > 1) r.problems = {"q: the desktop did not bind it", "w: the desktop did not bind it"};
    return r;
  };
  const auto form = QtBackgroundKeysDialog::Build(Choice(), report, nullptr);
  EXPECT_EQ(form.killKey->text(), QStringLiteral("Chord + Backspace: Kill All Sounds"));
  EXPECT_EQ(form.problems->count(), 0);
  EXPECT_TRUE(form.remote->text().contains(QStringLiteral("invalid.tessarine.tessarine")));
  // The desktop answers while the dialog is open.
  ASSERT_TRUE(form.refresh->isActive());
  // Two refresh periods and some slack give the timer time to fire, and qWait keeps the event loop
  // running meanwhile.
  QTest::qWait(QtBackgroundKeysDialog::kRefreshMs * 2 + 100);
  // Several refreshes may have passed, so exactly two entries means the list is replaced each time
  // and not added to. It is an ASSERT because item(0) is null in an empty list.
  ASSERT_EQ(form.problems->count(), 2);
  EXPECT_EQ(form.problems->item(0)->text(), QStringLiteral("q: the desktop did not bind it"));
}

TEST(QtBackgroundKeysDialog, APortalWithoutShortcutsIsSaid) {
  fakes::EnsureQtApp();
  BackgroundKeysReport r;
  r.unavailable = "The desktop portal here offers no global shortcuts.";
  const auto form = QtBackgroundKeysDialog::Build(Choice(), [r] { return r; }, nullptr);
  EXPECT_EQ(form.unavailable->text(), QString::fromStdString(r.unavailable));
  // The form is never shown, so isVisible would be false in both cases. isHidden tells whether the
  // label itself was hidden.
  EXPECT_FALSE(form.unavailable->isHidden());
  const auto none = QtBackgroundKeysDialog::Build(Choice(), [] { return BackgroundKeysReport{}; }, nullptr);
  EXPECT_TRUE(none.unavailable->isHidden());
}

}  // namespace
}  // namespace tessarine
