// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/WindowRig.h"
#include "colors/ColorScheme.h"
#include "panel/CommandBar.h"

namespace tessarine::window_test {
namespace {

using namespace fakes;

using namespace command_id;

// Drives the main window's menus and commands through a test rig and checks what the user would
// see or find stored. A test opens a menu through the command bar, a simulated click or a command
// id, and the fake menu host records what was shown. Choices queued in the host beforehand stand
// for the user's pick, which then runs as a command. Gray, check and text states are read from the
// menu as last opened, so a test must open it again after changing state. Calling Start again on
// the same rig plays the part of a restart, with the rig's settings carried over.
struct MenuRig : WindowRig {
  MenuRig() { EXPECT_TRUE(Start()); }
  // Looks an item up in the fake menu host by command id. A missing id fails the test but returns
  // a blank item instead of dereferencing null, so the remaining checks still run and the failure
  // message carries the id.
  const MenuItem& Item(int id) {
    const MenuItem* item = menus.Find(id);
    EXPECT_NE(item, nullptr) << id;
    static const MenuItem none;
    return item ? *item : none;
  }
  // A press and a release at the same point, both sent through the window's own mouse handling, so
  // the button reacts as it would to a real click.
  void Click(int x, int y) {
    main->OnMouse(MouseMessage::LeftDown, x, y);
    main->OnMouse(MouseMessage::LeftUp, x, y);
  }
};

TEST(Menus, ResourceTextsIdsAndSeparatorsInOrder) {
  struct Case {
    int menu;
    std::vector<std::pair<int, std::string>> items;  // id 0: separator
  };
  const Case cases[] = {
      {menu_id::kFileMenu,
       {{kOpenSetup, "Open Setup...\tCtrl+O"},
        {kImportSounds, "Import Sounds...\tCtrl+I"},
        {0, ""},
        {kSaveSetup, "Save Setup...\tCtrl+S"},
        {kSaveSetupAs, "Save Setup As..."},
        {0, ""},
        {kChangeColor, "&Change Color\tF12"},
        {kAbout, "About Tessarine..."},
        {0, ""},
        {kExit, "Exit\tCtrl+Q"}}},
      {menu_id::kEditMenu, {{kUndo, "&Undo\tCtrl+Z"}, {0, ""}, {kCopy, "&Copy\tCtrl+C"}, {kPaste, "&Paste\tCtrl+V"}}},
      {menu_id::kFunctionMenu,
       {{kRecord, "Record\tCtrl+R"},
        {kPlayRecording, "Play Recording\tCtrl+P"},
        {kUseHighResTimer, "Use High-Res Timer"},
        {0, ""},
        {kQuickFade, "Quick Fade In/Out"},
        {0, ""},
        {kKillAllSounds, "Kill All Sounds\tCtrl+K"},
        {0, ""},
        {kSoundOutput, "Sound Output..."},
        {kMidiInput, "MIDI Input..."},
        {kStartAtOnce, "Start Sounds at Once"},
        {kMicrophone, "Microphone..."},
        {kBackgroundKeys, "Background Keys..."}}},
      {menu_id::kColorMenu,
       {{kCopyColors, "Copy Colors\tCtrl+C"},
        {command_id::kPasteColors, "Paste Colors\tCtrl+V"},
        {0, ""},
        {kSetAsDefault, "Set As Default"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    const auto items = MenuResource(c.menu);
    // This has to be an ASSERT: the loop below indexes the expected list by the menu's size, so a
    // menu with extra items would read past its end.
    ASSERT_EQ(items.size(), c.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].separator, c.items[i].first == 0);
      EXPECT_EQ(items[i].id, c.items[i].first);
      EXPECT_EQ(items[i].text, c.items[i].second);
    }
  }
  // Indexes count separators too: in the Function menu, entry 3 is a separator and entry 4 is
  // Quick Fade. In the colour menu, entry 1 is Paste Colors. Both flags come from the resource
  // itself, before any opening adjusts them.
  EXPECT_TRUE(MenuResource(menu_id::kFunctionMenu)[4].checked);
  EXPECT_TRUE(MenuResource(menu_id::kColorMenu)[1].grayed);
}

TEST(Menus, FileMenuDropsUnderItsButtonWithSaveGrayedUntilModified) {
  MenuRig rig;
  rig.bar().OpenFileMenu();
  ASSERT_EQ(rig.menus.shown.size(), 1u);
  EXPECT_EQ(rig.menus.shown[0].x, 0);
  EXPECT_EQ(rig.menus.shown[0].y, 19);
  EXPECT_TRUE(rig.Item(kSaveSetup).grayed);
  EXPECT_FALSE(rig.Item(kSaveSetupAs).grayed);
  // The flag alone does not alter the menu already recorded; the gray state is worked out on
  // opening, hence the second OpenFileMenu.
  rig.setup().modified = true;
  rig.bar().OpenFileMenu();
  EXPECT_FALSE(rig.Item(kSaveSetup).grayed);
}

TEST(Menus, CtrlSSavesAlthoughTheMenuItemIsGrayed) {
  MenuRig rig;
  // A path is set in advance so that the save has somewhere to go; the empty list of file
  // questions below confirms no dialog was needed. The setup is unmodified here, so the shortcut
  // does not depend on the item's gray state.
  rig.setup().filePath = rig.scratch.Sub("a.tsn");
  rig.window.windowFocused = true;
  rig.Key(KeyMessageKind::KeyDown, 'S', false, true);
  EXPECT_TRUE(std::filesystem::exists(rig.setup().filePath));
  EXPECT_TRUE(rig.files.asked.empty());
}

TEST(Menus, UndoItemFollowsTheUndoState) {
  MenuRig rig;
  rig.bar().OpenEditMenu();
  EXPECT_EQ(rig.menus.shown[0].x, 42);
  // The resource text is "&Undo" with a mnemonic, but the opened menu shows plain "Undo": the text
  // is replaced at opening, even when there is nothing to undo.
  EXPECT_EQ(rig.Item(kUndo).text, "Undo\tCtrl+Z");
  EXPECT_TRUE(rig.Item(kUndo).grayed);
  rig.main->SaveUndo();
  rig.bar().OpenEditMenu();
  EXPECT_EQ(rig.Item(kUndo).text, "Undo\tCtrl+Z");
  EXPECT_FALSE(rig.Item(kUndo).grayed);
  // Undoing once turns the same item into Redo, still under the same command id and enabled, so a
  // second run would go the other way.
  rig.Command(kUndo);
  rig.bar().OpenEditMenu();
  EXPECT_EQ(rig.Item(kUndo).text, "Redo\tCtrl+Z");
  EXPECT_FALSE(rig.Item(kUndo).grayed);
}

TEST(Menus, RecordAndPlaySwapTheirTextsAndGrayEachOther) {
  MenuRig rig;
  rig.bar().OpenFunctionMenu();
  EXPECT_EQ(rig.menus.shown[0].x, 85);
  EXPECT_EQ(rig.Item(kRecord).text, "Record\tCtrl+R");
  EXPECT_FALSE(rig.Item(kPlayRecording).grayed);

  rig.Command(kRecord);
  // Recording is already running when this choice is queued. The menu is built first, so it shows
  // "Stop Recording" and a grayed Play; only then does the queued choice run and end the
  // recording. The recorded text therefore describes the state before the choice.
  rig.menus.choices.push_back(kRecord);
  rig.bar().OpenFunctionMenu();
  EXPECT_EQ(rig.Item(kRecord).text, "Stop Recording\tCtrl+R");
  EXPECT_TRUE(rig.Item(kPlayRecording).grayed);
  EXPECT_FALSE(rig.main->GetPerformance().recording);  // the chosen item stopped it

  rig.Command(kPlayRecording);
  ASSERT_TRUE(rig.main->GetPerformance().playing);
  rig.bar().OpenFunctionMenu();
  EXPECT_EQ(rig.Item(kPlayRecording).text, "Stop Playing\tCtrl+P");
  EXPECT_TRUE(rig.Item(kRecord).grayed);
  rig.Command(kPlayRecording);
  EXPECT_FALSE(rig.main->GetPerformance().playing);
}

TEST(Menus, ARecordingIsAChangeTheSaveQuestionAsksAbout) {
  MenuRig rig;
  ASSERT_FALSE(rig.setup().modified);
  // Starting to record is enough to mark the setup modified; the second command stops it, and Save
  // Setup stays available afterwards.
  rig.Command(kRecord);
  EXPECT_TRUE(rig.setup().modified);
  rig.Command(kRecord);
  rig.bar().OpenFileMenu();
  EXPECT_FALSE(rig.Item(kSaveSetup).grayed);
}

TEST(Menus, QuickFadeIsCheckedAtStartAndTogglingDoesNotMarkModified) {
  MenuRig rig;
  rig.bar().OpenFunctionMenu();
  EXPECT_TRUE(rig.Item(kQuickFade).checked);
  EXPECT_TRUE(rig.Item(kUseHighResTimer).checked);
  rig.Command(kQuickFade);
  EXPECT_EQ(rig.setup().quickFade, 0);
  EXPECT_FALSE(rig.setup().modified);
  rig.bar().OpenFunctionMenu();
  EXPECT_FALSE(rig.Item(kQuickFade).checked);
  rig.setup().quickFade = 5;  // anything but 0 counts as on, and toggles to 0
  rig.Command(kQuickFade);
  EXPECT_EQ(rig.setup().quickFade, 0);
}

TEST(Menus, MenuButtonIsOnExactlyWhileItsMenuIsOpen) {
  MenuRig rig;
  bool onWhileOpen = false;
  // The hook runs while the menu is being tracked, the only moment the button can be seen on. By
  // the time Click returns the menu has closed and the button is off again, so a check after the
  // click could not tell.
  rig.menus.onTrack = [&] { onWhileOpen = rig.bar().EditMenuButton().IsOn(); };
  rig.Click(50, 5);  // the Edit button
  ASSERT_EQ(rig.menus.shown.size(), 1u);
  EXPECT_EQ(rig.menus.shown[0].items.size(), MenuResource(menu_id::kEditMenu).size());
  EXPECT_TRUE(onWhileOpen);
  EXPECT_FALSE(rig.bar().FileMenuButton().IsOn());
  EXPECT_FALSE(rig.bar().EditMenuButton().IsOn());
  EXPECT_FALSE(rig.bar().FunctionMenuButton().IsOn());
}

TEST(Menus, ColourMenuOpensAtThePointerAndLeavesTheButtonsOff) {
  MenuRig rig;
  rig.main->ToggleColorEditor();
  // The File button is switched on by hand first, so that finding it off at the end shows the
  // colour menu really cleared it.
  rig.bar().FileMenuButton().SetOn(true);
  rig.window.cursorX = 340;
  rig.window.cursorY = 20;
  rig.main->OnMouse(MouseMessage::RightDown, 340, 20);  // a swatch
  ASSERT_EQ(rig.menus.shown.size(), 1u);
  EXPECT_EQ(rig.menus.shown[0].x, 340);
  EXPECT_EQ(rig.menus.shown[0].y, 20);
  EXPECT_NE(rig.menus.Find(kCopyColors), nullptr);
  EXPECT_TRUE(rig.Item(command_id::kPasteColors).grayed);
  EXPECT_FALSE(rig.bar().FileMenuButton().IsOn());
}

TEST(Menus, PasteColorsIsOfferedForAnyTextOnTheClipboard) {
  MenuRig rig;
  // The text is deliberately no swatch list: the item is enabled by the presence of text, and
  // whether it parses is left to the paste itself.
  rig.clipboard.text = "hello";
  rig.bar().OpenColorMenu();
  EXPECT_FALSE(rig.Item(command_id::kPasteColors).grayed);
}

TEST(Menus, CommandOfAMenuButtonIdOpensItsMenu) {
  MenuRig rig;
  rig.Command(command_bar_id::kEditMenuButton);
  ASSERT_EQ(rig.menus.shown.size(), 1u);
  EXPECT_EQ(rig.menus.shown[0].x, 42);
  EXPECT_EQ(rig.menus.shown[0].y, 19);
  EXPECT_NE(rig.menus.Find(kUndo), nullptr);
}

TEST(Menus, AGrayedItemReportedAsChosenDoesNotRun) {
  MenuRig rig;
  rig.setup().filePath = rig.scratch.Sub("never.tsn");
  // The fake host hands back the queued choice whatever its state, so the command bar must itself
  // refuse a grayed item. If it ran the command, the file at this path would appear.
  rig.menus.choices.push_back(kSaveSetup);  // grayed: nothing modified
  rig.bar().OpenFileMenu();
  EXPECT_FALSE(std::filesystem::exists(rig.setup().filePath));
}

TEST(Commands, MenuCommandsRunAfterTheirButtonsClick) {
  const struct {
    const char* name;
    int buttonX;  // the File, Edit or Function button
    int command;
    bool editorOpenBefore;
  } cases[] = {{"Change Color from the File menu", 10, kChangeColor, false},
               {"Change Color with the editor open", 10, kChangeColor, true},
               {"Kill All Sounds from the Function menu", 90, kKillAllSounds, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRig rig;
    // With the editor open or closed beforehand, the result must be the same. If the queued
    // command ran before the button's handling, that handling would close the editor last and both
    // Change Color cases would fail.
    if (c.editorOpenBefore) rig.main->ToggleColorEditor();
    ASSERT_EQ(rig.panel().IsColorEditorVisible(), c.editorOpenBefore);
    rig.menus.choices.push_back(c.command);
    rig.Click(c.buttonX, 5);
    ASSERT_EQ(rig.menus.shown.size(), 1u);
    EXPECT_NE(rig.menus.Find(c.command), nullptr);
    // The button's own handling closes the editor; Change Color, run after
    // it, opens it; any other command leaves it closed.
    EXPECT_EQ(rig.panel().IsColorEditorVisible(), c.command == kChangeColor);
  }
}

TEST(Commands, AboutKillExitAndChangeColour) {
  MenuRig rig;
  rig.Command(kAbout);
  EXPECT_EQ(rig.about.shown, 1);
  rig.Command(kChangeColor);
  EXPECT_TRUE(rig.panel().IsColorEditorVisible());
  rig.setup().modified = true;
  // The modified setup makes Exit ask, and the scripted Cancel answers. The close request is still
  // counted once, but the window must not be allowed to close.
  rig.questions.Script(QuestionDialog::kCancel);
  rig.Command(kExit);
  EXPECT_EQ(rig.window.closeRequests, 1);
  EXPECT_FALSE(rig.closeAllowed);
  EXPECT_EQ(rig.questions.asked.size(), 1u);
}

TEST(Commands, KillAllSoundsStopsEveryKey) {
  MenuRig rig;
  rig.setup().keys[13].sampleIndex = 0;
  ASSERT_TRUE(rig.main->GetCommands().LoadSoundFolder(rig.MakeKit("Kit", 1)));
  rig.window.windowFocused = true;
  rig.Key(KeyMessageKind::KeyDown, 'Q');
  // Confirms that Q really started key 13; without this, the check after Ctrl+K would pass on a
  // key that never sounded.
  ASSERT_TRUE(rig.main->GetEngine().IsSounding(13));
  rig.Key(KeyMessageKind::KeyDown, 'K', false, true);
  EXPECT_FALSE(rig.main->GetEngine().IsSounding(13));
}

TEST(Commands, HighResTimerChoiceIsStoredAndSurvivesARestart) {
  MenuRig rig;
  rig.Command(kUseHighResTimer);
  EXPECT_FALSE(rig.setup().highResTimer);
  EXPECT_FALSE(rig.main->GetTimer().useTsc);
  EXPECT_EQ((rig.settings.values[{"Pellucidor\\data\\8", "highResTimer"}]), "off");
  // Starting again reads the choice back from the stored settings, so the timer must still be off
  // before the command switches it on once more.
  ASSERT_TRUE(rig.Start());
  EXPECT_FALSE(rig.setup().highResTimer);
  rig.Command(kUseHighResTimer);
  EXPECT_EQ((rig.settings.values[{"Pellucidor\\data\\8", "highResTimer"}]), "on");
}

// Off at first; the menu item turns it on and off, shows it by its check
// mark and stores it; --start-at-once turns it on for one run and stores
// nothing. Only a stored "on" means on.
TEST(Commands, StartSoundsAtOnceIsStoredAndSurvivesARestart) {
  const std::pair<std::string, std::string> slot{"Tessarine\\data\\8", "startAtOnce"};
  MenuRig rig;
  rig.setup().keys[26].sampleIndex = 0;
  ASSERT_TRUE(rig.main->GetCommands().LoadSoundFolder(rig.MakeKit("Kit", 1)));
  rig.window.windowFocused = true;
  // Presses A, which plays key 26, and reads the buffer's volume straight after the press, before
  // any fade step. Releasing and then stopping the key leaves it silent, so the next measurement
  // begins with a fresh start and not with a key still fading.
  auto volumeAtPress = [&rig] {
    rig.Key(KeyMessageKind::KeyDown, 'A');
    const std::int32_t v = static_cast<fakes::FakeBuffer*>(rig.engine().Voice(26))->state->volume;
    rig.Key(KeyMessageKind::KeyUp, 'A');
    rig.engine().StopKey(26);
    return v;
  };
  rig.bar().OpenFunctionMenu();
  EXPECT_FALSE(rig.Item(kStartAtOnce).checked);
  // With the option off, the sound starts at the minimum volume and fades in. With it on, the same
  // reading further down must equal the key's own level. No setting has been written yet, so the
  // default does not store itself.
  EXPECT_EQ(volumeAtPress(), ds::kVolumeMin);
  EXPECT_EQ(rig.settings.values.count(slot), 0u);

  // Cleared so that a flag found set afterwards can only come from the command.
  rig.setup().modified = false;
  rig.Command(kStartAtOnce);
  EXPECT_EQ(rig.settings.values[slot], "on");
  EXPECT_FALSE(rig.setup().modified);  // a preference, not the setup's
  rig.bar().OpenFunctionMenu();
  EXPECT_TRUE(rig.Item(kStartAtOnce).checked);
  EXPECT_EQ(volumeAtPress(), rig.engine().LevelToVolume(rig.setup().keys[26].volume));

  ASSERT_TRUE(rig.Start());
  EXPECT_TRUE(rig.engine().StartsAtOnce());
  rig.Command(kStartAtOnce);
  EXPECT_EQ(rig.settings.values[slot], "off");
  EXPECT_FALSE(rig.engine().StartsAtOnce());

  // The stored value is compared exactly: upper case and a trailing space both count as off, as
  // does any other word tried here.
  for (const char* stored : {"off", "ON", "yes", "on "}) {
    rig.settings.values[slot] = stored;
    ASSERT_TRUE(rig.Start());
    EXPECT_FALSE(rig.engine().StartsAtOnce()) << stored;
  }
  // The last loop pass left "on " stored, which alone means off. The option therefore has to
  // override the stored value, and the final check shows that it did not rewrite it.
  rig.startAtOnce = true;  // the command line's option
  ASSERT_TRUE(rig.Start());
  EXPECT_TRUE(rig.engine().StartsAtOnce());
  rig.bar().OpenFunctionMenu();
  EXPECT_TRUE(rig.Item(kStartAtOnce).checked);
  EXPECT_EQ(rig.settings.values[slot], "on ");  // left as it was
}

TEST(Commands, ColoursCopyPasteAndDefaultSurvivesARestart) {
  MenuRig rig;
  rig.Command(kCopyColors);
  const std::string builtIn =
      "Tessarine Color Swatches:\r\n124,255,66\r\n0,198,30\r\n0,96,0\r\n0,61,7\r\n0,0,0";
  ASSERT_TRUE(rig.clipboard.text.has_value());
  EXPECT_EQ(*rig.clipboard.text, builtIn);
  EXPECT_TRUE(rig.clipboard.HasFormat(kColorClipboardFormat));

  rig.clipboard.text = "Tessarine Color Swatches:\r\n1,2,3\r\n4,5,6\r\n7,8,9\r\n10,11,12\r\n13,14,15";
  rig.Command(command_id::kPasteColors);
  // Red goes into the low byte: 1,2,3 becomes 0x030201, and the fifth line, 13,14,15, becomes
  // 0x0F0E0D.
  EXPECT_EQ(rig.setup().colors[0], 0x030201u);
  EXPECT_EQ(rig.setup().colors[4], 0x0F0E0Du);

  // Text that is no swatch text changes nothing, and the panel is still re-applied.
  const int redrawsBefore = static_cast<int>(rig.window.invalidations.size());
  rig.clipboard.text = "not colours";
  rig.Command(command_id::kPasteColors);
  EXPECT_EQ(rig.setup().colors[0], 0x030201u);
  EXPECT_GT(static_cast<int>(rig.window.invalidations.size()), redrawsBefore);

  rig.Command(kSetAsDefault);
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.setup().colors[0], 0x030201u);
  // The base colour is the third swatch, 7,8,9, which packs to 0x090807. It comes back after the
  // restart along with the swatches.
  EXPECT_EQ(rig.main->GetBaseColor(), 0x090807u);
}

TEST(Commands, SoundOutputStoresTheTidiedChoiceForTheNextStart) {
  MenuRig rig;
  rig.soundOutput.answer = {"pulse", "Null Output", 128};
  rig.Command(kSoundOutput);
  ASSERT_EQ(rig.soundOutput.asked, 1);
  // The dialog shows every offered API and the running output's figures,
  // starting from nothing stored.
  EXPECT_EQ(rig.soundOutput.shownCount, 2u);
  EXPECT_EQ(rig.soundOutput.shownStatus.xruns, 3);
  EXPECT_EQ(rig.soundOutput.shownStatus.latencyFrames, 256);
  EXPECT_EQ(rig.soundOutput.shownChoice, SoundOutputChoice{});
  EXPECT_FALSE(rig.setup().modified);

  // After a restart the dialog opens at what was stored; JACK sets its own
  // block size, so a size chosen with it is not kept.
  ASSERT_TRUE(rig.Start());
  rig.soundOutput.answer = {"jack", "system", 512};
  rig.Command(kSoundOutput);
  EXPECT_EQ(rig.soundOutput.shownChoice, (SoundOutputChoice{"pulse", "Null Output", 128}));
  // From here the dialog is cancelled. Its answer of pulse with 64 frames must be dropped, so the
  // next opening, after another restart, still shows jack and system.
  rig.soundOutput.accept = false;
  rig.soundOutput.answer = {"pulse", "", 64};
  rig.Command(kSoundOutput);
  // The size of 512 chosen with JACK comes back as 0, while the device name is kept.
  EXPECT_EQ(rig.soundOutput.shownChoice, (SoundOutputChoice{"jack", "system", 0}));
  ASSERT_TRUE(rig.Start());
  rig.Command(kSoundOutput);
  EXPECT_EQ(rig.soundOutput.shownChoice, (SoundOutputChoice{"jack", "system", 0}));  // a cancel stores nothing
}

// An accepted choice plays at once; one that does not open is said in a note
// and the window plays on as it was.
TEST(Commands, SoundOutputPutsTheChoiceIntoEffectAndSaysWhenItDoesNotOpen) {
  MenuRig rig;
  rig.soundOutput.answer = {"pulse", "Null Output", 128};
  rig.Command(kSoundOutput);
  EXPECT_EQ(rig.soundOutput.used, (std::vector<SoundOutputChoice>{{"pulse", "Null Output", 128}}));
  EXPECT_TRUE(rig.notes.notes.empty());

  rig.soundOutput.answer = {"jack", "", 0};
  // The fake now reports that the output could not be opened, with a reason. The note must contain
  // that reason, though its other wording is left free.
  rig.soundOutput.useResult = false;
  rig.soundOutput.useWhy = "the JACK server is not running";
  rig.Command(kSoundOutput);
  ASSERT_EQ(rig.notes.notes.size(), 1u);
  EXPECT_NE(rig.notes.notes[0].find("the JACK server is not running"), std::string::npos) << rig.notes.notes[0];
  EXPECT_FALSE(rig.setup().modified);
}

}  // namespace
}  // namespace tessarine::window_test
