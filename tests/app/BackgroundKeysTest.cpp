// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/WindowRig.h"
#include "panel/CommandBar.h"

namespace tessarine::window_test {
namespace {

// Records what it was told to apply; its status is scripted.
class FakeExternalInput : public ExternalInput {
 public:
  void Apply(const InputSettings& settings) override { applied.push_back(settings); }
  InputStatus Status() const override { return status; }
  std::vector<InputSettings> applied;
  InputStatus status;
};

// Answers with a scripted change of the choice it was shown.
class FakeBackgroundKeysDialog : public BackgroundKeysDialog {
 public:
  bool Edit(BackgroundKeysChoice& c, const std::function<BackgroundKeysReport()>& report) override {
    shown = c;
    reported = report();
    if (change) change(c);
    return accept;
  }
  bool accept = true;
  std::function<void(BackgroundKeysChoice&)> change;
  BackgroundKeysChoice shown;
  BackgroundKeysReport reported;
};

struct InputRig : fakes::WindowRig {
  FakeExternalInput input;
  FakeBackgroundKeysDialog dialog;
  InputOptions options;

  bool StartWithInput() {
    main.reset();
    window.windowFocused = false;
    MainWindowServices s = Services();
    s.externalInput = &input;
    s.backgroundKeysDialog = &dialog;
    s.inputOptions = options;
    main = std::make_unique<MainWindow>(s);
    main->Create({});
    // Keys 13 ('q') and 26 ('a') play the one sound, held as long as pressed.
    for (int key : {13, 26}) setup().keys[key].sampleIndex = 0;
    if (!main->GetCommands().LoadSoundFolder(MakeKit("Kit", 1))) return false;
    for (int key : {13, 26}) setup().keys[key].playMode = play_mode::kGate;
    window.windowFocused = true;
    return true;
  }
  void Send(InputSource source, InputCommandKind kind, int key, int value = 0) {
    Later();
    main->OnInput(source, InputCommand{kind, key, value});
  }
  void Press(KeyMessageKind kind, int vk, bool repeat = false) {
    Later();
    Key(kind, vk, repeat);
  }
  // A recording keeps nothing of a release at its very start: time passes
  // between one action and the next, as it does for a player.
  void Later() { time.counter += 50000; }
  std::vector<std::tuple<int, int, int>> Recorded() {
    const Performance& p = main->GetPerformance();
    std::vector<std::tuple<int, int, int>> out;
    for (int i = 0; i <= p.lastIndex; ++i) out.emplace_back(p.events[i].key, p.events[i].type, p.events[i].value);
    return out;
  }
};

TEST(BackgroundKeys, KeysFromBesideTheWindowPlayAndRecordExactlyAsTheKeyboardsDo) {
  InputRig keys;
  ASSERT_TRUE(keys.StartWithInput());
  keys.Command(command_id::kRecord);
  keys.Press(KeyMessageKind::KeyDown, 'Q');
  keys.Press(KeyMessageKind::KeyDown, 'A');
  keys.Press(KeyMessageKind::KeyDown, 'A', true);
  keys.Press(KeyMessageKind::KeyUp, 'Q');
  keys.Press(KeyMessageKind::KeyUp, 'A');

  for (InputSource source : {InputSource::BackgroundKeys, InputSource::Remote, InputSource::Osc}) {
    InputRig remote;
    ASSERT_TRUE(remote.StartWithInput());
    remote.Command(command_id::kRecord);
    remote.Send(source, InputCommandKind::Press, 13);
    EXPECT_TRUE(remote.ticks.needed) << "a sounding key needs the fade ticks";
    remote.Send(source, InputCommandKind::Press, 26);
    remote.Send(source, InputCommandKind::Press, 26);  // auto-repeat: no second start
    remote.Send(source, InputCommandKind::Release, 13);
    remote.Send(source, InputCommandKind::Release, 26);
    EXPECT_EQ(remote.Plays(13), 1);
    EXPECT_EQ(remote.Plays(26), 1);
    EXPECT_GT(remote.setup().keys[26].fadeOutLevel, 0) << "the gate key fades out at its release";
    ASSERT_EQ(std::get<1>(keys.Recorded().back()), event_type::kKeyUp);
    EXPECT_EQ(remote.Recorded(), keys.Recorded());
  }
}

TEST(BackgroundKeys, TheChordsModifiersNeitherMuteNorHideTheRelease) {
  // With Ctrl+Alt held (part of a chord), the keyboard's press would mute
  // and its release go unrecorded; from beside the window neither happens.
  InputRig rig;
  ASSERT_TRUE(rig.StartWithInput());
  rig.window.modifiers.alt = true;
  rig.window.modifiers.ctrl = true;
  rig.Command(command_id::kRecord);
  rig.Send(InputSource::BackgroundKeys, InputCommandKind::Press, 26);
  EXPECT_EQ(rig.setup().keys[26].muted, 0);
  EXPECT_EQ(rig.Plays(26), 1);
  rig.Send(InputSource::BackgroundKeys, InputCommandKind::Release, 26);
  const auto recorded = rig.Recorded();
  ASSERT_EQ(recorded.size(), 4u);  // master volume, press, its pan, release
  EXPECT_EQ(recorded[1], std::make_tuple(26, int{event_type::kKeyDown}, 0));
  EXPECT_EQ(recorded[3], std::make_tuple(26, int{event_type::kKeyUp}, 0));
  // The window's own keys still ask the modifiers.
  rig.Key(KeyMessageKind::SysKeyDown, 'Q');
  EXPECT_NE(rig.setup().keys[13].muted, 0);
}

TEST(BackgroundKeys, KillAllAndTheMasterVolumeTakeTheKillButtonsAndTheDialsPaths) {
  InputRig rig;
  ASSERT_TRUE(rig.StartWithInput());
  rig.Send(InputSource::Remote, InputCommandKind::Press, 13);
  rig.Send(InputSource::Osc, InputCommandKind::Press, 26);
  ASSERT_TRUE(rig.engine().IsSounding(13));
  EXPECT_EQ(rig.main->SoundingKeys(), (std::vector<int>{13, 26}));
  rig.Send(InputSource::BackgroundKeys, InputCommandKind::KillAll, -1);
  EXPECT_FALSE(rig.engine().IsSounding(13));
  EXPECT_FALSE(rig.engine().IsSounding(26));
  EXPECT_TRUE(rig.main->SoundingKeys().empty());
  rig.Send(InputSource::Remote, InputCommandKind::MasterVolume, -1, 70);
  EXPECT_EQ(rig.setup().masterVolume, 70);
  EXPECT_EQ(rig.panel().GetMasterVolumeDial().GetValue(), 70);
}

TEST(BackgroundKeys, OffUntilTurnedOnAndTheCommandLineSetsOneRun) {
  InputRig rig;
  ASSERT_TRUE(rig.StartWithInput());
  ASSERT_EQ(rig.input.applied.size(), 1u);
  EXPECT_FALSE(rig.input.applied[0].backgroundKeys);
  EXPECT_FALSE(rig.input.applied[0].osc);

  std::string error;
  ASSERT_EQ(ParseInputOption("--background-keys=ctrl+shift", &rig.options, &error), OptionResult::Taken);
  ASSERT_EQ(ParseInputOption("--osc-port=9123", &rig.options, &error), OptionResult::Taken);
  ASSERT_TRUE(rig.StartWithInput());
  const InputSettings& run = rig.input.applied.back();
  EXPECT_TRUE(run.backgroundKeys);
  EXPECT_EQ(run.chord, (ModifierChord{true, false, true, false}));
  EXPECT_TRUE(run.osc);
  EXPECT_EQ(run.oscPort, 9123);
  EXPECT_FALSE(LoadInputSettings(rig.settings).backgroundKeys) << "one run's options are not stored";
}

TEST(BackgroundKeys, TheDialogsChoiceIsAppliedStoredAndLetsGoOfKeysHeldThroughTheOldChord) {
  InputRig rig;
  ASSERT_TRUE(rig.StartWithInput());
  rig.input.status.backgroundMethod = "X11 key grabs";
  rig.input.status.problems = {"w: another program holds Ctrl+Alt+Super+W"};
  rig.input.status.remoteName = "invalid.tessarine.tessarine";
  rig.input.status.oscIgnored = 3;
  rig.dialog.change = [](BackgroundKeysChoice& c) {
    c.enabled = true;
    c.osc = true;
    c.oscPort = 9200;
  };
  rig.Command(command_id::kBackgroundKeys);
  EXPECT_FALSE(rig.dialog.shown.enabled);
  EXPECT_TRUE(rig.dialog.shown.ctrl && rig.dialog.shown.alt && rig.dialog.shown.super && !rig.dialog.shown.shift)
      << "the default chord is shown";
  EXPECT_EQ(rig.dialog.reported.problems, rig.input.status.problems);
  EXPECT_EQ(rig.dialog.reported.killKey, "Backspace");
  EXPECT_NE(rig.dialog.reported.remote.find("invalid.tessarine.tessarine"), std::string::npos);
  EXPECT_NE(rig.dialog.reported.osc.find("3 messages ignored"), std::string::npos) << rig.dialog.reported.osc;
  ASSERT_EQ(rig.input.applied.size(), 2u);
  EXPECT_TRUE(rig.input.applied.back().backgroundKeys);
  EXPECT_EQ(rig.input.applied.back().oscPort, 9200);
  EXPECT_TRUE(LoadInputSettings(rig.settings).backgroundKeys);
  EXPECT_EQ(LoadInputSettings(rig.settings).oscPort, 9200);

  // A key held through the chord, then the chord changes: it is released.
  rig.Send(InputSource::BackgroundKeys, InputCommandKind::Press, 26);
  rig.Send(InputSource::Remote, InputCommandKind::Press, 13);
  rig.dialog.change = [](BackgroundKeysChoice& c) { c.super = false; };
  rig.Command(command_id::kBackgroundKeys);
  EXPECT_GT(rig.setup().keys[26].fadeOutLevel, 0);
  EXPECT_EQ(rig.setup().keys[13].fadeOutLevel, 0) << "the remote's key is not the chord's";
  EXPECT_EQ(rig.input.applied.back().chord, (ModifierChord{true, true, false, false}));
}

TEST(BackgroundKeys, AChordWithoutModifiersOrACancelChangesNothing) {
  InputRig rig;
  ASSERT_TRUE(rig.StartWithInput());
  rig.dialog.change = [](BackgroundKeysChoice& c) {
    c.enabled = true;
    c.ctrl = c.alt = c.shift = c.super = false;
  };
  rig.Command(command_id::kBackgroundKeys);
  EXPECT_EQ(rig.input.applied.back().chord, kDefaultChord) << "plain keys are never taken";

  rig.dialog.accept = false;
  rig.dialog.change = [](BackgroundKeysChoice& c) { c.osc = true; };
  const std::size_t before = rig.input.applied.size();
  rig.Command(command_id::kBackgroundKeys);
  EXPECT_EQ(rig.input.applied.size(), before);
  EXPECT_FALSE(rig.main->GetInputSettings().osc);
}

TEST(BackgroundKeys, TheMenuItemEndsTheFunctionMenu) {
  const std::vector<MenuItem> items = MenuResource(menu_id::kFunctionMenu);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().id, command_id::kBackgroundKeys);
  EXPECT_EQ(items.back().text, "Background Keys...");
  EXPECT_EQ(command_id::kBackgroundKeys, 32785);
}

}  // namespace
}  // namespace tessarine::window_test
