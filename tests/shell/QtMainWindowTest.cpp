// SPDX-License-Identifier: GPL-3.0-or-later
// The real window with the real core on the offscreen platform, driven by
// synthetic mouse and key events.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFocusEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "app/MainWindow.h"
#include "engine/SoundEngine.h"
#include "audio/output/SoundSystem.h"
#include "fakes/PlatformFakes.h"
#include "fakes/QtTestApp.h"
#include "panel/ControlIds.h"
#include "panel/ControlPanel.h"
#include "recorder/Performance.h"
#include "recorder/PerformanceEvent.h"
#include "setup/KeySlot.h"
#include "setup/Setup.h"
#include "shell/GuiEvents.h"
#include "shell/QtEditField.h"
#include "shell/QtListBox.h"
#include "shell/QtMainWindow.h"
#include "shell/QtServices.h"
#include "shell/QtWindowClient.h"
#include "widgets/MKeyGrid.h"

namespace tessarine {
namespace {

constexpr int kKeyA = 26;
constexpr int kKeyQ = 13;

// Waits on the event loop for a condition the window reaches by itself
// (fades run on ticks); gives up after a generous bound.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) QTest::qWait(10);
  return done();
}

class LiveWindow : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> args = {}) {
    fakes::EnsureQtApp();
    AudioOptions audio;
    audio.output = audio_option::kNull;
    std::string error;
    sound = SoundSystem::Open(audio, nullptr, &error);
    ASSERT_NE(sound, nullptr) << error;
    window = std::make_unique<QtMainWindow>();
    qt = std::make_unique<QtServices>(*window, scratch.filePath(QStringLiteral("settings.ini")));
    MainWindowServices services =
        qt->Services(&sound->Device(), {.notes = &notes, .questions = &questions, .fileDialogs = &files});
    services.dataHome = scratch.path().toStdString();
    core = std::make_unique<MainWindow>(services);
    client = std::make_unique<QtWindowClientFor<MainWindow>>(*core);
    window->SetClient(client.get());
    core->Create(args);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->SetFocusToWindow();
  }
  void StartWithDemo() { Start({TESS_SOURCE_DIR "/resources/demo/Demo.tsn"}); }

  void TearDown() override {
    if (window) window->SetClient(nullptr);
    core.reset();
    client.reset();
    qt.reset();
    window.reset();
  }

  QtEditField* Field(int id) {
    for (QtEditField* f : window->findChildren<QtEditField*>())
      if (f->Id() == id) return f;
    return nullptr;
  }
  void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window.get(), button, {}, QPoint(x, y));
  }
  tessarine::Setup& TheSetup() { return core->GetSetup(); }
  int Indicator(int key) { return core->GetPanel()->GetKeyGrid().GetKey(key).GetIndicator(); }

  QTemporaryDir scratch;
  fakes::RecordingNotes notes;
  fakes::ScriptedQuestionDialog questions;
  fakes::ScriptedFileDialog files;
  std::unique_ptr<SoundSystem> sound;
  std::unique_ptr<QtMainWindow> window;
  std::unique_ptr<QtServices> qt;
  std::unique_ptr<MainWindow> core;
  std::unique_ptr<QtWindowClientFor<MainWindow>> client;
};

TEST_F(LiveWindow, OpensWithTheFixedClientAreaAndTheDialStartValues) {
  Start();
  EXPECT_EQ(window->size(), QSize(598, 282));
  EXPECT_EQ(window->windowTitle().left(10), QStringLiteral("Tessarine9").left(10));
  EXPECT_TRUE(notes.notes.empty());
  ControlPanel& panel = *core->GetPanel();
  EXPECT_EQ(panel.GetMasterVolumeDial().GetValue(), 80);
  EXPECT_EQ(panel.GetMasterPitchDial().GetValue(), 0);
  ASSERT_NE(Field(control_id::kMasterVolumeDial + 3), nullptr);
  EXPECT_EQ(Field(control_id::kMasterVolumeDial + 3)->text(), QStringLiteral("80"));
  EXPECT_EQ(Field(control_id::kMasterPitchDial + 3)->text(), QStringLiteral("0"));
  EXPECT_EQ(Field(control_id::kVolumeDial + 3)->text(), QString::number(TheSetup().SelectedSlot().volume));
  EXPECT_FALSE(panel.IsColorEditorVisible());
  const auto lists = window->findChildren<QtListBox*>();
  ASSERT_EQ(lists.size(), 1);
  EXPECT_EQ(lists[0]->geometry(), QRect(455, 2, 141, 278));
}

TEST_F(LiveWindow, ClicksOnThePitchBendStripAndTheKillButtonReachThem) {
  StartWithDemo();
  MDragBar& bend = core->GetPanel()->GetPitchBendBar();
  const int before = bend.GetValue();
  QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(20, 120));
  QTest::mouseMove(window.get(), QPoint(200, 120));
  EXPECT_NE(bend.GetValue(), before) << "dragging from (20, 120) bends";
  QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(200, 120));

  TheSetup().keys[kKeyA].playMode = play_mode::kGate;
  gui::Press(Qt::Key_A, gui::kScanA);
  ASSERT_TRUE(core->GetEngine().IsSounding(kKeyA));
  Click(400, 260);
  EXPECT_FALSE(core->GetEngine().IsSounding(kKeyA)) << "the kill button at (400, 260) stops every sound";
  gui::Release(Qt::Key_A, gui::kScanA);
}

TEST_F(LiveWindow, TypingIntoTheVolumeFieldStoresTheClampedValueAndRightClickResets) {
  Start();
  QtEditField* volume = Field(control_id::kVolumeDial + 3);
  ASSERT_NE(volume, nullptr);
  QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_TRUE(volume->hasFocus());
  volume->selectAll();
  QTest::keyClicks(volume, "500");
  EXPECT_EQ(TheSetup().SelectedSlot().volume, 100);
  EXPECT_TRUE(TheSetup().modified);

  Click(291, 50, Qt::RightButton);  // the volume dial's bar
  EXPECT_EQ(TheSetup().SelectedSlot().volume, 70);
  EXPECT_EQ(core->GetPanel()->GetVolumeDial().GetValue(), 70);
}

TEST_F(LiveWindow, SelectingAKeyMarksTheSetupModifiedOnlyWhenItChanges) {
  Start();
  ASSERT_FALSE(TheSetup().modified);
  ASSERT_EQ(TheSetup().selectedKey, 0);
  Click(8, 160);  // the key that is already selected
  EXPECT_FALSE(TheSetup().modified);
  Click(55, 190);  // q
  EXPECT_EQ(TheSetup().selectedKey, kKeyQ);
  EXPECT_TRUE(TheSetup().modified);
  EXPECT_TRUE(window->WindowHasFocus());
}

TEST_F(LiveWindow, APlayedKeysIndicatorGoesFromSoundingBackToIdle) {
  StartWithDemo();
  TheSetup().keys[kKeyA].playMode = play_mode::kGate;
  ASSERT_EQ(Indicator(kKeyA), 0);
  gui::Press(Qt::Key_A, gui::kScanA);
  EXPECT_EQ(Indicator(kKeyA), 1);
  for (int i = 0; i < 5; ++i) gui::RepeatPair(Qt::Key_A, gui::kScanA);
  EXPECT_TRUE(core->GetEngine().IsSounding(kKeyA)) << "X11's repeat pairs do not release the key";
  EXPECT_EQ(Indicator(kKeyA), 1);
  gui::Release(Qt::Key_A, gui::kScanA);
  EXPECT_TRUE(WaitFor([&] { return Indicator(kKeyA) == 0; })) << "the fade ends and the tick resets it";
  EXPECT_FALSE(core->GetEngine().IsSounding(kKeyA));
}

TEST_F(LiveWindow, SoundListSelectionAssignsTheSampleAndGivesTheFocusBack) {
  StartWithDemo();
  Click(55, 190);  // select q
  QtListBox* list = window->findChildren<QtListBox*>().front();
  ASSERT_GT(list->count(), 4);
  const QRect row = list->visualItemRect(list->item(3));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(TheSetup().keys[kKeyQ].sampleIndex, 3);
  EXPECT_TRUE(window->WindowHasFocus());
  EXPECT_FALSE(list->hasFocus());
}

TEST_F(LiveWindow, ShortcutsWorkInAFieldWhileCharacterKeysOnlyType) {
  StartWithDemo();
  QtEditField* pitch = Field(control_id::kPitchDial + 3);
  ASSERT_NE(pitch, nullptr);
  QTest::mouseClick(pitch, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_TRUE(pitch->hasFocus());
  gui::Press(Qt::Key_A, gui::kScanA);
  EXPECT_FALSE(core->GetEngine().IsSounding(kKeyA));
  gui::Release(Qt::Key_A, gui::kScanA);
  gui::Press(Qt::Key_F12, gui::kScanF12);
  gui::Release(Qt::Key_F12, gui::kScanF12);
  EXPECT_TRUE(core->GetPanel()->IsColorEditorVisible());

  // Back on the window the same key plays; F12 closes the editor again.
  window->SetFocusToWindow();
  ASSERT_FALSE(pitch->hasFocus());
  gui::Press(Qt::Key_F12, gui::kScanF12, {}, window.get());
  EXPECT_FALSE(core->GetPanel()->IsColorEditorVisible());
  gui::Press(Qt::Key_A, gui::kScanA, {}, window.get());
  EXPECT_TRUE(core->GetEngine().IsSounding(kKeyA));
  gui::Release(Qt::Key_A, gui::kScanA, {}, window.get());
}

// With the X server's detectable auto-repeat a held key comes as presses
// alone, none of them marked by Qt: still one start and one stop.
TEST_F(LiveWindow, AHeldKeyRepeatedAsPressesAloneStartsOnceAndStopsAtItsRelease) {
  StartWithDemo();
  TheSetup().keys[kKeyA].playMode = play_mode::kGate;
  gui::Press(Qt::Key_R, gui::kScanR, Qt::ControlModifier);
  gui::Release(Qt::Key_R, gui::kScanR, Qt::ControlModifier);
  const Performance& recording = core->GetPerformance();
  ASSERT_TRUE(recording.recording);
  // Key a's downs and ups as the recorder took them.
  auto recorded = [&](std::uint8_t type) {
    int n = 0;
    for (int i = 1; i <= recording.lastIndex; ++i)
      n += recording.events[i].key == kKeyA && recording.events[i].type == type;
    return n;
  };

  gui::Press(Qt::Key_A, gui::kScanA);
  for (int i = 0; i < 5; ++i) gui::Press(Qt::Key_A, gui::kScanA);
  EXPECT_TRUE(core->GetEngine().IsSounding(kKeyA));
  EXPECT_EQ(recorded(event_type::kKeyDown), 1) << "the repeated presses are no new key downs";
  gui::Release(Qt::Key_A, gui::kScanA);
  EXPECT_EQ(recorded(event_type::kKeyUp), 1);
  EXPECT_TRUE(WaitFor([&] { return !core->GetEngine().IsSounding(kKeyA); }));

  // Pressed again after its release, the key starts anew.
  gui::Press(Qt::Key_A, gui::kScanA);
  EXPECT_EQ(recorded(event_type::kKeyDown), 2);
  EXPECT_TRUE(core->GetEngine().IsSounding(kKeyA));
  // The window loses the keyboard while a is down, so its release goes
  // elsewhere: the next press of a is a new one.
  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(window.get(), &deactivate);
  gui::Press(Qt::Key_A, gui::kScanA);
  EXPECT_EQ(recorded(event_type::kKeyDown), 3);
  gui::Release(Qt::Key_A, gui::kScanA);
}

// However the window loses the keyboard while keys are down, the releases go
// elsewhere: the held gate key is let go (it would ring on otherwise), the
// latched toggle stays latched as its release would leave it, and the
// release is recorded.
TEST_F(LiveWindow, KeysHeldWhenTheWindowLosesTheKeyboardAreLetGo) {
  struct Case {
    const char* how;
    std::function<std::function<void()>()> take;  // returns what gives the keyboard back
  };
  const Case cases[] = {
      {"a focus-out event",
       [this] {
         QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
         QApplication::sendEvent(window.get(), &out);
         return std::function<void()>([] {});
       }},
      {"another window",
       [] {
         auto other = std::make_shared<QWidget>();
         other->show();
         other->activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(other.get()));
         return std::function<void()>([other] { other->close(); });
       }},
      {"a modal dialog",
       [this] {
         auto dialog = std::make_shared<QDialog>(window.get());
         dialog->setModal(true);
         dialog->show();
         dialog->activateWindow();
         EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
         return std::function<void()>([dialog] { dialog->reject(); });
       }},
      {"a popup menu",
       [this] {
         auto menu = std::make_shared<QMenu>(window.get());
         menu->addAction(QStringLiteral("Item"));
         menu->popup(window->mapToGlobal(QPoint(10, 10)));
         EXPECT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
         return std::function<void()>([menu] { menu->close(); });
       }},
      {"a child field",
       [this] {
         QtEditField* field = Field(control_id::kPitchDial + 3);
         EXPECT_NE(field, nullptr);
         if (field) QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(3, 3));
         EXPECT_FALSE(window->WindowHasFocus());
         return std::function<void()>([] {});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    StartWithDemo();
    TheSetup().keys[kKeyA].playMode = play_mode::kGate;
    TheSetup().keys[kKeyQ].playMode = play_mode::kToggle;
    gui::Press(Qt::Key_R, gui::kScanR, Qt::ControlModifier);
    gui::Release(Qt::Key_R, gui::kScanR, Qt::ControlModifier);
    const Performance& recording = core->GetPerformance();
    ASSERT_TRUE(recording.recording);
    gui::Press(Qt::Key_A, gui::kScanA);
    gui::Press(Qt::Key_Q, gui::kScanQ);
    ASSERT_TRUE(core->GetEngine().IsSounding(kKeyA));
    ASSERT_EQ(TheSetup().keys[kKeyQ].playMode, play_mode::kToggleLatched);
    int ups = 0;
    for (int i = 1; i <= recording.lastIndex; ++i)
      ups += recording.events[i].key == kKeyA && recording.events[i].type == event_type::kKeyUp;
    ASSERT_EQ(ups, 0);

    std::function<void()> giveBack = c.take();
    EXPECT_GT(TheSetup().keys[kKeyA].fadeOutLevel, 0) << "the gate key was let go";
    for (int i = 1; i <= recording.lastIndex; ++i)
      ups += recording.events[i].key == kKeyA && recording.events[i].type == event_type::kKeyUp;
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(TheSetup().keys[kKeyQ].playMode, play_mode::kToggleLatched);
    EXPECT_TRUE(core->GetEngine().IsSounding(kKeyQ)) << "the toggle plays on";
    giveBack();
    giveBack = nullptr;  // before the window that may own what it holds
    EXPECT_TRUE(WaitFor([&] { return !core->GetEngine().IsSounding(kKeyA); }));
    EXPECT_TRUE(core->GetEngine().IsSounding(kKeyQ));
    TearDown();
  }
}

// A quick Alt tap: by the time the release is handled Alt may be up already,
// but the release's own state still has it, and that is what counts.
TEST_F(LiveWindow, AnAltTapMutesAtThePressAndUnmutesAtTheReleaseByTheEventsOwnState) {
  StartWithDemo();
  // A mode whose release leaves the mute alone, unlike the gate's.
  TheSetup().keys[kKeyA].playMode = play_mode::kRepeatWhileHeld;
  gui::Press(Qt::Key_A, gui::kScanA, Qt::AltModifier);
  EXPECT_EQ(TheSetup().keys[kKeyA].muted, 1) << "the press carried Alt";
  // Alt goes up before the release of a is handled: the window system's
  // live state has it up (Qt Test's events set that state, ours do not).
  QTest::keyRelease(window.get(), Qt::Key_Alt, Qt::NoModifier);
  ASSERT_FALSE(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
  EXPECT_FALSE(window->GetModifiers().IsAltDown()) << "outside a key event, the live state";
  gui::Release(Qt::Key_A, gui::kScanA, Qt::AltModifier);
  EXPECT_EQ(TheSetup().keys[kKeyA].muted, 0) << "the release carried Alt";

  gui::Press(Qt::Key_A, gui::kScanA);
  EXPECT_TRUE(core->GetEngine().IsSounding(kKeyA));
  EXPECT_EQ(TheSetup().keys[kKeyA].muted, 0);
  gui::Release(Qt::Key_A, gui::kScanA);
}

// The other way round: Ctrl still down by the live state, but not when the key
// went up, so the release is recorded like any other.
TEST_F(LiveWindow, AKeyReleasedWithoutCtrlIsRecordedThoughCtrlIsDownByNow) {
  StartWithDemo();
  TheSetup().keys[kKeyA].playMode = play_mode::kGate;
  gui::Press(Qt::Key_R, gui::kScanR, Qt::ControlModifier);
  gui::Release(Qt::Key_R, gui::kScanR, Qt::ControlModifier);
  const Performance& recording = core->GetPerformance();
  ASSERT_TRUE(recording.recording);
  gui::Press(Qt::Key_A, gui::kScanA);
  QTest::keyPress(window.get(), Qt::Key_Control, Qt::ControlModifier);
  ASSERT_TRUE(window->GetModifiers().IsCtrlDown()) << "outside a key event, the live state";
  gui::Release(Qt::Key_A, gui::kScanA);
  QTest::keyRelease(window.get(), Qt::Key_Control, Qt::NoModifier);
  ASSERT_GE(recording.lastIndex, 1);
  EXPECT_EQ(recording.events[recording.lastIndex].type, event_type::kKeyUp);
  EXPECT_EQ(recording.events[recording.lastIndex].key, kKeyA);
}

TEST_F(LiveWindow, CtrlShortcutsGoByTheLetterOnTheKey) {
  StartWithDemo();
  // AZERTY: the a sits where US keyboards have q. Ctrl+A is no shortcut...
  gui::Press(Qt::Key_A, gui::kScanQ, Qt::ControlModifier);
  gui::Release(Qt::Key_A, gui::kScanQ, Qt::ControlModifier);
  QTest::qWait(20);
  EXPECT_FALSE(window->Destroyed()) << "Ctrl+A quit";
  EXPECT_TRUE(window->isVisible());
  // ...and Ctrl+Q, where US keyboards have a, quits (the setup is unmodified).
  gui::Press(Qt::Key_Q, gui::kScanA, Qt::ControlModifier);
  EXPECT_TRUE(window->Destroyed()) << "Ctrl+Q did not quit";
}

TEST_F(LiveWindow, TheReleaseOfAShortcutsLetterReachesTheSoundKeyAtItsPlace) {
  StartWithDemo();
  TheSetup().keys[kKeyA].playMode = play_mode::kGate;
  // A layout with r where US keyboards have a: the key plays key a...
  gui::Press(Qt::Key_R, gui::kScanA);
  ASSERT_TRUE(core->GetEngine().IsSounding(kKeyA));
  // ...Ctrl pressed while it is held makes it Ctrl+R, the recorder...
  gui::Press(Qt::Key_R, gui::kScanA, Qt::ControlModifier);
  EXPECT_TRUE(core->GetPerformance().recording);
  EXPECT_TRUE(core->GetEngine().IsSounding(kKeyA));
  // ...and its release still lets key a go.
  gui::Release(Qt::Key_R, gui::kScanA, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return !core->GetEngine().IsSounding(kKeyA); }));
}

}  // namespace
}  // namespace tessarine
