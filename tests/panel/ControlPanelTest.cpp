// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>

#include "colors/ColorScheme.h"
#include "fakes/PanelFakes.h"
#include "panel/ControlPanel.h"
#include "platform/SystemColors.h"
#include "setup/Setup.h"
#include "widgets/MBar.h"
#include "widgets/WidgetRegistry.h"

namespace tessarine::fakes {
namespace {

using namespace fakes;

// Builds a whole ControlPanel on a fake host and checks it from outside: which control a click
// reaches, what values, ranges and colours the parts hold, and which pixels a paint leaves. Each
// test gets its own host, setup and panel; the host also serves as the maker of child controls,
// and its edits and lists, keyed by id, show what the panel wrote to them. The parts of a dial are
// found by offset from its id: 1 up arrow, 2 down arrow, 3 number field, 4 bar. Colours go in
// through ApplyColors, which passes them to the controls and keeps them in the setup.
class ControlPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This pointer lives outside the fixture, so a capture left by an earlier test could otherwise
    // take this test's mouse events.
    capturedWidget = nullptr;
    panel = std::make_unique<ControlPanel>(&host, ControlPanelServices{.children = &host, .setup = &setup});
  }

  // The panel holds pointers to host and setup. Members are destroyed in reverse order, so both
  // must stay declared before it to outlive it.
  FakePanelHost host;
  tessarine::Setup setup;
  std::unique_ptr<ControlPanel> panel;
};

TEST_F(ControlPanelTest, ClicksLandOnTheControlsOfTheLayout) {
  // Each point is paired with the id of the part that must answer, and 0 stands for no control. In
  // the groups the first button is id + 1, so play mode 3 is + 4 and the last of five swatches +
  // 5; keys count from kFirstKey itself, up to + 46.
  struct Case {
    int x, y;
    int id;
    const char* what;
  } cases[] = {
      {20, 120, control_id::kPitchBendBar, "pitch-bend strip"},
      {400, 260, control_id::kKillButton, "kill button"},
      {10, 5, control_id::kFileMenuButton, "file menu"},
      {50, 5, control_id::kEditMenuButton, "edit menu"},
      {120, 5, control_id::kFunctionMenuButton, "function menu"},
      {305, 78, control_id::kMuteButton, "mute button"},
      {193, 50, control_id::kPitchDial + 4, "pitch dial bar"},
      {242, 100, control_id::kFineTuneDial + 1, "fine tune up arrow"},
      {291, 108, control_id::kVolumeDial + 2, "volume down arrow"},
      {40, 52, control_id::kPanBar + 4, "pan bar"},
      {24, 220, control_id::kMasterVolumeDial + 4, "master volume bar"},
      {10, 102, control_id::kBendShiftSpin + 1, "bend shift up arrow"},
      {51, 111, control_id::kBendRangeSpin + 2, "bend range down arrow"},
      {100, 40, control_id::kPlayModeGroup + 1, "play mode 0"},
      {135, 77, control_id::kPlayModeGroup + 4, "play mode 3"},
      {8, 160, control_id::kFirstKey, "grave accent key"},
      {380, 160, control_id::kFirstKey + 12, "= key"},
      {55, 190, control_id::kFirstKey + 13, "q key"},
      {365, 252, control_id::kFirstKey + 46, "/ key"},
      {335, 10, control_id::kColorEditorBackground, "colour editor background"},
      {420, 20, control_id::kSwatchGroup + 5, "last swatch"},
      {340, 37, control_id::kRedSlider + 4, "red slider over the editor background"},
      {340, 53, control_id::kBlueSlider + 4, "blue slider"},
      {350, 70, control_id::kPickColorButton, "pick colour button"},
      {412, 70, control_id::kRandomSchemeButton, "random scheme button"},
      {200, 300, 0, "outside the window"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host.Route(EventRightDown, c.x, c.y), c.id) << c.what;
  }
}

TEST_F(ControlPanelTest, HiddenColorEditorTakesNoClicksAndTheHiddenMasterPitchDialNone) {
  panel->HideColorEditor();
  EXPECT_FALSE(panel->IsColorEditorVisible());
  // The point over the red slider must reach neither the slider nor the editor background beneath
  // it.
  EXPECT_EQ(host.Route(EventRightDown, 340, 37), 0);
  EXPECT_EQ(host.Route(EventRightDown, 335, 10), 0);
  EXPECT_EQ(host.Route(EventRightDown, 350, 70), 0);
  // The master pitch dial lies beside the master volume dial and never answers.
  EXPECT_FALSE(panel->GetMasterPitchDial().IsVisible());
  // (33, 220) lies inside this dial's bar, which starts at x 31, is 7 wide and runs from y 189 to
  // 261. A 0 here therefore comes from the dial being hidden, not from a miss.
  EXPECT_EQ(host.Route(EventRightDown, 33, 220), 0);
  panel->ShowColorEditor();
  // Showing the editor again must bring the slider back in front of its background.
  EXPECT_EQ(host.Route(EventRightDown, 340, 37), control_id::kRedSlider + 4);
}

TEST_F(ControlPanelTest, DialsStartWithTheirBuildingValues) {
  struct Case {
    MDial& dial;
    int value;
    const char* what;
  } cases[] = {
      {panel->GetPitchDial(), 0, "pitch"},
      {panel->GetFineTuneDial(), 0, "fine tune"},
      {panel->GetVolumeDial(), 70, "volume"},
      {panel->GetBendShiftSpin(), 20, "bend shift held at its maximum"},
      {panel->GetBendRangeSpin(), 48, "bend range held at its maximum"},
      {panel->GetPanBar(), 64, "pan"},
      {panel->GetMasterVolumeDial(), 100, "master volume"},
      {panel->GetMasterPitchDial(), 67, "master pitch held at its maximum"},
  };
  // The starting value is separate from the default value in the next test: pan starts at 64 with
  // a default of 100, and master volume at 100 with a default of 0. The bend shift, bend range and
  // master pitch dials start at 20, 48 and 67, the top of their ranges.
  for (const Case& c : cases) EXPECT_EQ(c.dial.GetValue(), c.value) << c.what;
  // The number fields must show the value right after building, before anything has changed it.
  EXPECT_EQ(host.edits.at(control_id::kVolumeDial + 3)->text, "70");
  EXPECT_EQ(host.edits.at(control_id::kBendShiftSpin + 3)->text, "20");
}

TEST_F(ControlPanelTest, DialsTakeTheirRangesStepsAndBars) {
  struct Case {
    MDial& dial;
    int minimum, defaultValue, maximum, fastStep;
    Rect bar;  // empty: no bar
    bool horizontal;
  } cases[] = {
      {panel->GetPitchDial(), -59, 0, 67, 12, RectFromSize(190, 3, 7, 93), false},
      {panel->GetFineTuneDial(), -100, 0, 100, 10, RectFromSize(239, 3, 7, 93), false},
      {panel->GetVolumeDial(), 0, 70, 100, 10, RectFromSize(288, 3, 7, 93), false},
      {panel->GetBendShiftSpin(), 1, 10, 20, 1, Rect{}, false},
      {panel->GetBendRangeSpin(), 0, 0, 48, 12, Rect{}, false},
      {panel->GetPanBar(), 1, 100, 200, 10, RectFromSize(18, 48, 47, 9), true},
      {panel->GetMasterVolumeDial(), 0, 0, 100, 10, RectFromSize(21, 189, 7, 72), false},
      {panel->GetMasterPitchDial(), -59, 0, 67, 12, RectFromSize(31, 189, 7, 72), false},
      {panel->GetRedSlider(), 0, 0, 255, 1, RectFromSize(336, 35, 100, 7), true},
      {panel->GetBlueSlider(), 0, 0, 255, 1, RectFromSize(336, 51, 100, 7), true},
  };
  for (const Case& c : cases) {
    const int id = c.dial.GetId();
    EXPECT_EQ(c.dial.GetMinimum(), c.minimum) << id;
    EXPECT_EQ(c.dial.GetDefaultValue(), c.defaultValue) << id;
    EXPECT_EQ(c.dial.GetMaximum(), c.maximum) << id;
    EXPECT_EQ(c.dial.GetFastStep(), c.fastStep) << id;
    // An empty rectangle in the table stands for a dial without a bar. Such a dial must say so,
    // and its bar is not asked for below.
    EXPECT_EQ(c.dial.HasBar(), !c.bar.IsEmpty()) << id;
    if (c.dial.HasBar()) {
      EXPECT_EQ(c.dial.GetBar().GetRect(), c.bar) << id;
      EXPECT_EQ(c.dial.GetBar().IsHorizontal(), c.horizontal) << id;
    }
  }
  EXPECT_EQ(panel->GetPanBar().GetBar().GetThumbSize(), 11);
  // The number field sits under the bar, which ends at y 189 + 72 = 261.
  EXPECT_EQ(host.edits.at(control_id::kMasterVolumeDial + 3)->rect, RectFromSize(28, 264, 22, 15));
  EXPECT_EQ(host.edits.at(control_id::kBendShiftSpin + 3)->rect, RectFromSize(14, 102, 22, 15));
}

TEST_F(ControlPanelTest, BuildingLeavesTheStatedSelectionsAndVisibility) {
  EXPECT_TRUE(panel->GetMuteButton().IsOn());
  // Selections count from 0, so 1 is the second play mode, the button with id kPlayModeGroup + 2.
  EXPECT_EQ(panel->GetPlayModeGroup().GetSelected(), 1);
  EXPECT_EQ(panel->GetSwatchGroup().GetSelected(), 0);
  EXPECT_EQ(panel->GetKeyGrid().GetSelected(), 0);
  // The button index counts from 0 and the picture name from 1, so button 3 shows picture 4.
  EXPECT_EQ(panel->GetPlayModeGroup().GetButton(3).GetUpBitmap().GetName(), "LOOPCTRL4UP");
  // This square holds the point (420, 20) that the click test expects to hit the last swatch.
  EXPECT_EQ(panel->GetSwatchGroup().GetButton(4).GetRect(), RectFromSize(416, 14, 20, 20));

  // Bars without arrows or number field keep those parts out of sight.
  for (MDial* dial : {&panel->GetPanBar(), &panel->GetRedSlider(), &panel->GetGreenSlider(),
                      &panel->GetBlueSlider()}) {
    // The parts are still built, only hidden. Looking up the number field with at() throws if it
    // was never created, so the field must exist as well.
    EXPECT_FALSE(dial->GetUpArrow().IsVisible()) << dial->GetId();
    EXPECT_FALSE(dial->GetDownArrow().IsVisible()) << dial->GetId();
    EXPECT_FALSE(host.edits.at(dial->GetId() + 3)->visible) << dial->GetId();
  }
  // The number field has to be hidden along with its dial, since it is a control of the host in
  // its own right.
  EXPECT_FALSE(host.edits.at(control_id::kMasterPitchDial + 3)->visible);
  EXPECT_TRUE(host.edits.at(control_id::kMasterVolumeDial + 3)->visible);
  EXPECT_TRUE(panel->IsColorEditorVisible());

  FakeEditControl* info = host.edits.at(control_id::kInfoField);
  // The text is set while the field is still hidden, so it is there when the field is first shown.
  EXPECT_EQ(info->text, "Tessarine 9.000");
  EXPECT_FALSE(info->visible);
  EXPECT_EQ(info->rect, RectFromSize(328, 95, 115, 15));
  // Just one control is kept out of the tab order. The size is asserted first because the next
  // line reads element 0.
  ASSERT_EQ(host.noTabStop.size(), 1u);
  EXPECT_EQ(host.noTabStop[0], info);

  FakeListBoxControl* list = host.lists.at(control_id::kSoundList);
  EXPECT_EQ(list->rect, RectFromSize(455, 2, 141, 278));
  // The list starts with one placeholder entry, which is selected, rather than empty.
  EXPECT_EQ(list->entries, (std::vector<std::string>{"No Sounds Loaded.wav"}));
  EXPECT_EQ(list->selection, 0);
}

TEST_F(ControlPanelTest, ChildControlsStartInTheBuildingSchemeColours) {
  // Derived from the system highlight colour in the same way as the expected panel colours, so no
  // fixed numbers are needed here.
  ColorScheme building;
  building.GenerateFromBase(kSystemHighlightColor);
  FakeListBoxControl* list = host.lists.at(control_id::kSoundList);
  // These pairs hold only after building. ApplyColors later gives the list its second colour on
  // its fourth, and the info field its second on its third.
  EXPECT_EQ(list->textColor, building.color1);
  EXPECT_EQ(list->backColor, building.color0);
  // The selection swaps the two list colours, and the info field starts with the swapped pair too.
  EXPECT_EQ(list->selectedTextColor, building.color0);
  EXPECT_EQ(list->selectedBackColor, building.color1);
  EXPECT_EQ(panel->GetInfoField().GetTextColor(), building.color0);
  EXPECT_EQ(panel->GetInfoField().GetBackColor(), building.color1);
}

// Red is in the low byte, so 0x0000FF is pure red. The first, second and fourth colours differ,
// which lets a single pixel tell thumb, background and filled part apart.
constexpr ColorRef kC1 = 0x0000FF;
constexpr ColorRef kC2 = 0x00AA00;
constexpr ColorRef kC3 = 0x00AA00;  // the same as C2: the background picture is then one colour
constexpr ColorRef kC4 = 0x333333;
constexpr ColorRef kC5 = 0x444444;

TEST_F(ControlPanelTest, RedThumbsAndUnpaintedEmptyPartsShowTheBackground) {
  panel->ApplyColors(kC1, kC2, kC3, kC4, kC5);
  // Master volume starts at 100 of 100. The other three bars need no change: pitch stands at 0 of
  // 67, fine tune at 0 of 100 and volume at 70 of 100.
  panel->GetMasterVolumeDial().SetValue(50);  // a full bar has no empty part
  host.Paint();
  // Each bar: top pixel is empty (background shows), bottom pixel is filled,
  // and a thumb row lies between them.
  for (MDial* dial : {&panel->GetPitchDial(), &panel->GetFineTuneDial(), &panel->GetVolumeDial(),
                      &panel->GetMasterVolumeDial()}) {
    const Rect bar = dial->GetBar().GetRect();
    // Three pixels in is the middle column of a bar 7 pixels wide.
    const int x = bar.left + 3;
    // The back colour of these bars is kNoPaint, so they leave the empty part alone and the pixel
    // keeps what the background picture drew there.
    EXPECT_EQ(host.screen.At(x, bar.top), kC2) << dial->GetId();
    // The bottom edge is exclusive, so the last row of the bar is bottom - 1.
    EXPECT_EQ(host.screen.At(x, bar.bottom - 1), kC4) << dial->GetId();
    int redRows = 0;
    // Counts the thumb's rows instead of naming one, so the test does not depend on where the
    // value puts the thumb or how tall it is.
    for (int y = bar.top; y < bar.bottom; ++y) redRows += host.screen.At(x, y) == kC1 ? 1 : 0;
    EXPECT_GE(redRows, 1) << dial->GetId();
    EXPECT_EQ(dial->GetBar().GetThumbColor(), kC1) << dial->GetId();
    EXPECT_EQ(dial->GetBar().GetBackColor(), kNoPaint) << dial->GetId();
  }
  // The pan bar paints its empty part.
  const Rect pan = panel->GetPanBar().GetBar().GetRect();
  // At 64 in a range of 1 to 200 the thumb stands in the left part of the bar, so the last column
  // is empty. Row 4 is the middle of the bar's 9 rows.
  EXPECT_EQ(host.screen.At(pan.right - 1, pan.top + 4), kC4);

  // The bend strip shows its line in C1 while dragged.
  EXPECT_EQ(host.Route(EventDown, 100, 130), control_id::kPitchBendBar);
  host.Route(EventMove, 150, 130);
  host.Paint();
  // The line follows the pointer to x 150. It is looked for at y 120 while the pointer is at y
  // 130, which shows a line and not just a mark under the pointer.
  EXPECT_EQ(host.screen.At(150, 120), kC1);
  // The release ends the drag, so the line is checked before it.
  host.Route(EventUp, 150, 130);
}

TEST_F(ControlPanelTest, ApplyColorsColoursEveryControlAndKeepsTheColoursInTheSetup) {
  // Five different values, so a control that took the wrong one of the five shows up.
  const ColorRef c1 = 0x010101, c2 = 0x020202, c3 = 0x030303, c4 = 0x040404, c5 = 0x050505;
  // Drops what building the panel recorded, so the repaint checked below comes from ApplyColors.
  host.invalidations.clear();
  panel->ApplyColors(c1, c2, c3, c4, c5);

  EXPECT_EQ(setup.colors, (std::array<std::uint32_t, 5>{c1, c2, c3, c4, c5}));
  EXPECT_EQ(panel->GetScheme().Colors(), setup.colors);
  ASSERT_FALSE(host.invalidations.empty());
  // The last repaint must cover the whole panel and erase it, because the dials' empty bar parts
  // show the background picture and would keep its old colours.
  EXPECT_EQ(host.invalidations.back().rect, RectFromSize(0, 0, 598, 282));
  EXPECT_TRUE(host.invalidations.back().erase);

  // The pressed mute button uses accent colours, which are not among the five passed in, so they
  // are read from the panel's scheme.
  const ColorScheme& s = panel->GetScheme();
  struct Pair {
    ColorRef text, back;
  };
  // The colours are copied when the table is built, so it has to stand after ApplyColors. Groups
  // are sampled away from their first member, as with keys 30 and 46, to show that the colours
  // reach the whole group. A swatch shows its own colour and the next one, such as the first on
  // the second for swatch 0, but the last one has the fifth on the third.
  struct Case {
    Pair got, want;
    const char* what;
  } cases[] = {
      {{panel->GetBackgroundPicture().GetTextColor(), panel->GetBackgroundPicture().GetBackColor()}, {c3, c2},
       "background"},
      {{panel->GetKillButton().GetTextColor(), panel->GetKillButton().GetBackColor()}, {c1, c3}, "kill"},
      {{panel->GetMuteButton().GetTextColor(), panel->GetMuteButton().GetBackColor()}, {c1, c4}, "mute"},
      {{panel->GetMuteButton().GetPressedTextColor(), panel->GetMuteButton().GetPressedBackColor()},
       {s.accentRedLight, s.accentRed},
       "mute pressed"},
      {{panel->GetCommandBar().EditMenuButton().GetTextColor(), panel->GetCommandBar().EditMenuButton().GetBackColor()},
       {c3, c1},
       "menu button"},
      {{panel->GetPlayModeGroup().GetButton(2).GetTextColor(), panel->GetPlayModeGroup().GetButton(2).GetBackColor()},
       {c1, c4},
       "play mode"},
      {{panel->GetPlayModeGroup().GetButton(2).GetPressedTextColor(),
        panel->GetPlayModeGroup().GetButton(2).GetPressedBackColor()},
       {c2, c4},
       "play mode pressed"},
      {{panel->GetPitchBendBar().GetTextColor(), panel->GetPitchBendBar().GetBackColor()}, {c5, c4}, "bend marker"},
      {{panel->GetKeyGrid().GetKey(30).GetTextColor(), panel->GetKeyGrid().GetKey(30).GetBackColor()}, {c5, c4},
       "key"},
      {{panel->GetKeyGrid().GetKey(46).GetPressedTextColor(), panel->GetKeyGrid().GetKey(46).GetPressedBackColor()},
       {c1, c2},
       "key pressed"},
      {{panel->GetSoundList().GetTextColor(), panel->GetSoundList().GetBackColor()}, {c2, c4}, "list"},
      {{panel->GetSoundList().GetSelectedTextColor(), panel->GetSoundList().GetSelectedBackColor()}, {c3, c1},
       "list selection"},
      {{panel->GetColorEditorBackground().GetTextColor(), panel->GetColorEditorBackground().GetBackColor()},
       {c2, c3},
       "editor background"},
      {{panel->GetSwatchGroup().GetButton(0).GetTextColor(), panel->GetSwatchGroup().GetButton(0).GetBackColor()},
       {c1, c2},
       "swatch 0"},
      {{panel->GetSwatchGroup().GetButton(3).GetTextColor(), panel->GetSwatchGroup().GetButton(3).GetBackColor()},
       {c4, c5},
       "swatch 3"},
      {{panel->GetSwatchGroup().GetButton(4).GetTextColor(), panel->GetSwatchGroup().GetButton(4).GetBackColor()},
       {c5, c3},
       "swatch 4"},
      {{panel->GetRandomSchemeButton().GetTextColor(), panel->GetRandomSchemeButton().GetBackColor()}, {c2, c5},
       "random button"},
      {{panel->GetInfoField().GetTextColor(), panel->GetInfoField().GetBackColor()}, {c2, c3}, "info field"},
      {{host.edits.at(control_id::kVolumeDial + 3)->textColor, host.edits.at(control_id::kVolumeDial + 3)->backColor},
       {c4, c2},
       "volume number"},
      {{host.edits.at(control_id::kBendRangeSpin + 3)->textColor,
        host.edits.at(control_id::kBendRangeSpin + 3)->backColor},
       {c4, c2},
       "bend range number"},
      {{panel->GetVolumeDial().GetUpArrow().GetTextColor(), panel->GetVolumeDial().GetUpArrow().GetBackColor()},
       {c4, c1},
       "volume arrow"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.text, c.want.text) << c.what;
    EXPECT_EQ(c.got.back, c.want.back) << c.what;
  }

  EXPECT_EQ(panel->GetPitchBendBar().GetThumbColor(), c1);
  EXPECT_EQ(panel->GetPanBar().GetBar().GetThumbColor(), c1);
  // The colour editor's sliders take the fifth colour for the thumb, where the pitch-bend strip
  // and the pan bar take the first.
  EXPECT_EQ(panel->GetRedSlider().GetBar().GetThumbColor(), c5);
  // The filled parts of the three sliders do not follow the scheme: each has 0xFF in its own
  // channel and 0x1E in the other two. Red is the low byte, green the middle one and blue the high
  // one.
  EXPECT_EQ(panel->GetRedSlider().GetBar().GetTextColor(), 0x1E1EFFu);
  EXPECT_EQ(panel->GetGreenSlider().GetBar().GetTextColor(), 0x1EFF1Eu);
  EXPECT_EQ(panel->GetBlueSlider().GetBar().GetTextColor(), 0xFF1E1Eu);
  // The slider bars paint their empty part, unlike the visible upright dials, whose back colour is
  // kNoPaint.
  EXPECT_EQ(panel->GetBlueSlider().GetBar().GetBackColor(), c2);
  // The hidden master pitch dial is coloured as well, and its bar has a real back colour.
  EXPECT_EQ(panel->GetMasterPitchDial().GetBar().GetBackColor(), c2);
  EXPECT_EQ(panel->GetBendShiftSpin().GetUpArrow().GetBackColor(), c1);
}

TEST_F(ControlPanelTest, BaseColourAppliesTheDerivedScheme) {
  ColorScheme expected;
  // The expected colours come from the same derivation, so this test shows that the panel applies
  // and stores the derived scheme, not what that scheme looks like.
  expected.GenerateFromBase(0x0000FF);
  panel->ApplyBaseColor(0x0000FF);
  EXPECT_EQ(setup.colors, expected.Colors());
  EXPECT_EQ(panel->GetBackgroundPicture().GetBackColor(), expected.color1);
}

TEST_F(ControlPanelTest, SetupFileColoursArriveThroughTheApplier) {
  // Going through the base class uses its form of ApplyColors, which takes all five colours as one
  // array instead of five arguments.
  ColorApplier& applier = *panel;
  applier.ApplyColors({1, 2, 3, 4, 5});
  EXPECT_EQ(setup.colors, (std::array<std::uint32_t, 5>{1, 2, 3, 4, 5}));
  // The first colour must also reach a control, not just the setup.
  EXPECT_EQ(panel->GetKillButton().GetTextColor(), 1u);
}

TEST_F(ControlPanelTest, PerformanceDrivesTheInfoFieldAndTheMasterDial) {
  // The calls below go through the interface, while the effects are read from the panel and the
  // host.
  PerformanceView& view = *panel;
  FakeEditControl* field = host.edits.at(control_id::kInfoField);
  view.ShowInfoField();
  const struct {
    PerformanceStatus status;
    // Blank is a single space, not an empty text. It stands between the other two, so each status
    // has to replace the text of the one before.
    const char* text;
  } words[] = {{PerformanceStatus::Recording, "   Recording..."},
               {PerformanceStatus::Blank, " "},
               {PerformanceStatus::Playing, "   Playing..."}};
  for (const auto& w : words) {
    view.SetInfoStatus(w.status);
    // A change of status must leave the field shown, even for Blank; only HideInfoField takes it
    // away.
    EXPECT_TRUE(field->visible);
    EXPECT_EQ(field->text, w.text);
    // The panel's own field object and the host's control must agree on the text.
    EXPECT_EQ(panel->GetInfoField().GetText(), w.text);
  }
  view.HideInfoField();
  EXPECT_FALSE(field->visible);

  // 33 lies within the dial's range of 0 to 100, so it is taken as it is, and the number field
  // must follow.
  view.SetMasterDial(33);
  EXPECT_EQ(panel->GetMasterVolumeDial().GetValue(), 33);
  EXPECT_EQ(host.edits.at(control_id::kMasterVolumeDial + 3)->text, "33");
}

TEST(ControlPanelLifetimeTest, DestroyingThePanelTakesItsWidgetsOffTheRegistry) {
  // The registry is shared by the whole test program, so the counts are compared with this
  // starting value and not with zero.
  const std::size_t before = WidgetRegistry::Count();
  // Declared outside the inner block so that the host outlives the panel and can still be asked to
  // route a click afterwards.
  FakePanelHost host;
  {
    ControlPanel panel(&host, {.children = &host});
    // A lower bound only, so adding controls to the panel does not break the test.
    EXPECT_GT(WidgetRegistry::Count(), before + 100);
    panel.ApplyColors(1, 2, 3, 4, 5);  // no setup: only the scheme keeps them
    EXPECT_EQ(panel.GetScheme().color4, 5u);
  }
  EXPECT_EQ(WidgetRegistry::Count(), before);
  // This point hit the kill button in the click test. After the panel is gone, no control may
  // answer there.
  EXPECT_EQ(host.Route(EventDown, 400, 260), 0);
}

}  // namespace
}  // namespace tessarine::fakes
