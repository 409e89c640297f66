// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/FakeWidgetHost.h"
#include "widgets/MDial.h"

namespace tessarine {
namespace {

using namespace fakes;

// Checks a dial, which ties two arrows, a number field and a bar to one value, and the number
// parser behind the field. The parts take their ids from the dial's: 1090 gives 1091 for the up
// arrow, 1092 for the down arrow, 1093 for the field and 1094 for the bar. Clicks and drags do not
// change the dial by themselves: the host's Route returns a part's id, and the caller passes it to
// OnPartClicked. Typing moves the bar at once, but the text is clamped only when the field loses
// focus. This layout has all the parts and serves as the base for variants.
DialLayout VolumeLayout() {
  DialLayout d;
  d.upArrowBase = "UPARROW";
  d.upArrowDy = 93;
  d.downArrowBase = "DNARROW";
  d.downArrowDy = 102;
  d.editDx = 7;
  d.editDy = 96;
  d.editWidth = 22;
  d.editHeight = 15;
  d.minimum = 0;
  d.defaultValue = 70;
  d.maximum = 100;
  d.fastStep = 10;
  d.barWidth = 7;
  d.barHeight = 93;
  return d;
}

class DialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capturedWidget = nullptr;
    dial.CreateDial(1090, 288, 3, &host, VolumeLayout());
    edit = host.edits.at(1093);
  }
  // Declared before the dial, so it is destroyed after it and outlives the widget that was created
  // on it.
  FakeWidgetHost host;
  MDial dial;
  FakeEditControl* edit = nullptr;
};

// Leading white space and one sign are accepted, and reading stops at the first character that is
// no digit. In "- 5" the space follows the sign, so there is no number and the result is 0. The
// smallest int is written as a subtraction because 2147483648 does not fit an int before the minus
// is applied.
TEST(ReadNumberTest, ReadsLikeTheCLibraryAndHoldsOverflowAtTheEnds) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"42", 42}, {"  -17xyz", -17}, {"+8", 8}, {"abc", 0}, {"", 0}, {"- 5", 0},
               {"\t\n 7", 7}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << c.text;
}

TEST_F(DialTest, CreationLaysOutThePartsAndStartsAtMidRange) {
  // The start is the middle of 0 to 100; the layout's default of 70 is not applied on creation.
  EXPECT_EQ(dial.GetValue(), 50);
  EXPECT_EQ(edit->text, "50");
  // Offsets are added to the dial's corner: 288 + 7 = 295 and 3 + 96 = 99, then the field's 22 x
  // 15.
  EXPECT_EQ(edit->rect, (Rect{295, 99, 317, 114}));
  EXPECT_EQ(dial.GetUpArrow().GetId(), 1091);
  EXPECT_EQ(dial.GetDownArrow().GetId(), 1092);
  EXPECT_EQ(dial.GetBar().GetId(), 1094);
  EXPECT_EQ(dial.GetBar().GetRect(), (Rect{288, 3, 295, 96}));
  EXPECT_EQ(dial.GetUpArrow().GetUpBitmap().GetName(), "UPARROWUP");
  EXPECT_EQ(dial.GetDownArrow().GetDownBitmap().GetName(), "DNARROWDN");
  EXPECT_EQ(dial.GetClassName(), "MWnd");
  EXPECT_TRUE(dial.IsVisible());
  const Rect r = dial.GetRect();
  EXPECT_EQ(r.left, 288);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.right, 317);
  // The down arrow starts at 3 + 102 = 105 and takes its height from its image, so only the
  // field's bottom edge is certain as a lower limit.
  EXPECT_GE(r.bottom, 114);
}

TEST_F(DialTest, SettersClampAndKeepTextAndBarInStep) {
  struct Case {
    int set, value;
  } cases[] = {{70, 70}, {101, 100}, {-1, 0}, {100, 100}, {0, 0}};
  for (const Case& c : cases) {
    dial.SetValue(c.set);
    EXPECT_EQ(dial.GetValue(), c.value);
    EXPECT_EQ(edit->text, std::to_string(c.value));
    EXPECT_EQ(dial.GetBar().GetValue(), c.value);
  }
  // Put in behind the dial's back to show that the quiet setter leaves the text alone, while it
  // still clamps the value and moves the bar.
  edit->text = "33";
  dial.SetValueQuiet(250);
  EXPECT_EQ(dial.GetValue(), 100);
  EXPECT_EQ(edit->text, "33");
  EXPECT_EQ(dial.GetBar().GetValue(), 100);
}

TEST_F(DialTest, TypingMovesTheBarAtOnceAndLeavingTheFieldClampsTheText) {
  edit->Type("250");
  EXPECT_EQ(dial.GetBar().GetValue(), 100);
  EXPECT_EQ(edit->text, "250");
  // Callers of ReadEditValue must expect numbers outside the range until the field has lost focus.
  EXPECT_EQ(dial.ReadEditValue(), 250);  // what the controller reads: as typed
  edit->LoseFocus();
  EXPECT_EQ(edit->text, "100");
  EXPECT_EQ(dial.GetValue(), 100);

  edit->Type(" 007 ");
  edit->LoseFocus();
  EXPECT_EQ(edit->text, "7");  // rewritten in plain decimal form
}

TEST_F(DialTest, LettersReadAsZeroAndAreClampedIntoTheRange) {
  edit->Type("abc");
  edit->LoseFocus();
  EXPECT_EQ(dial.GetValue(), 0);
  EXPECT_EQ(edit->text, "0");

  // With a minimum of 0 the first dial cannot show whether the 0 was clamped; a range from 1 to 20
  // can.
  MDial shift;
  DialLayout d = VolumeLayout();
  d.minimum = 1;
  d.maximum = 20;
  shift.CreateDial(1100, 7, 99, &host, d);
  FakeEditControl* field = host.edits.at(1103);
  field->Type("xyz");
  EXPECT_EQ(shift.GetBar().GetValue(), 1);
  field->LoseFocus();
  EXPECT_EQ(field->text, "1");
}

TEST_F(DialTest, ArrowStepsStopAtTheEndsAndCtrlMultiplies) {
  dial.SetValue(0);
  dial.OnPartClicked(1092);  // down arrow at the minimum
  EXPECT_EQ(dial.GetValue(), 0);
  dial.OnPartClicked(1091);
  EXPECT_EQ(dial.GetValue(), 1);
  // Ctrl stays held for the rest of the test and makes a step fastStep = 10 wide: 1 + 10 = 11, and
  // 95 + 10 stops at 100.
  host.modifiers.ctrl = true;
  dial.OnPartClicked(1091);
  EXPECT_EQ(dial.GetValue(), 11);
  EXPECT_EQ(edit->text, "11");
  dial.SetValue(95);
  dial.OnPartClicked(1091);
  EXPECT_EQ(dial.GetValue(), 100);
  dial.OnPartClicked(1093);  // the number field: nothing
  dial.OnPartClicked(1095);
  EXPECT_EQ(dial.GetValue(), 100);
}

TEST_F(DialTest, ArrowClickThroughTheHostStepsWhenTheControllerAsks) {
  const Rect up = dial.GetUpArrow().GetRect();
  EXPECT_EQ(host.Route(EventDown, up.left, up.top), 1091);
  EXPECT_EQ(host.Route(EventUp, up.left, up.top), 1091);
  // Press and release both returned the id, but the dial steps only in this call, and once: 50 + 1
  // = 51.
  dial.OnPartClicked(1091);
  EXPECT_EQ(dial.GetValue(), 51);
}

TEST_F(DialTest, BarDragReachesTheDialThroughOnPartClicked) {
  EXPECT_EQ(host.Route(EventDown, 290, 3), 1094);
  EXPECT_EQ(dial.GetValue(), 50);  // pressed only: the dial has not moved yet
  // y = 96 is the bar's exclusive bottom edge, 3 + 93, which stands for the minimum.
  EXPECT_EQ(host.Route(EventMove, 290, 96), 1094);
  dial.OnPartClicked(1094);
  EXPECT_EQ(dial.GetValue(), 0);
  EXPECT_EQ(edit->text, "0");
  EXPECT_EQ(host.Route(EventUp, 290, -10), 1094);
  dial.OnPartClicked(1094);
  EXPECT_EQ(dial.GetValue(), 100);
}

TEST_F(DialTest, AbsentPartsAreNeverShownOrHidden) {
  DialLayout bare;  // a bar alone: no arrows, no field
  bare.minimum = 1;
  bare.maximum = 200;
  bare.barWidth = 47;
  bare.barHeight = 9;
  bare.thumbSize = 11;
  bare.horizontal = true;
  MDial pan;
  pan.CreateDial(1120, 18, 48, &host, bare);
  // The field exists in the host even though the layout has none, so it can be checked that it
  // never appears.
  FakeEditControl* field = host.edits.at(1123);
  EXPECT_FALSE(pan.HasArrows());
  EXPECT_FALSE(pan.HasEdit());
  EXPECT_TRUE(pan.HasBar());
  // The absent parts are hidden by hand first, so that if one is visible later, Show must have
  // brought it up.
  pan.GetUpArrow().Hide();
  pan.GetDownArrow().Hide();
  field->Hide();
  pan.Hide();
  EXPECT_FALSE(pan.GetBar().IsVisible());
  pan.Show();
  EXPECT_TRUE(pan.GetBar().IsVisible());
  EXPECT_FALSE(pan.GetUpArrow().IsVisible());
  EXPECT_FALSE(pan.GetDownArrow().IsVisible());
  EXPECT_FALSE(field->visible);
  EXPECT_EQ(field->showCount, 0);
  EXPECT_EQ(pan.GetBar().GetCursor(), FindCursor("BARHCUR"));

  DialLayout spin = VolumeLayout();  // arrows and field, no bar
  // A size of zero means that there is no bar.
  spin.barWidth = spin.barHeight = 0;
  MDial s;
  s.CreateDial(1110, 48, 99, &host, spin);
  s.GetBar().Hide();
  s.Hide();
  s.Show();
  EXPECT_FALSE(s.GetBar().IsVisible());
  EXPECT_TRUE(s.GetUpArrow().IsVisible());
  EXPECT_TRUE(host.edits.at(1113)->visible);
}

TEST_F(DialTest, DialColoursRepaintOnceAndReachEveryPart) {
  host.invalidations.clear();
  // Different numbers, so that a colour sent to the wrong part is noticed. kNoPaint must reach the
  // bar unchanged.
  dial.SetDialColors({.arrowText = 1, .arrowBack = 2, .editText = 3, .editBack = 4,
                      .barFill = 5, .barEmpty = kNoPaint, .barThumb = 7});
  EXPECT_EQ(dial.GetUpArrow().GetTextColor(), 1u);
  EXPECT_EQ(dial.GetDownArrow().GetBackColor(), 2u);
  EXPECT_EQ(edit->textColor, 3u);
  EXPECT_EQ(edit->backColor, 4u);
  EXPECT_EQ(dial.GetBar().GetTextColor(), 5u);
  EXPECT_EQ(dial.GetBar().GetBackColor(), kNoPaint);
  EXPECT_EQ(dial.GetBar().GetThumbColor(), 7u);
  EXPECT_TRUE(edit->redraw);
  // Frozen while recoloured: one invalidation per part and one for the dial.
  EXPECT_EQ(host.invalidations.size(), 4u);
}

}  // namespace
}  // namespace tessarine
