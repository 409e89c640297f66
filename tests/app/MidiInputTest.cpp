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
#include "recorder/PerformanceEvent.h"

namespace tessarine::window_test {
namespace {

using namespace fakes;

// Answers with a scripted choice; `during` runs while it is open, as the
// user's clicks (and the event loop's MIDI wakes) would.
class FakeMidiDialog : public MidiInputDialog {
 public:
  bool Edit(MidiSettings& c, const MidiInputState& s, MidiLearn& learn) override {
    ++opened;
    shownChoice = c;
    shownSources = s.sources;
    shownState = s;
    if (during) during(c, learn);
    if (accept) c = answer;
    return accept;
  }
  bool accept = true;
  MidiSettings answer;
  std::function<void(MidiSettings&, MidiLearn&)> during;
  MidiSettings shownChoice;
  std::vector<std::string> shownSources;
  MidiInputState shownState;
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
    main->Create({});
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

// Does the same playing twice, once by keyboard and once by MIDI, and compares the recordings. A
// key is the note less the base note, 36 by default: note 49 is key 13 and note 52 is key 16.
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
  // The missing status byte means the note-on of the previous message still applies. Velocity 1
  // against 100 must make no difference to the recording.
  midi.Send({36 + 16, 1});      // running status
  midi.Send({36 + 13, 0});      // velocity 0: released
  // The low half of 0x85 is channel 6, which shows that the default settings listen beyond channel
  // 1.
  midi.Send({0x85, 36 + 16, 64});  // note-off on another channel

  EXPECT_EQ(midi.Plays(13), 1);
  EXPECT_EQ(midi.Plays(16), 1);
  // A fade level above 0 shows that the release arrived and the key began to fade out.
  EXPECT_GT(midi.setup().keys[13].fadeOutLevel, 0);
  EXPECT_GT(midi.setup().keys[16].fadeOutLevel, 0);
  // Guards the comparison below, which two empty recordings would pass.
  ASSERT_FALSE(keys.Recorded().empty());
  EXPECT_EQ(midi.Recorded(), keys.Recorded());
}

// With "Start Sounds at Once" a pad's note-on sounds at the key's level at
// once, and a note-off a moment later fades out from there: a short pad note
// is heard. Without it the same note ends before its fade-in's first step.
TEST(MidiInput, AShortPadNoteIsHeardWhenStartsAreAtOnce) {
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "fading in");
    MidiRig rig;
    rig.startAtOnce = atOnce;
    ASSERT_TRUE(rig.StartWithMidi());
    rig.Send({0x90, 36 + 13, 100});
    const auto* voice = static_cast<fakes::FakeBuffer*>(rig.engine().Voice(13));
    EXPECT_EQ(voice->state->volume,
              atOnce ? rig.engine().LevelToVolume(rig.setup().keys[13].volume) : mixer::kVolumeMin);
    rig.Send({0x80, 36 + 13, 0});
    EXPECT_EQ(rig.setup().keys[13].fadeOutLevel, atOnce ? 100 : 20);
  }
}

// Takes the frequencies the on-screen strip gives at two positions as the reference, then expects
// the same ones from the matching wheel positions.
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
  // If the strip did not bend at all, the wheel checks below would prove nothing.
  ASSERT_NE(stripUp, base);
  ASSERT_NE(stripDown, base);

  MidiRig wheel;
  ASSERT_TRUE(wheel.StartWithMidi());
  wheel.main->GetController().SelectKey(13);
  wheel.Send({0x90, 36 + 13, 100});
  ASSERT_EQ(wheel.Frequency(13), base);
  // The wheel sends 14 bits, low seven first, with the centre at 8192. This is 16383, only 8191
  // above the centre, and must still reach the strip's right edge.
  wheel.Send({0xE0, 0x7F, 0x7F});  // full up
  EXPECT_EQ(wheel.Frequency(13), stripUp);
  // 0x20 times 128 is 4096, halfway between the lowest position and the centre.
  wheel.Send({0xE0, 0x00, 0x20});  // half down
  EXPECT_EQ(wheel.Frequency(13), stripDown);
  wheel.Send({0xE0, 0x00, 0x40});  // back at the centre: let go
  EXPECT_EQ(wheel.Frequency(13), base);
  EXPECT_EQ(wheel.setup().keys[13].heldFrequency, 0u);
  EXPECT_EQ(wheel.Plays(16), 0);  // only the selected key bends or plays
}

// The counterpart of letting go without Ctrl, where the pitch returns and the held frequency is 0.
// Here the bent frequency stays and is stored with the key.
TEST(MidiInput, LettingTheWheelGoWithCtrlHeldKeepsThePitch) {
  MidiRig rig;
  ASSERT_TRUE(rig.StartWithMidi());
  rig.main->GetController().SelectKey(16);
  // Two messages in one delivery: key 16 goes down, then the wheel moves to 0x60 times 128, which
  // is 12288, halfway up.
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
  // Cleared here so that the check below can only be met by the controller message.
  rig.setup().modified = false;
  rig.Send({0xB0, 7, 127});
  EXPECT_EQ(rig.setup().masterVolume, 100);
  EXPECT_EQ(rig.panel().GetMasterVolumeDial().GetValue(), 100);
  EXPECT_TRUE(rig.setup().modified);
  // Controller values 0 to 127 are scaled to 0 to 100: 32 times 100 / 127 is 25.2, kept as 25.
  rig.Send({7, 32});  // running status
  EXPECT_EQ(rig.setup().masterVolume, 25);
  EXPECT_EQ(rig.panel().GetMasterVolumeDial().GetValue(), 25);
}

// Controllers 120 and 123 are the standard All Sound Off and All Notes Off. They are sent on
// channel 4 while the notes came on channel 1, and must silence both keys all the same.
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

// The stored channel counts from 1 while the status byte counts from 0, so channel 10 is 0x99.
// With base note 48, key 13 is note 61.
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

// An accepted choice must reach the router, the stored settings and the input connection. The list
// shows numbered sources, but the name is chosen and kept without its number, and connected
// exactly once.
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
  // Channel 3 and note 56: 56 less the new base 40 is key 16, so the choice works without a
  // restart.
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
    rig.dialog.during = [&](MidiSettings& choice, MidiLearn& learn) {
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

// A source that goes away while it holds a note (a sender killed, a cable
// pulled) ends in a SourceGone chunk: the note is let go as its note-off
// would let it go, recorded the same, and Alt held at the PC keyboard does
// not make it an unmute that would leave the key sounding.
TEST(MidiInput, ANoteHeldByASourceThatGoesIsLetGoAsItsNoteOffWould) {
  for (bool alt : {false, true}) {
    SCOPED_TRACE(alt);
    MidiRig noteOff;
    ASSERT_TRUE(noteOff.StartWithMidi());
    noteOff.time.counter = 5000000;  // a clock that has run: the first event's time is not 0
    noteOff.Command(command_id::kRecord);
    noteOff.Send({0x90, 36 + 13, 100});
    noteOff.Send({0x80, 36 + 13, 0});

    MidiRig gone;
    ASSERT_TRUE(gone.StartWithMidi());
    gone.time.counter = 5000000;
    gone.Command(command_id::kRecord);
    gone.Send({0x90, 36 + 13, 100});
    gone.midi.Queue({0x90, 36 + 16, 100}, 1);  // another source's note
    gone.window.modifiers.alt = alt;
    gone.midi.Gone(0);
    gone.main->OnMidiArrived();
    EXPECT_GT(gone.setup().keys[13].fadeOutLevel, 0) << "fading out";
    EXPECT_EQ(gone.setup().keys[13].muted, 0);
    EXPECT_EQ(gone.setup().keys[16].fadeOutLevel, 0) << "the other source's note plays on";
    EXPECT_TRUE(gone.ticks.needed);
    auto ofKey13 = [](const std::vector<std::tuple<int, int, int>>& events) {
      std::vector<std::tuple<int, int, int>> out;
      for (const auto& e : events)
        if (std::get<0>(e) == 13) out.push_back(e);
      return out;
    };
    const auto released = ofKey13(noteOff.Recorded());
    ASSERT_FALSE(released.empty());
    ASSERT_EQ(released.back(), std::make_tuple(13, int{event_type::kKeyUp}, 0));
    EXPECT_EQ(ofKey13(gone.Recorded()), released);
  }
}

// A new source chosen in the dialog lets go of what the sources chosen
// before held, before the dialog's OK returns.
TEST(MidiInput, ANoteHeldWhenTheSourceChangesIsLetGoAtOnce) {
  MidiRig rig;
  ASSERT_TRUE(rig.StartWithMidi());
  rig.Send({0x90, 36 + 13, 100});
  ASSERT_EQ(rig.setup().keys[13].fadeOutLevel, 0);
  rig.midi.onSelect = [&] { rig.midi.Gone(0); };
  rig.dialog.answer = {36, 0, "nanoPAD2"};
  rig.Command(command_id::kMidiInput);
  EXPECT_EQ(rig.midi.selected, std::vector<std::string>{"nanoPAD2"});
  EXPECT_GT(rig.setup().keys[13].fadeOutLevel, 0);
}

TEST(MidiInput, TheDialogIsToldWhyNothingArrivesAndHowMuchWasLost) {
  MidiRig rig;
  ASSERT_TRUE(rig.StartWithMidi());
  rig.midi.sources = {"0: Keystation"};
  rig.midi.problem = "no ALSA sequencer (/dev/snd/seq)";
  rig.midi.dropped = 1369;
  rig.dialog.accept = false;
  rig.Command(command_id::kMidiInput);
  ASSERT_EQ(rig.dialog.opened, 1);
  EXPECT_EQ(rig.dialog.shownState.sources, rig.midi.sources);
  EXPECT_EQ(rig.dialog.shownState.problem, "no ALSA sequencer (/dev/snd/seq)");
  EXPECT_EQ(rig.dialog.shownState.dropped, 1369u);
}

}  // namespace
}  // namespace tessarine::window_test
