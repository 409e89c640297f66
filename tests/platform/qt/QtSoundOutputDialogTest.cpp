// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtSoundOutputDialog.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "fakes/DialogKeys.h"
#include "fakes/QtTestApp.h"

namespace tessarine {
namespace {

// Checks the sound output form and its status text against a fixed list of two sound systems and a
// fixed status. A form is built from these and a stored choice; the tests then change its combo
// boxes or send it keys, and compare Choice() or the dialog result. Status lines are checked
// directly through SoundOutputStatusText and once more in the form's label.
const std::vector<SoundApiEntry> kApis = {
    {"jack", "JACK", {"system"}, false, {}},
    {"pulse", "PulseAudio", {"Default Device", "Null Output"}, true, {"0: Default Device (default)", "1: Null Output"}},
};
// In order: system, sample rate, frames a block, latency in frames, underruns, whether the output
// has stopped, client name.
const SoundOutputStatus kNow{"PulseAudio", 44100, 256, 882, 2, false, ""};

class QtSoundOutputDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { fakes::EnsureQtApp(); }
};

// Finds a field by its object name and gives null if there is none; callers use the result
// unchecked, so the names are part of what the form must keep.
QComboBox* Combo(QDialog& d, const char* name) { return d.findChild<QComboBox*>(name); }

TEST_F(QtSoundOutputDialogTest, OpensAtTheChoiceAndReadsBackWhatTheFieldsSay) {
  struct Case {
    SoundOutputChoice stored;
    SoundOutputChoice shown;
    QString apiText;
  };
  // Stored values that no longer exist fall back by level. The unknown api "oss" drops the whole
  // choice, while the unknown device "Gone" loses just the device and keeps pulse and its 96
  // frames.
  for (const Case& c : {Case{{"pulse", "Null Output", 128}, {"pulse", "Null Output", 128}, "PulseAudio"},
                        Case{{"jack", "system", 0}, {"jack", "system", 0}, "JACK"},
                        Case{{}, {}, "The best one there"},
                        Case{{"oss", "dsp", 0}, {}, "The best one there"},
                        Case{{"pulse", "Gone", 96}, {"pulse", "", 96}, "PulseAudio"}}) {
    QtSoundOutputForm form(kApis, kNow, c.stored, nullptr);
    SCOPED_TRACE(c.stored.api + "/" + c.stored.device);
    EXPECT_EQ(Combo(form, "api")->currentText(), c.apiText);
    EXPECT_EQ(form.Choice(), c.shown);
  }
}

TEST_F(QtSoundOutputDialogTest, AnotherApiListsItsOwnDevicesAndGraysAFixedBlockSize) {
  QtSoundOutputForm form(kApis, kNow, {"pulse", "Null Output", 512}, nullptr);
  QComboBox* api = Combo(form, "api");
  QComboBox* device = Combo(form, "device");
  QComboBox* frames = Combo(form, "frames");
  EXPECT_EQ(device->count(), 3);  // Default and two devices
  EXPECT_EQ(device->currentText(), "1: Null Output");  // shown as the device list writes it, stored by name
  EXPECT_EQ(form.Choice().device, "Null Output");
  EXPECT_TRUE(frames->isEnabled());

  // Entries are picked by their stored id, so the test does not depend on the order or wording of
  // the list.
  api->setCurrentIndex(api->findData("jack"));
  EXPECT_EQ(device->count(), 2);
  EXPECT_EQ(device->currentText(), "Default");
  EXPECT_FALSE(frames->isEnabled());
  device->setCurrentIndex(device->findData("system"));
  // The false in the jack entry marks its block size as fixed: the field is gray and the choice
  // reports 0 instead of the 512 set before.
  EXPECT_EQ(form.Choice(), (SoundOutputChoice{"jack", "system", 0}));

  // Row 0 is the automatic choice, with an empty api and no device to pick. The 512 comes back, so
  // the gray field had hidden it, not lost it.
  api->setCurrentIndex(0);
  EXPECT_FALSE(device->isEnabled());
  EXPECT_TRUE(frames->isEnabled());
  EXPECT_EQ(form.Choice(), (SoundOutputChoice{"", "", 512}));
}

TEST_F(QtSoundOutputDialogTest, StatusSaysWhatTheOutputReports) {
  struct Case {
    SoundOutputStatus now;
    QStringList expected;
  };
  // 128 frames at 48000 Hz are 2.67 ms, shown as 2.7. A block size of 0 is left out, and -1 stands
  // for an unknown latency or uncounted underruns. With a rate of 0 the 100 frames cannot be
  // turned into time, so the latency is not known.
  const Case cases[] = {
      {{"JACK", 48000, 128, 128, 0, false, "Tessarine-01"},
       {"Now: JACK, 48000 Hz, 128 frames a block", "Client name on the server: Tessarine-01",
        "Output latency the sound system reports for this stream: 2.7 ms (128 frames)", "Underruns so far: 0"}},
      {{"PulseAudio", 44100, 0, -1, -1, true, ""},
       {"Now: PulseAudio, 44100 Hz", "The sound output has stopped; the program plays on silently and tries again.",
        "Output latency the sound system reports for this stream: not known", "Underruns so far: not counted"}},
      {{"no sound", 0, 0, 100, 7, false, ""},
       {"Now: no sound", "Output latency the sound system reports for this stream: not known", "Underruns so far: 7"}},
  };
  for (const Case& c : cases) {
    // Comparing the split lines as a list also catches a line too many or out of order.
    EXPECT_EQ(SoundOutputStatusText(c.now).split('\n'), c.expected);
  }
  QtSoundOutputForm form(kApis, cases[0].now, {}, nullptr);
  EXPECT_EQ(form.findChild<QLabel*>("status")->text(), cases[0].expected.join('\n'));
}

// Enter and Space press the focused button, Enter in a field is OK, and
// Escape is Cancel wherever the focus is.
TEST_F(QtSoundOutputDialogTest, TheKeyboardPressesTheFocusedButton) {
  struct Case {
    const char* focus;  // a button's role, or a field's name
    Qt::Key key;
    int expected;
  };
  // Key_Return is the main key and Key_Enter the one on the keypad.
  const Case cases[] = {
      {"ok", Qt::Key_Return, QDialog::Accepted},     {"ok", Qt::Key_Space, QDialog::Accepted},
      {"cancel", Qt::Key_Return, QDialog::Rejected}, {"cancel", Qt::Key_Enter, QDialog::Rejected},
      {"cancel", Qt::Key_Space, QDialog::Rejected},  {"api", Qt::Key_Return, QDialog::Accepted},
      {"frames", Qt::Key_Return, QDialog::Accepted}, {"ok", Qt::Key_Escape, QDialog::Rejected},
      {"device", Qt::Key_Escape, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.focus << " " << QTest::toString(c.key));
    QtSoundOutputForm form(kApis, kNow, {"pulse", "Null Output", 128}, nullptr);
    // A new dialog's result is 0, the same as Rejected. With -1, the Cancel cases pass only if the
    // key really ended the dialog.
    form.setResult(-1);
    auto* buttons = form.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    const std::string focus = c.focus;
    QWidget* target = focus == "ok"       ? buttons->button(QDialogButtonBox::Ok)
                      : focus == "cancel" ? buttons->button(QDialogButtonBox::Cancel)
                                          : static_cast<QWidget*>(Combo(form, c.focus));
    // Keys go to the focused widget, so the window must be active and the target focused before
    // one is sent.
    ASSERT_TRUE(fakes::ShowActive(form));
    ASSERT_TRUE(fakes::TabTo(target));
    fakes::KeyAtFocus(c.key);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), c.expected);
  }
}

}  // namespace
}  // namespace tessarine
