// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <functional>
#include <thread>

#include "fakes/DialogKeys.h"
#include "fakes/QtTestApp.h"
#include "platform/qt/QtEventFdWake.h"
#include "platform/qt/QtMidiInputDialog.h"

namespace tessarine {
namespace {

class FakeLearn : public MidiLearn {
 public:
  // Keeps the callback instead of waiting for a note, so the test decides when one arrives. The
  // count lets a test tell one start from two.
  void StartLearn(std::function<void(int)> l) override {
    learned = std::move(l);
    ++starts;
  }
  // Dropping the callback leaves an empty function, which tests as false; that is how a test sees
  // that learning was given up.
  void CancelLearn() override {
    learned = nullptr;
    ++cancels;
  }
  std::function<void(int)> learned;
  int starts = 0;
  int cancels = 0;
};

TEST(QtMidiInputDialog, ShowsTheChoiceAndReadsItBack) {
  fakes::EnsureQtApp();
  FakeLearn learn;
  struct Case {
    MidiSettings choice;
    int sourceRow;  // 0 all hardware, 1 none, then the sources, then a stored one not present
  };
  const std::vector<std::string> sources = {"Keystation 49", "nanoPAD2"};
  // The rows follow from the two fixed entries in front: "nanoPAD2" is the second source, so 2 + 1
  // = 3, and "Launchpad" is not among the sources, so it comes after them at 2 + 2 = 4. The notes
  // 0 and 127 are the ends of the MIDI range.
  for (const Case& c : {Case{{48, 10, "nanoPAD2"}, 3}, Case{{36, 0, ""}, 0}, Case{{0, 16, "none"}, 1},
                        Case{{127, 1, "Launchpad"}, 4}}) {
    SCOPED_TRACE(c.choice.source);
    auto form = QtMidiInputDialog::Build(c.choice, {sources, "", 0}, learn, nullptr);
    EXPECT_EQ(form.source->currentIndex(), c.sourceRow);
    // The channel number is its row in the list, with no offset: 10 is row 10 and 0 is the first
    // row.
    EXPECT_EQ(form.channel->currentIndex(), c.choice.channel);
    EXPECT_EQ(form.baseNote->value(), c.choice.baseNote);
    // Reading back an untouched form must give the same settings, including the source that is not
    // present now.
    const MidiSettings back = QtMidiInputDialog::Read(form);
    EXPECT_EQ(back.source, c.choice.source);
    EXPECT_EQ(back.channel, c.choice.channel);
    EXPECT_EQ(back.baseNote, c.choice.baseNote);
  }
}

TEST(QtMidiInputDialog, LearnTakesTheNextNoteIntoTheField) {
  fakes::EnsureQtApp();
  FakeLearn learn;
  auto form = QtMidiInputDialog::Build({36, 0, ""}, {}, learn, nullptr);
  form.learn->click();
  ASSERT_EQ(learn.starts, 1);
  ASSERT_TRUE(learn.learned);
  EXPECT_TRUE(form.learn->isChecked());
  // Plays the part of an arriving note. The callback runs right here, so the field and the button
  // can be checked on the next lines.
  learn.learned(53);
  EXPECT_EQ(form.baseNote->value(), 53);
  EXPECT_FALSE(form.learn->isChecked());
  EXPECT_EQ(QtMidiInputDialog::Read(form).baseNote, 53);

  form.learn->click();  // learning again, then given up
  form.learn->click();
  // Two starts in all: one for the learned note and one for the click just made. The last click
  // cancels and must not start a third.
  EXPECT_EQ(learn.starts, 2);
  EXPECT_FALSE(learn.learned);
}

// The line under the fields: what Learn waits for, else why nothing can
// arrive; the loss count below it once there is one.
TEST(QtMidiInputDialog, SaysWhileLearnWaitsAndWhyThereIsNoInput) {
  fakes::EnsureQtApp();
  struct Case {
    MidiInputState state;
    QString idle;
  };
  // The idle line is the state's reason behind a fixed prefix, and stays empty when there is no
  // reason.
  const Case cases[] = {
      {{{"Keystation 49"}, "", 0}, QString()},
      {{{}, "no ALSA sequencer (/dev/snd/seq)", 0}, QStringLiteral("no MIDI input: no ALSA sequencer (/dev/snd/seq)")},
      {{{}, "the JACK server stopped", 0}, QStringLiteral("no MIDI input: the JACK server stopped")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.idle.toStdString());
    FakeLearn learn;
    auto form = QtMidiInputDialog::Build({36, 0, ""}, c.state, learn, nullptr);
    EXPECT_EQ(form.status->text(), c.idle);
    form.learn->click();
    EXPECT_EQ(form.status->text(), QStringLiteral("waiting for a note..."));
    ASSERT_TRUE(learn.learned);
    learn.learned(41);
    EXPECT_EQ(form.status->text(), c.idle) << "learned";
    form.learn->click();
    EXPECT_EQ(form.status->text(), QStringLiteral("waiting for a note..."));
    form.learn->click();
    EXPECT_EQ(form.status->text(), c.idle) << "given up";
    // The form is never shown, so isVisible would be false in either case; isHidden tells whether
    // the label itself was hidden, here because the loss count is 0.
    EXPECT_TRUE(form.dropped->isHidden());
  }
}

TEST(QtMidiInputDialog, ShowsHowManyMessagesWereLost) {
  fakes::EnsureQtApp();
  FakeLearn learn;
  auto form = QtMidiInputDialog::Build({36, 0, ""}, {{}, "", 1369}, learn, nullptr);
  EXPECT_FALSE(form.dropped->isHidden());
  EXPECT_TRUE(form.dropped->text().contains(QStringLiteral("1369"))) << form.dropped->text().toStdString();
  EXPECT_TRUE(form.dropped->text().startsWith(QStringLiteral("MIDI messages lost")));
}

// Enter and Space press the focused button (Learn too), Enter in a field is
// OK, and Escape is Cancel wherever the focus is, while learning as well.
TEST(QtMidiInputDialog, TheKeyboardPressesTheFocusedButton) {
  fakes::EnsureQtApp();
  struct Case {
    const char* focus;
    Qt::Key key;
    int expected;  // -1: still open
    bool learning;
  };
  // Return and Enter are different Qt keys, the main one and the keypad's, so both are tried. The
  // Learn rows expect the dialog to stay open: the key must press Learn and not reach OK.
  const Case cases[] = {
      {"ok", Qt::Key_Return, QDialog::Accepted, false},
      {"cancel", Qt::Key_Return, QDialog::Rejected, false},
      {"cancel", Qt::Key_Enter, QDialog::Rejected, false},
      {"cancel", Qt::Key_Space, QDialog::Rejected, false},
      {"ok", Qt::Key_Space, QDialog::Accepted, false},
      {"source", Qt::Key_Return, QDialog::Accepted, false},
      {"note", Qt::Key_Return, QDialog::Accepted, false},
      {"learn", Qt::Key_Return, -1, true},
      {"learn", Qt::Key_Space, -1, true},
      {"channel", Qt::Key_Escape, QDialog::Rejected, false},
      {"ok", Qt::Key_Escape, QDialog::Rejected, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.focus << " " << QTest::toString(c.key));
    FakeLearn learn;
    auto form = QtMidiInputDialog::Build({36, 0, ""}, {{"Keystation 49"}, "", 0}, learn, nullptr);
    // A new QDialog's result is 0, the same as Rejected. With -1 a row that expects Cancel cannot
    // pass when nothing happened.
    form.dialog->setResult(-1);
    auto* buttons = form.dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    const std::string focus = c.focus;
    // The casts give the branches one common type. A name that matches none of the others means
    // the Learn button.
    QWidget* target = focus == "ok"        ? buttons->button(QDialogButtonBox::Ok)
                      : focus == "cancel"  ? buttons->button(QDialogButtonBox::Cancel)
                      : focus == "source"  ? static_cast<QWidget*>(form.source)
                      : focus == "channel" ? static_cast<QWidget*>(form.channel)
                      : focus == "note"    ? static_cast<QWidget*>(form.baseNote)
                                           : static_cast<QWidget*>(form.learn);
    // Keyboard focus needs an active window, so the dialog is shown and activated before Tab is
    // pressed.
    ASSERT_TRUE(fakes::ShowActive(*form.dialog));
    // A spin box passes the focus on to its line edit.
    ASSERT_TRUE(fakes::TabTo(target->focusProxy() ? target->focusProxy() : target));
    fakes::KeyAtFocus(c.key);
    EXPECT_EQ(form.dialog->isVisible(), c.expected == -1);
    EXPECT_EQ(form.dialog->result(), c.expected);
    EXPECT_EQ(form.learn->isChecked(), c.learning);
    // One key press must start learning exactly once, and a key that closes the dialog must not
    // start it at all.
    EXPECT_EQ(learn.starts, c.learning ? 1 : 0);
    form.dialog->hide();
  }
}

TEST(QtEventFdWake, SignalsFromAnotherThreadRunTheWakeOnTheLoopsThread) {
  fakes::EnsureQtApp();
  int wakes = 0;
  // Starts true and is only ever narrowed, so a single wake on a wrong thread leaves it false for
  // good.
  bool onGuiThread = true;
  QtEventFdWake wake([&] {
    ++wakes;
    onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
  });
  ASSERT_TRUE(wake.Valid());
  std::thread other([&] {
    for (int i = 0; i < 5; ++i) wake.Signal();
  });
  // Joining before the loop runs makes sure that all five signals are pending when it first looks;
  // otherwise the count of one below would depend on timing.
  other.join();
  QElapsedTimer limit;
  // Bounds the wait to about five seconds, so a wake that never comes fails the test instead of
  // hanging it.
  limit.start();
  while (wakes == 0 && limit.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // One more pass gives a surplus wake the chance to run before the count is checked.
  QCoreApplication::processEvents();
  // Five signals before the loop looked: folded into one wake.
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(onGuiThread);
}

}  // namespace
}  // namespace tessarine
