// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/WindowRig.h"
#include "fakes/MidiFakes.h"
#include "panel/CommandBar.h"

namespace tessarine::window_test {
namespace {

using namespace fakes;

// Answers with a scripted choice; `during` runs while it is open, as the
// user's clicks (and the event loop's MIDI wakes) would.
class FakeMidiDialog : public MidiInputDialog {
 public:
  bool Edit(MidiInputChoice& c, const std::vector<std::string>& s, MidiLearn& learn) override {
    ++opened;
    shownChoice = c;
    shownSources = s;
    if (during) during(c, learn);
    if (accept) c = answer;
    return accept;
  }
  bool accept = true;
  MidiInputChoice answer;
  std::function<void(MidiInputChoice&, MidiLearn&)> during;
  MidiInputChoice shownChoice;
  std::vector<std::string> shownSources;
  int opened = 0;
};

struct MidiRig : WindowRig {
  fakes::ScriptedMidiInput midi;
  FakeMidiDialog dialog;

  bool StartWithMidi() {
    main.reset();
    window.windowFocused = false;
    MainWindowServices s = Services();
    s.midi = &midi;
    s.midiDialog = &dialog;
    main = std::make_unique<MainWindow>(s);
    if (!main->Create({})) return false;
    // Keys 13 ('q') and 16 ('r') play the one sound, held as long as pressed.
    for (int key : {13, 16}) setup().keys[key].sampleIndex = 0;
    if (!main->GetCommands().LoadSoundFolder(MakeKit("Kit", 1))) return false;
    for (int key : {13, 16}) setup().keys[key].playMode = play_mode::kGate;
    window.windowFocused = true;
    return true;
  }
  void Send(std::vector<std::uint8_t> bytes) {
    midi.Queue(std::move(bytes));
    main->OnMidiArrived();
  }
  std::uint32_t Frequency(int key) {
    return static_cast<fakes::FakeBuffer*>(engine().Voice(key))->state->frequency;
  }
  std::vector<std::tuple<int, int, int>> Recorded() {
    const Performance& p = main->GetPerformance();
    std::vector<std::tuple<int, int, int>> out;
    for (int i = 0; i <= p.lastIndex; ++i) out.emplace_back(p.events[i].key, p.events[i].type, p.events[i].value);
    return out;
  }
};

TEST(MidiInput, NotesPlayAndRecordExactlyAsTheKeysDo) {
  MidiRig keys;
  ASSERT_TRUE(keys.StartWithMidi());
  keys.Command(command_id::kRecord);
  keys.Key(KeyMessageKind::KeyDown, 'Q');
  keys.Key(KeyMessageKind::KeyDown, 'R');
  keys.Key(KeyMessageKind::KeyUp, 'Q');
  keys.Key(KeyMessageKind::KeyUp, 'R');

  MidiRig midi;
  ASSERT_TRUE(midi.StartWithMidi());
  midi.Command(command_id::kRecord);
  midi.Send({0x90, 36 + 13, 100});
  EXPECT_TRUE(midi.ticks.needed);
  midi.Send({36 + 16, 1});      // running status
  midi.Send({36 + 13, 0});      // velocity 0: released
  midi.Send({0x85, 36 + 16, 64});  // note-off on another channel

  EXPECT_EQ(midi.Plays(13), 1);
  EXPECT_EQ(midi.Plays(16), 1);
  EXPECT_GT(midi.setup().keys[13].fadeOutLevel, 0);
  EXPECT_GT(midi.setup().keys[16].fadeOutLevel, 0);
  ASSERT_FALSE(keys.Recorded().empty());
  EXPECT_EQ(midi.Recorded(), keys.Recorded());
}

TEST(MidiInput, TheWheelBendsTheSelectedKeyAsTheStripDoes) {
  MidiRig strip;
  ASSERT_TRUE(strip.StartWithMidi());
  strip.main->GetController().SelectKey(13);
  strip.Key(KeyMessageKind::KeyDown, 'Q');
  const std::uint32_t base = strip.Frequency(13);
  // From the strip's centre to its right edge.
  const Rect bar = strip.panel().GetPitchBendBar().GetRect();
  const int centre = (bar.left + bar.right) / 2;
  const int y = (bar.top + bar.bottom) / 2;
  strip.main->OnMouse(MouseMessage::LeftDown, centre, y);
  strip.main->OnMouse(MouseMessage::Move, centre + bar.Width() / 2, y);
  const std::uint32_t stripUp = strip.Frequency(13);
  // Half of the half-width to the left, rounded away from the centre.
  const int halfLeft = centre - (bar.Width() / 2 + 1) / 2;
  strip.main->OnMouse(MouseMessage::Move, halfLeft, y);
  const std::uint32_t stripDown = strip.Frequency(13);
  strip.main->OnMouse(MouseMessage::LeftUp, halfLeft, y);
  ASSERT_NE(stripUp, base);
  ASSERT_NE(stripDown, base);

  MidiRig wheel;
  ASSERT_TRUE(wheel.StartWithMidi());
  wheel.main->GetController().SelectKey(13);
  wheel.Send({0x90, 36 + 13, 100});
  ASSERT_EQ(wheel.Frequency(13), base);
  wheel.Send({0xE0, 0x7F, 0x7F});  // full up
  EXPECT_EQ(wheel.Frequency(13), stripUp);
  wheel.Send({0xE0, 0x00, 0x20});  // half down
  EXPECT_EQ(wheel.Frequency(13), stripDown);
  wheel.Send({0xE0, 0x00, 0x40});  // back at the centre: let go
  EXPECT_EQ(wheel.Frequency(13), base);
  EXPECT_EQ(wheel.setup().keys[13].heldFrequency, 0u);
  EXPECT_EQ(wheel.Plays(16), 0);  // only the selected key bends or plays
}

TEST(MidiInput, LettingTheWheelGoWithCtrlHeldKeepsThePitch) {
  MidiRig rig;
  ASSERT_TRUE(rig.StartWithMidi());
  rig.main->GetController().SelectKey(16);
  rig.Send({0x90, 36 + 16, 100, 0xE0, 0x00, 0x60});
  const std::uint32_t bent = rig.Frequency(16);
  rig.window.modifiers.ctrl = true;
  rig.Send({0xE0, 0x00, 0x40});
  EXPECT_EQ(rig.Frequency(16), bent);
  EXPECT_EQ(rig.setup().keys[16].heldFrequency, bent);
}

TEST(MidiInput, VolumeControllerSetsTheMasterDialAndMarksTheSetup) {
  MidiRig rig;
  ASSERT_TRUE(rig.StartWithMidi());
  rig.setup().modified = false;
  rig.Send({0xB0, 7, 127});
  EXPECT_EQ(rig.setup().masterVolume, 100);
  EXPECT_EQ(rig.panel().GetMasterVolumeDial().GetValue(), 100);
  EXPECT_TRUE(rig.setup().modified);
  rig.Send({7, 32});  // running status
  EXPECT_EQ(rig.setup().masterVolume, 25);
  EXPECT_EQ(rig.panel().GetMasterVolumeDial().GetValue(), 25);
}

TEST(MidiInput, AllSoundOffAndAllNotesOffKillEverything) {
  for (std::uint8_t controller : {std::uint8_t{120}, std::uint8_t{123}}) {
    SCOPED_TRACE(controller);
    MidiRig rig;
    ASSERT_TRUE(rig.StartWithMidi());
    rig.Send({0x90, 36 + 13, 100, 36 + 16, 100});
    ASSERT_TRUE(rig.main->GetEngine().IsFlaggedSounding(13));
    ASSERT_TRUE(rig.main->GetEngine().IsFlaggedSounding(16));
    rig.Send({0xB3, controller, 0});
    EXPECT_FALSE(rig.main->GetEngine().IsFlaggedSounding(13));
    EXPECT_FALSE(rig.main->GetEngine().IsFlaggedSounding(16));
  }
}

TEST(MidiInput, StoredSettingsApplyFromTheStart) {
  MidiRig rig;
  rig.settings.WriteSetting("Tessarine\\data\\8", "midiBaseNote", "48");
  rig.settings.WriteSetting("Tessarine\\data\\8", "midiChannel", "10");
  ASSERT_TRUE(rig.StartWithMidi());
  rig.Send({0x90, 36 + 13, 100});  // the default base, and channel 1: nothing
  EXPECT_EQ(rig.Plays(13), 0);
  rig.Send({0x99, 48 + 13, 100});
  EXPECT_EQ(rig.Plays(13), 1);
}

TEST(MidiInput, TheDialogsChoiceIsKeptStoredAndConnected) {
  MidiRig rig;
  ASSERT_TRUE(rig.StartWithMidi());
  rig.midi.sources = {"0: Keystation", "1: nanoPAD2"};
  rig.dialog.answer = {40, 3, "nanoPAD2"};
  rig.Command(command_id::kMidiInput);
  ASSERT_EQ(rig.dialog.opened, 1);
  EXPECT_EQ(rig.dialog.shownChoice.baseNote, 36);
  EXPECT_EQ(rig.dialog.shownSources, rig.midi.sources);
  EXPECT_EQ(rig.main->GetMidiRouter().Settings(), (MidiSettings{40, 3, "nanoPAD2"}));
  EXPECT_EQ(rig.settings.ReadSetting("Tessarine\\data\\8", "midiBaseNote"), "40");
  EXPECT_EQ(rig.settings.ReadSetting("Tessarine\\data\\8", "midiChannel"), "3");
  EXPECT_EQ(rig.settings.ReadSetting("Tessarine\\data\\8", "midiInput"), "nanoPAD2");
  EXPECT_EQ(rig.midi.selected, std::vector<std::string>{"nanoPAD2"});
  rig.Send({0x92, 40 + 16, 1});
  EXPECT_EQ(rig.Plays(16), 1);
}

TEST(MidiInput, LearnTakesTheNextNoteAndCancelUndoesIt) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    MidiRig rig;
    ASSERT_TRUE(rig.StartWithMidi());
    int learned = -1;
    rig.dialog.accept = accept;
    rig.dialog.during = [&](MidiInputChoice& choice, MidiLearn& learn) {
      learn.StartLearn([&](int note) {
        learned = note;
        choice.baseNote = note;
      });
      rig.Send({0x90, 50, 100});
      rig.dialog.answer = choice;
    };
    rig.Command(command_id::kMidiInput);
    EXPECT_EQ(learned, 50);
    EXPECT_EQ(rig.Plays(13), 0);  // the learned note did not play
    EXPECT_FALSE(rig.main->GetMidiRouter().Learning());
    EXPECT_EQ(rig.main->GetMidiRouter().Settings().baseNote, accept ? 50 : 36);
    EXPECT_EQ(rig.settings.ReadSetting("Tessarine\\data\\8", "midiBaseNote"), accept ? "50" : "");
    EXPECT_TRUE(rig.midi.selected.empty());  // the source did not change
  }
}

}  // namespace
}  // namespace tessarine::window_test
