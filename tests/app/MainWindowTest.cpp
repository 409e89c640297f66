// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>

#include "fakes/WindowRig.h"
#include "colors/ColorScheme.h"
#include "panel/CommandBar.h"
#include "panel/ControlIds.h"
#include "recorder/Performance.h"
#include "recorder/PerformanceEvent.h"
#include "setup/SetupFile.h"
#include "widgets/MWnd.h"
#include "widgets/WidgetRegistry.h"

namespace tessarine::window_test {
namespace {

using namespace fakes;

// A setup file of the current version using the sound folder.
std::string WriteSetup(ScratchFolder& scratch, const std::string& relative, const std::string& folder,
                       int masterVolume) {
  // Everything but the sound folder and the master volume keeps its default, so a test can
  // recognise the file by its volume. A failed write is reported but the path is still returned,
  // and the test goes on.
  tessarine::Setup s;
  Performance p;
  fakes::RecordingNotes n;
  s.soundFolder = folder;
  s.masterVolume = static_cast<std::int16_t>(masterVolume);
  const std::string path = scratch.Sub(relative);
  EXPECT_TRUE(WriteSetupFile(path, s, p, n));
  return path;
}

TEST(MainWindowCreation, WithoutArgumentsStartsAtMasterEightyWithEditorHiddenAndTicking) {
  WindowRig rig;
  rig.Start();
  EXPECT_EQ(rig.setup().masterVolume, 80);
  EXPECT_EQ(rig.setup().masterPitch, 0);
  EXPECT_EQ(rig.panel().GetMasterVolumeDial().GetValue(), 80);
  EXPECT_EQ(rig.panel().GetMasterPitchDial().GetValue(), 0);
  EXPECT_FALSE(rig.panel().IsColorEditorVisible());
  EXPECT_FALSE(rig.setup().modified);
  EXPECT_TRUE(rig.window.windowFocused);
  EXPECT_EQ(rig.ticks.starts, 1);
  EXPECT_EQ(rig.ticks.period, 1u);
  EXPECT_EQ(rig.ticks.sink, rig.main.get());
  EXPECT_FALSE(rig.ticks.needed);  // nothing sounds yet
  EXPECT_EQ(rig.window.title, "Tessarine9");
  EXPECT_TRUE(rig.notes.notes.empty());
  // Nothing stored: the built-in scheme, and its third colour as the base.
  EXPECT_EQ(rig.setup().colors, kBuiltInScheme);
  EXPECT_EQ(rig.main->GetBaseColor(), kBuiltInScheme[2]);
  EXPECT_TRUE(rig.setup().highResTimer);
}

TEST(MainWindowCreation, FileArgumentOpensThatSetupInsteadOfMasterEighty) {
  WindowRig rig;
  const std::string kit = rig.MakeKit("Kit", 2);
  const std::string file = WriteSetup(rig.scratch, "song.tsn", kit, 33);
  rig.Start({file});
  EXPECT_EQ(rig.setup().masterVolume, 33);
  EXPECT_EQ(rig.window.title, "song  using:  Kit");
  EXPECT_EQ(rig.main->GetEngine().SampleCount(), 2);
  EXPECT_FALSE(rig.setup().modified);
  EXPECT_FALSE(rig.panel().IsColorEditorVisible());
}

TEST(MainWindowCreation, NoAudioDeviceIsToldOnceAndTheWindowStillWorks) {
  WindowRig rig;
  rig.withDevice = false;
  rig.Start();
  ASSERT_EQ(rig.notes.notes.size(), 1u);
  EXPECT_EQ(rig.notes.notes[0].rfind("No sound output was found: Tessarine looked for a running JACK server,", 0), 0u)
      << rig.notes.notes[0];
  rig.Key(KeyMessageKind::KeyDown, 'Q');  // silent, no crash
  EXPECT_EQ(rig.setup().masterVolume, 80);
}

// A window cannot be made without the services it needs: the services
// cannot be built without them. Checked as the code that builds them would
// be compiled, with all of them and with the notes left out.
template <typename Services>
concept BuiltWithAll = requires(WidgetHost& w, MainWindowHost& h, Notes& n, QuestionDialog& q, FileDialog& f,
                                Shell& s) {
  Services{.widgetHost = w, .windowHost = h, .notes = n, .questions = q, .fileDialogs = f, .shell = s};
};
template <typename Services>
concept BuiltWithoutNotes = requires(WidgetHost& w, MainWindowHost& h, QuestionDialog& q, FileDialog& f, Shell& s) {
  Services{.widgetHost = w, .windowHost = h, .questions = q, .fileDialogs = f, .shell = s};
};

TEST(MainWindowCreation, MissingServicesFailCreation) {
  static_assert(BuiltWithAll<MainWindowServices>);
  static_assert(!BuiltWithoutNotes<MainWindowServices>);
  static_assert(!std::is_default_constructible_v<MainWindowServices>);
}

TEST(MainWindowCreation, StoredDefaultColoursReplaceTheBuiltInScheme) {
  WindowRig rig;
  rig.settings.values[{"Tessarine\\data\\8", "colors"}] =
      "Tessarine Color Swatches:\r\n0,0,0\r\n255,255,255\r\n255,0,0\r\n0,255,0\r\n0,0,255";
  rig.settings.values[{"Pellucidor\\data\\8", "highResTimer"}] = "off";
  rig.Start();
  const std::array<std::uint32_t, 5> expected = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
  EXPECT_EQ(rig.setup().colors, expected);
  EXPECT_EQ(rig.main->GetBaseColor(), 0x0000FFu);
  EXPECT_FALSE(rig.setup().highResTimer);
  EXPECT_FALSE(rig.main->GetTimer().useTsc);
}

TEST(MainWindowCreation, AssociationFilesAreWrittenOnceAcrossStarts) {
  WindowRig rig;
  rig.Start();
  const std::string desktop = rig.scratch.Sub("data/applications/invalid.tessarine.tessarine.desktop");
  const std::string mime = rig.scratch.Sub("data/mime/packages/tessarine.xml");
  EXPECT_TRUE(std::filesystem::exists(desktop));
  EXPECT_TRUE(std::filesystem::exists(mime));
  EXPECT_EQ(rig.shell.started.size(), 2u);
  rig.Start();
  EXPECT_EQ(rig.shell.started.size(), 2u);  // same content: nothing rewritten, no cache refresh
}

TEST(MainWindowColours, F12TogglesTheEditorAndFillsItsSliders) {
  WindowRig rig;
  rig.Start();
  rig.Key(KeyMessageKind::KeyDown, kVkF12);
  EXPECT_TRUE(rig.panel().IsColorEditorVisible());
  // Swatch 0 selected: the sliders show the first scheme colour 0x42FF7C.
  EXPECT_EQ(rig.panel().GetRedSlider().GetValue(), 0x7C);
  EXPECT_EQ(rig.panel().GetGreenSlider().GetValue(), 0xFF);
  EXPECT_EQ(rig.panel().GetBlueSlider().GetValue(), 0x42);
  rig.Key(KeyMessageKind::KeyUp, kVkF12);
  rig.Key(KeyMessageKind::KeyDown, kVkF12);
  EXPECT_FALSE(rig.panel().IsColorEditorVisible());
}

TEST(MainWindowColours, PickingTheColourInUseChangesNothing) {
  WindowRig rig;
  rig.Start();
  rig.colorDialog.answer = rig.main->GetBaseColor();
  rig.main->PickBaseColor();
  EXPECT_FALSE(rig.setup().modified);
  EXPECT_EQ(rig.window.redraws, 0);

  rig.colorDialog.answer = 0x336699;
  rig.main->PickBaseColor();
  EXPECT_TRUE(rig.setup().modified);
  EXPECT_EQ(rig.main->GetBaseColor(), 0x336699u);
  EXPECT_EQ(rig.window.redraws, 1);
}

TEST(MainWindowColours, CancellingThePickerChangesNothing) {
  const struct {
    const char* name;
    std::function<void(WindowRig&)> before;
  } cases[] = {
      {"fresh start", [](WindowRig&) {}},
      {"after RAND", [](WindowRig& r) { r.main->RandomizeColorScheme(); }},
      {"after AUTO", [](WindowRig& r) { r.main->RandomBaseColor(); }},
      {"after a paste",
       [](WindowRig& r) {
         r.clipboard.text = std::string(kSwatchHeader) + "\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n10,11,12\r\n13,14,15";
         r.bar().OnCommand(command_id::kPasteColors);
       }},
      {"after a slider", [](WindowRig& r) {
         r.setup().colors[2] ^= 0x10;
         r.panel().ApplyColors(r.setup().colors);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRig rig;
    rig.Start();
    std::srand(11);
    c.before(rig);
    rig.setup().modified = false;
    const auto colors = rig.setup().colors;
    const auto scheme = rig.panel().GetScheme().Colors();
    const std::uint32_t base = rig.main->GetBaseColor();
    const int redraws = rig.window.redraws;
    rig.colorDialog.accept = false;
    rig.main->PickBaseColor();
    EXPECT_EQ(rig.colorDialog.opened, 1);
    EXPECT_EQ(rig.setup().colors, colors);
    EXPECT_EQ(rig.panel().GetScheme().Colors(), scheme);
    EXPECT_EQ(rig.main->GetBaseColor(), base);
    EXPECT_FALSE(rig.setup().modified);
    EXPECT_EQ(rig.window.redraws, redraws);
  }
}

TEST(MainWindowColours, RandomActionsApplyANewSchemeToTheSetup) {
  WindowRig rig;
  rig.Start();
  std::srand(7);
  rig.main->RandomBaseColor();
  const auto afterBase = rig.setup().colors;
  EXPECT_NE(afterBase, kBuiltInScheme);
  rig.main->RandomizeColorScheme();
  EXPECT_NE(rig.setup().colors, afterBase);
  EXPECT_EQ(rig.setup().colors, rig.panel().GetScheme().Colors());
}

// Points of the window: a dial, a key, and a spot no widget takes.
constexpr int kVolumeX = 291, kVolumeY = 40;
constexpr int kKeyWX = 81 + 10, kKeyWY = 186 + 10;  // key 14, 'w'
constexpr int kEmptyX = 170, kEmptyY = 100;

TEST(MainWindowRouting, RightClickResetsTheControlUnderThePointerOnly) {
  WindowRig rig;
  rig.Start();
  ASSERT_EQ(WidgetRegistry::HitTestWidgets(EventRightDown, kEmptyX, kEmptyY, static_cast<WidgetHost*>(&rig.window)), 0);
  rig.setup().SelectedSlot().volume = 20;
  rig.main->OnMouse(MouseMessage::RightDown, kEmptyX, kEmptyY);
  EXPECT_EQ(rig.setup().SelectedSlot().volume, 20);
  EXPECT_FALSE(rig.setup().modified);
  rig.main->OnMouse(MouseMessage::RightDown, kVolumeX, kVolumeY);
  EXPECT_EQ(rig.setup().SelectedSlot().volume, 70);
  EXPECT_TRUE(rig.setup().modified);
}

TEST(MainWindowRouting, LeftPressSelectsAKeyAndTakesTheFocusBack) {
  WindowRig rig;
  rig.Start();
  rig.window.windowFocused = false;
  rig.main->OnMouse(MouseMessage::LeftDown, kKeyWX, kKeyWY);
  rig.main->OnMouse(MouseMessage::LeftUp, kKeyWX, kKeyWY);
  EXPECT_TRUE(rig.window.windowFocused);
  EXPECT_EQ(rig.setup().selectedKey, 14);
  EXPECT_TRUE(rig.setup().modified);
}

TEST(MainWindowRouting, ColourEditorClosesOnChildClickEmptyPressAndOtherControls) {
  struct Case {
    const char* what;
    std::function<void(WindowRig&)> act;
  };
  const Case cases[] = {
      {"child click", [](WindowRig& r) { r.main->RouteMouse(EventChildClick, 0, 0, control_id::kSoundList); }},
      {"press on nothing", [](WindowRig& r) { r.main->OnMouse(MouseMessage::LeftDown, kEmptyX, kEmptyY); }},
      {"click on a key",
       [](WindowRig& r) {
         r.main->OnMouse(MouseMessage::LeftDown, kKeyWX, kKeyWY);
         r.main->OnMouse(MouseMessage::LeftUp, kKeyWX, kKeyWY);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRig rig;
    rig.Start();
    rig.main->ToggleColorEditor();
    ASSERT_TRUE(rig.panel().IsColorEditorVisible());
    c.act(rig);
    EXPECT_FALSE(rig.panel().IsColorEditorVisible());
  }
}

TEST(MainWindowRouting, NoHitCursorWhereNoWidgetHasOne) {
  WindowRig rig;
  rig.Start();
  rig.main->OnMouse(MouseMessage::Move, kEmptyX, kEmptyY);
  ASSERT_NE(rig.window.cursor, nullptr);
  EXPECT_EQ(rig.window.cursor, FindCursor("NOCUR"));
}

// Keys: a sound folder, key 'q' (index 13) in gate mode so every start
// and stop is visible.
struct KeyRig : WindowRig {
  KeyRig() {
    Start();
    // A new setup gives key k sound k; these two play the first sound.
    setup().keys[13].sampleIndex = 0;
    setup().keys[16].sampleIndex = 0;
    EXPECT_TRUE(main->GetCommands().LoadSoundFolder(MakeKit("Kit", 1)));
    setup().keys[13].playMode = play_mode::kGate;
    setup().keys[16].playMode = play_mode::kGate;
    window.windowFocused = true;
  }
};

TEST(MainWindowKeys, HeldKeyStartsOnceAndStopsOnce) {
  KeyRig rig;
  rig.Key(KeyMessageKind::KeyDown, 'Q');
  EXPECT_TRUE(rig.main->TicksNeeded());
  // The third argument marks a repeat of a key that is already down. The five repeats must not
  // restart the sound, so the count stays at one.
  for (int i = 0; i < 5; ++i) rig.Key(KeyMessageKind::KeyDown, 'Q', true);
  EXPECT_EQ(rig.Plays(13), 1);
  rig.Key(KeyMessageKind::KeyUp, 'Q');
  // The release only starts the fade-out; the voice itself stops later, on ticks.
  EXPECT_GT(rig.setup().keys[13].fadeOutLevel, 0);  // fading out
}

TEST(MainWindowKeys, RepeatsWhileAltIsHeldStartTheKeyAgain) {
  KeyRig rig;
  // Alt already let go when the engine asks: every press plays.
  for (int i = 0; i < 3; ++i) rig.Key(KeyMessageKind::SysKeyDown, 'Q', i > 0);
  EXPECT_EQ(rig.Plays(13), 3);
}

TEST(MainWindowKeys, CtrlRRecordsAndTheReleaseOfRStillReachesTheKey) {
  KeyRig rig;
  rig.Key(KeyMessageKind::KeyDown, 'R');  // starts key 16
  // Here R is already down when Ctrl joins it. The shortcut takes the message, so recording starts
  // and key 16 is not played a second time.
  rig.Key(KeyMessageKind::KeyDown, 'R', true, true);
  EXPECT_TRUE(rig.main->GetPerformance().recording);
  EXPECT_EQ(rig.Plays(16), 1);
  // The release must get through to the key although Ctrl is still held, or key 16 would sound on
  // with no way to let it go.
  rig.Key(KeyMessageKind::KeyUp, 'R', false, true);
  EXPECT_GT(rig.setup().keys[16].fadeOutLevel, 0);
  EXPECT_TRUE(rig.main->TicksNeeded());
}

// On a layout whose letters sit elsewhere than on a US keyboard, shortcuts
// follow the letter and the sounds the place.
TEST(MainWindowKeys, ShortcutsGoByTheCharacterAndSoundsByThePlace) {
  struct Case {
    int place;
    int character;
    bool recording;
    bool closes;
    int soundKey;  // the key index that plays, or -1
    const char* what;
  };
  // The place decides the sound and the character decides the shortcut, and a shortcut that fires
  // keeps the sound from playing. In the second case place A with character Q closes the window,
  // while in the first place Q with character A is no shortcut and plays key 13.
  const Case cases[] = {
      {'Q', 'A', false, false, 13, "AZERTY's a: no shortcut, so key q plays"},
      {'A', 'Q', false, true, -1, "AZERTY's q: quits"},
      {'O', 'R', true, false, -1, "Dvorak's r: records"},
      {'R', 'Y', false, false, 16, "a letter that is no shortcut, at r's place: key r plays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyRig rig;
    // Ctrl is held in each case, so whether a shortcut fires depends on the character alone.
    rig.Key(KeyMessageKind::KeyDown, c.place, false, true, c.character);
    EXPECT_EQ(rig.main->GetPerformance().recording, c.recording);
    EXPECT_EQ(rig.window.closeRequests, c.closes ? 1 : 0);
    EXPECT_EQ(rig.Plays(13), c.soundKey == 13 ? 1 : 0);
    EXPECT_EQ(rig.Plays(16), c.soundKey == 16 ? 1 : 0);
  }
}

TEST(MainWindowKeys, TheReleaseOfAShortcutsLetterReachesTheKeyAtItsPlace) {
  KeyRig rig;
  // A layout with r where US keyboards have q: the key plays q, Ctrl+R
  // records, and its release still stops q.
  rig.Key(KeyMessageKind::KeyDown, 'Q', false, false, 'R');
  rig.Key(KeyMessageKind::KeyDown, 'Q', true, true, 'R');
  EXPECT_TRUE(rig.main->GetPerformance().recording);
  EXPECT_EQ(rig.Plays(13), 1);
  // Starting to record leaves the held sound alone; the fade-out begins with the release below.
  EXPECT_EQ(rig.setup().keys[13].fadeOutLevel, 0);
  rig.Key(KeyMessageKind::KeyUp, 'Q', false, true, 'R');
  EXPECT_GT(rig.setup().keys[13].fadeOutLevel, 0);
}

TEST(MainWindowKeys, KeysThatAreNoCharacterKeyDoNothing) {
  const int keys[] = {' ', 13 /* Enter */, 16 /* Shift */, 112 /* F1 */, 122 /* F11 */};
  for (int vk : keys) {
    SCOPED_TRACE(vk);
    KeyRig rig;
    // Compared with its value before the presses because the rig's own preparation may already
    // have marked the setup.
    const bool modifiedBefore = rig.setup().modified;
    rig.Key(KeyMessageKind::KeyDown, vk);
    rig.Key(KeyMessageKind::KeyUp, vk);
    EXPECT_FALSE(rig.main->GetEngine().AnyFlaggedSounding());
    EXPECT_FALSE(rig.panel().IsColorEditorVisible());
    EXPECT_FALSE(rig.main->GetPerformance().recording);
    EXPECT_EQ(rig.setup().modified, modifiedBefore);
  }
}

TEST(MainWindowKeys, KeysGoToAFocusedFieldNotToTheSounds) {
  KeyRig rig;
  rig.window.windowFocused = false;
  KeyMessage m;
  m.virtualKey = m.characterKey = 'Q';
  // PreTranslateKey returns whether the window used the key. False lets the message travel on to
  // the focused field, which would otherwise never receive the letter.
  EXPECT_FALSE(rig.main->PreTranslateKey(m));
  EXPECT_EQ(rig.Plays(13), 0);
  // Shortcuts work wherever the focus is.
  m.virtualKey = m.characterKey = 'R';
  m.ctrl = true;
  EXPECT_TRUE(rig.main->PreTranslateKey(m));
  EXPECT_TRUE(rig.main->GetPerformance().recording);
}

TEST(MainWindowKeys, ShortcutsNeedTheirExactModifiers) {
  struct Case { int vk; bool ctrl; bool shift; bool fires; };
  const Case cases[] = {{'R', true, false, true},   {'R', true, true, false},
                        {kVkF12, false, false, true}, {kVkF12, false, true, false},
                        {kVkF12, true, false, false}};
  for (const Case& c : cases) {
    // Packs the key and its modifiers into one number that differs for each case: R with Ctrl
    // gives 82 * 4 + 2 = 330, and with Shift added 331.
    SCOPED_TRACE(c.vk * 4 + c.ctrl * 2 + c.shift);
    KeyRig rig;
    rig.window.windowFocused = false;  // nothing but a shortcut can take the key
    KeyMessage m;
    m.virtualKey = m.characterKey = c.vk;
    m.ctrl = c.ctrl;
    m.shift = c.shift;
    EXPECT_EQ(rig.main->PreTranslateKey(m), c.fires);
    // Ctrl+R shows as recording and F12 as an open editor, so one condition serves both shortcuts
    // and also proves that a refused one had no effect.
    EXPECT_EQ(rig.main->GetPerformance().recording || rig.panel().IsColorEditorVisible(), c.fires);
  }
}

// Recording from a clock that has run a while: a recording's first event at
// time 0 would leave the releases after it out.
void StartRecording(WindowRig& rig) {
  rig.time.counter = 5000000;
  rig.Command(command_id::kRecord);
}

// How often the recorder took an event of the type for the key.
int RecordedCount(WindowRig& rig, int key, std::uint8_t type) {
  const Performance& p = rig.main->GetPerformance();
  int n = 0;
  for (int i = 0; i <= p.lastIndex; ++i) n += p.events[i].key == key && p.events[i].type == type;
  return n;
}

// The window loses the keyboard while keys are down: each is let go as its
// release would, and that release, when it comes back later, is no second one.
TEST(MainWindowKeys, LosingTheKeyboardLetsGoOfTheKeysHeldDown) {
  KeyRig rig;
  StartRecording(rig);
  rig.setup().keys[16].playMode = play_mode::kToggle;
  rig.Key(KeyMessageKind::KeyDown, 'Q');  // gate, held
  rig.Key(KeyMessageKind::KeyDown, 'R');  // toggle, held: latched
  ASSERT_EQ(rig.setup().keys[16].playMode, play_mode::kToggleLatched);
  const KeySlot& gate = rig.setup().keys[13];
  ASSERT_EQ(gate.fadeOutLevel, 0);

  rig.main->OnKeyboardLost();
  EXPECT_GT(gate.fadeOutLevel, 0) << "the gate key fades out";
  EXPECT_EQ(RecordedCount(rig, 13, event_type::kKeyUp), 1);
  EXPECT_EQ(rig.setup().keys[16].playMode, play_mode::kToggleLatched) << "a toggle stays latched";
  EXPECT_TRUE(rig.engine().IsFlaggedSounding(16));
  EXPECT_TRUE(rig.ticks.needed);

  // Nothing is held any more: losing the keyboard again lets nothing go.
  rig.main->OnKeyboardLost();
  EXPECT_EQ(RecordedCount(rig, 13, event_type::kKeyUp), 1);

  // The fade goes on its way; the key's own release, back in the window,
  // neither starts it again nor is recorded.
  for (int i = 0; i < 11; ++i) rig.main->OnTick();
  const int fading = gate.fadeOutLevel;
  ASSERT_LT(fading, 100);
  rig.Key(KeyMessageKind::KeyUp, 'Q');
  rig.Key(KeyMessageKind::KeyUp, 'R');
  EXPECT_EQ(gate.fadeOutLevel, fading);
  EXPECT_EQ(RecordedCount(rig, 13, event_type::kKeyUp), 1);
  EXPECT_EQ(rig.setup().keys[16].playMode, play_mode::kToggleLatched);

  // Pressed again, the key is held and released as ever.
  rig.Key(KeyMessageKind::KeyDown, 'Q');
  EXPECT_EQ(RecordedCount(rig, 13, event_type::kKeyDown), 2);
  rig.Key(KeyMessageKind::KeyUp, 'Q');
  EXPECT_EQ(RecordedCount(rig, 13, event_type::kKeyUp), 2);
}

// Alt or Ctrl may still be down when the keyboard goes (Alt+Tab): the key is
// let go all the same, not unmuted (which would leave it sounding) and not
// kept out of the recording.
TEST(MainWindowKeys, KeysLetGoWhenTheKeyboardIsLostIgnoreTheModifiersStillDown) {
  struct Case {
    bool alt;
    bool ctrl;
    bool altAtThePress;
  };
  for (const Case& c :
       {Case{true, false, false}, Case{false, true, false}, Case{true, true, false}, Case{true, false, true}}) {
    SCOPED_TRACE(c.alt * 4 + c.ctrl * 2 + c.altAtThePress);
    KeyRig rig;
    StartRecording(rig);
    rig.Key(KeyMessageKind::KeyDown, 'Q');
    rig.window.modifiers.alt = c.altAtThePress;
    // Alt+Q muted the sounding key, as its auto-repeats do once Alt is down.
    if (c.altAtThePress) rig.Key(KeyMessageKind::SysKeyDown, 'Q', true);
    rig.window.modifiers.alt = c.alt;
    rig.window.modifiers.ctrl = c.ctrl;
    rig.main->OnKeyboardLost();
    const KeySlot& key = rig.setup().keys[13];
    if (c.altAtThePress) {
      EXPECT_EQ(key.muted, 0) << "a muted gate key is stopped and its mute cleared";
      EXPECT_FALSE(rig.engine().IsSounding(13));
    } else {
      EXPECT_GT(key.fadeOutLevel, 0);
      EXPECT_EQ(key.muted, 0);
    }
    EXPECT_EQ(RecordedCount(rig, 13, event_type::kKeyUp), 1);
    EXPECT_EQ(RecordedCount(rig, 13, event_type::kUnmute), 0);
    // The modifiers are the window's again afterwards.
    EXPECT_EQ(rig.window.GetModifiers().IsAltDown(), c.alt);
    rig.window.modifiers = {};
    rig.Key(KeyMessageKind::KeyDown, 'R');
    rig.window.modifiers.alt = true;
    rig.Key(KeyMessageKind::SysKeyUp, 'R');
    EXPECT_EQ(RecordedCount(rig, 16, event_type::kUnmute), 1) << "an Alt release is an unmute again";
  }
}

// The ticks that passed before the loss are counted first: the fade-out
// steps with the fade clock of wall time (every 11 ticks), as after a key's
// own release.
TEST(MainWindowKeys, KeysLetGoWhenTheKeyboardIsLostFadeOnTheClockOfWallTime) {
  KeyRig rig;
  rig.ticks.now = 0;
  rig.Key(KeyMessageKind::KeyDown, 'Q');
  rig.ticks.DeliverUpTo(100);  // the fade-in is over; nothing is due
  ASSERT_EQ(rig.setup().keys[13].fadeInRemaining, 0);
  rig.ticks.now = 1000;
  rig.main->OnKeyboardLost();
  const KeySlot& key = rig.setup().keys[13];
  ASSERT_EQ(key.fadeOutLevel, 100);
  EXPECT_EQ(rig.ticks.scheduled, 1001);
  std::int64_t step = 11 * (1000 / 11) + 10;  // the step at 1000 itself passed before the loss
  if (step <= 1000) step += 11;
  rig.ticks.DeliverUpTo(step - 1);
  EXPECT_EQ(key.fadeOutLevel, 100);
  rig.ticks.DeliverUpTo(step);
  EXPECT_LT(key.fadeOutLevel, 100);
}

TEST(MainWindowTicks, TicksAreNeededOnlyWhileSomethingSoundsOrRuns) {
  KeyRig rig;
  EXPECT_FALSE(rig.ticks.needed);
  rig.Key(KeyMessageKind::KeyDown, 'Q');
  EXPECT_TRUE(rig.ticks.needed);
  rig.Key(KeyMessageKind::KeyUp, 'Q');
  // The fade-out runs on ticks until the voice has stopped.
  for (int i = 0; i < 200 && rig.ticks.needed; ++i) {
    if (i == 120) static_cast<fakes::FakeBuffer*>(rig.engine().Voice(13))->state->playing = false;
    rig.main->OnTick();
  }
  EXPECT_FALSE(rig.ticks.needed);
  rig.Command(command_id::kRecord);
  rig.main->OnTick();
  EXPECT_TRUE(rig.ticks.needed);
  rig.Command(command_id::kRecord);
  rig.main->OnTick();
  EXPECT_FALSE(rig.ticks.needed);
}

// The fade clock runs on through idle spells: a press after any idle time
// takes its first fade step at the clock's next step in wall time (every 11
// ticks from the start), not a whole period after the press; the window is
// woken for that step and the tick after the press only.
TEST(MainWindowTicks, AFreshPressStepsWithTheFadeClockOfWallTime) {
  for (const std::int64_t idle : {0LL, 3LL, 9LL, 10LL, 11LL, 57LL, 1000LL, 123457LL}) {
    SCOPED_TRACE(idle);
    KeyRig rig;
    rig.ticks.now = 0;
    rig.ticks.now = idle;
    rig.Key(KeyMessageKind::KeyDown, 'Q');
    const KeySlot& key = rig.setup().keys[13];
    ASSERT_EQ(key.fadeInRemaining, 100);
    // Steps fall on ticks 10, 21, 32 and so on, and this finds the first one after the press. An
    // idle time of 57 gives 11 * 5 + 10 = 65. An idle time of 10 gives 10, which is not later than
    // the press, so 11 is added and the step comes at 21.
    std::int64_t firstStep = 11 * (idle / 11) + 10;
    if (firstStep <= idle) firstStep += 11;
    // At most one wake is allowed before the step, the tick right after the press. With an idle
    // time of 9 there is none, because that tick is the step itself.
    EXPECT_LE(rig.ticks.DeliverUpTo(firstStep - 1), 1);
    EXPECT_EQ(key.fadeInRemaining, 100);
    EXPECT_EQ(rig.ticks.DeliverUpTo(firstStep), 1);
    EXPECT_EQ(key.fadeInRemaining, 80);
    // The rest of the fade: one wake per step, 11 ticks apart.
    EXPECT_EQ(rig.ticks.DeliverUpTo(firstStep + 44), 4);
    EXPECT_EQ(key.fadeInRemaining, 0);
  }
}

TEST(MainWindowTicks, AHeldSoundWakesNothingUntilAPassEndsOrInputComes) {
  KeyRig rig;
  rig.ticks.now = 0;
  rig.Key(KeyMessageKind::KeyDown, 'Q');
  rig.ticks.DeliverUpTo(100);  // the fade-in is over
  EXPECT_TRUE(rig.ticks.needed);
  EXPECT_EQ(rig.ticks.scheduled, kNoTick);
  EXPECT_EQ(rig.ticks.DeliverUpTo(100000), 0);
  // A voice that ended by itself: the next tick notices and resets the key.
  static_cast<fakes::FakeBuffer*>(rig.engine().Voice(13))->state->playing = false;
  rig.main->OnNudge();
  EXPECT_EQ(rig.ticks.scheduled, 100001);
  EXPECT_EQ(rig.ticks.DeliverUpTo(100001), 1);
  EXPECT_FALSE(rig.main->GetEngine().IsFlaggedSounding(13));
  EXPECT_FALSE(rig.ticks.needed);
}

TEST(MainWindowTicks, TicksHeldByADialogPauseTheFades) {
  KeyRig rig;
  rig.ticks.now = 0;
  rig.Key(KeyMessageKind::KeyDown, 'Q');
  rig.ticks.DeliverUpTo(9);  // the first step is due at tick 10
  rig.ticks.now = 500;       // a dialog held the ticks until now
  // Must be told before ticks go on, so that the fade clock skips the held time. Otherwise the
  // steps that fell due at 10, 21 and on to 494 would be made up at once and the fade would be
  // over.
  rig.main->OnTicksHeld();
  EXPECT_EQ(rig.setup().keys[13].fadeInRemaining, 100);
  EXPECT_EQ(rig.ticks.scheduled, 501);  // the step that was due comes next
  rig.ticks.DeliverUpTo(501);
  // Just one step was taken, from 100 to 80, although far more than a whole fade's time has
  // passed.
  EXPECT_EQ(rig.setup().keys[13].fadeInRemaining, 80);
}

TEST(MainWindowClosing, CancelKeepsTheWindowAndTheTicks) {
  WindowRig rig;
  rig.Start();
  rig.setup().modified = true;
  rig.questions.Script(QuestionDialog::kCancel);
  EXPECT_FALSE(rig.main->OnClose());
  EXPECT_EQ(rig.ticks.stops, 0);
  EXPECT_EQ(rig.questions.asked.at(0).message, "Save changes to \"Untitled\"?");
  rig.questions.Script(QuestionDialog::kDontSave);
  EXPECT_TRUE(rig.main->OnClose());
  rig.main->OnDestroy();
  EXPECT_EQ(rig.ticks.stops, 1);
}

TEST(MainWindowDrop, OnlyTheFirstDroppedFileOpens) {
  WindowRig rig;
  const std::string kit = rig.MakeKit("Kit", 1);
  const std::string first = WriteSetup(rig.scratch, "first.tsn", kit, 11);
  const std::string second = WriteSetup(rig.scratch, "second.tsn", kit, 22);
  rig.Start();
  rig.main->OnDropFiles({first, second, second});
  EXPECT_EQ(rig.setup().masterVolume, 11);
  EXPECT_EQ(rig.window.title, "first  using:  Kit");
}

}  // namespace
}  // namespace tessarine::window_test
