// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/FakeWidgetHost.h"
#include "widgets/MBar.h"
#include "widgets/MDragBar.h"

namespace tessarine {
namespace {

using namespace fakes;

// Checks bars on a fake host in three ways: the arithmetic between value, level and pointer
// position, the pixels a paint leaves on the fake screen, and the drag protocol. Mouse events go
// in through the host's Route, which hands back the id of the widget that reports something, or 0.
// Most tests then read the bar's value, the capture state or the screen. The capture pointer is a
// global shared by the widgets, so the fixture clears it before each test. The four colours
// differ, which lets a pixel tell which part painted it, with kScreen standing for a pixel left
// alone.
constexpr ColorRef kFill = 0x0000AA, kEmpty = 0x00BB00, kThumb = 0xCC0000, kScreen = 0x00ABCDEF;

class BarTest : public ::testing::Test {
 protected:
  void SetUp() override { capturedWidget = nullptr; }
  FakeWidgetHost host;
};

// The level is (value - minimum) / (maximum - minimum) * length with the fraction dropped. An
// empty range must give 0 instead of dividing by zero.
TEST_F(BarTest, LevelIsTheValuesShareOfTheLengthTruncated) {
  struct Case {
    int value, minimum, maximum, length;
    bool horizontal;
    int level;
  } cases[] = {
      {0, -59, 67, 93, false, 43},   // 59/126*93 = 43.5
      {67, -59, 67, 93, false, 93},  // full
      {-59, -59, 67, 93, false, 0},  // empty
      {5, 5, 5, 93, false, 0},       // no range
      {64, 1, 200, 47, true, 14},    // 63/199*47 = 14.9
      {150, 0, 100, 20, false, 30},  // beyond the maximum: not clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    MBar bar;
    // The side across the bar is 7 or 9 pixels, so a level measured along the wrong side would
    // miss the expected number.
    bar.CreateBar(1, "", 0, 0, c.horizontal ? c.length : 7, c.horizontal ? 9 : c.length, &host, c.horizontal);
    bar.SetRange(c.minimum, c.maximum);
    bar.SetValue(c.value);
    EXPECT_EQ(bar.Level(), c.level);
  }
}

// A vertical bar counts up from its exclusive bottom edge, here y = 113, and a horizontal one
// counts right from x = 10. The minimum is added before the fraction is dropped: at y = 112 the
// share is 1.35, so -57.65 becomes -57, while truncating first would give 1 - 59 = -58.
TEST_F(BarTest, SetValueFromPointAtAndBeyondTheEdges) {
  struct Case {
    bool horizontal;
    int minimum, maximum, x, y, value;
  } cases[] = {
      // Vertical bar at (10, 20), 7 x 93: the top row is the maximum.
      {false, -59, 67, 12, 20, 67},
      {false, -59, 67, 12, 19, 67},    // above
      {false, -59, 67, 12, 114, -59},  // below
      {false, -59, 67, 12, 113, -59},  // the bottom edge itself (exclusive)
      {false, -59, 67, 12, 112, -57},  // 1/93*126 - 59 = -57.6
      {false, -59, 67, 12, 67, 3},     // 46/93*126 - 59 = 3.3
      {false, -59, 67, 12, 70, 0},     // -0.7 truncates toward zero
      {false, 5, 5, 12, 50, 5},        // no range: always the minimum
      // Horizontal bar at (10, 20), 93 x 7.
      {true, 1, 200, 9, 22, 1},
      {true, 1, 200, 104, 22, 200},
      {true, 1, 200, 103, 22, 200},  // the right edge itself
      {true, 1, 200, 10, 22, 1},
      {true, 1, 200, 56, 22, 99},  // 46/93*199 + 1 = 99.4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << " " << c.x << "," << c.y);
    MBar bar;
    bar.CreateBar(1, "", 10, 20, c.horizontal ? 93 : 7, c.horizontal ? 7 : 93, &host, c.horizontal);
    bar.SetRange(c.minimum, c.maximum);
    bar.SetValueFromPoint(c.x, c.y);
    EXPECT_EQ(bar.GetValue(), c.value);
  }
}

TEST_F(BarTest, VerticalBarLeavesItsUnpaintedPartToWhatLiesBelow) {
  MBar bar;
  bar.CreateBar(1, "", 10, 10, 7, 20, &host, false);
  bar.SetBarColors(kFill, kNoPaint, kThumb);
  // Neither range nor thumb size has been set, so the expected rows rest on the defaults. The
  // level line lies at y = 30 - 10 = 20, and the band covers rows 19 and 20.
  bar.SetValue(50);  // level 10
  host.Paint();
  EXPECT_TRUE(host.screen.AllOf({10, 10, 17, 19}, kScreen));  // the empty part untouched
  EXPECT_TRUE(host.screen.AllOf({10, 19, 17, 21}, kThumb));   // band centred on the level
  EXPECT_TRUE(host.screen.AllOf({10, 21, 17, 30}, kFill));
  // The colour check alone would miss a paint done in the screen's own colour, so the count is
  // checked too.
  EXPECT_EQ(host.screen.PaintCount(12, 15), 0);
  // A painted part is taken out of the clip, which keeps widgets painted later from covering it.
  EXPECT_FALSE(host.screen.InClip(12, 25));
  EXPECT_TRUE(host.screen.InClip(12, 15));  // older widgets may still paint there

  bar.SetBarColors(kFill, kEmpty, kThumb);
  // Without a thumb the two parts meet directly at the level, and no row may be left between them.
  bar.SetThumbSize(0);
  host.Paint();
  EXPECT_TRUE(host.screen.AllOf({10, 10, 17, 20}, kEmpty));
  EXPECT_TRUE(host.screen.AllOf({10, 20, 17, 30}, kFill));
}

TEST_F(BarTest, HorizontalBarFillsFromTheLeftWithItsThumbAtTheLevel) {
  MBar bar;
  bar.CreateBar(1, "", 20, 0, 40, 9, &host, true);
  bar.SetBarColors(kFill, kEmpty, kThumb);
  // The level line is at x = 20 + 20 = 40 and the thumb reaches two pixels to either side, from 38
  // up to but not including 42.
  bar.SetThumbSize(4);
  bar.SetValue(50);  // level 20
  host.Paint();
  EXPECT_TRUE(host.screen.AllOf({20, 0, 38, 9}, kFill));
  EXPECT_TRUE(host.screen.AllOf({38, 0, 42, 9}, kThumb));
  EXPECT_TRUE(host.screen.AllOf({42, 0, 60, 9}, kEmpty));
  EXPECT_FALSE(host.screen.InClip(59, 8));
}

TEST_F(BarTest, DragOutsideTheWindowKeepsSettingTheValueUntilRelease) {
  MBar bar;
  bar.CreateBar(7, "", 10, 20, 7, 93, &host, false);
  bar.SetRange(-59, 67);
  EXPECT_EQ(host.Route(EventDown, 12, 20), 7);
  EXPECT_EQ(bar.GetValue(), 67);
  EXPECT_EQ(capturedWidget, &bar);
  EXPECT_FALSE(host.mouseCaptured);  // the system capture comes with the first move

  // Only y counts for a vertical bar, so x = 300, far outside, still gives 46/93*126 - 59 = 3.
  EXPECT_EQ(host.Route(EventMove, 300, 67), 7);
  EXPECT_EQ(bar.GetValue(), 3);
  EXPECT_TRUE(host.mouseCaptured);
  EXPECT_EQ(host.Route(EventMove, 12, -40), 7);
  EXPECT_EQ(bar.GetValue(), 67);

  EXPECT_EQ(host.Route(EventUp, -5, 500), 7);  // released far below: the minimum
  EXPECT_EQ(bar.GetValue(), -59);
  EXPECT_FALSE(host.mouseCaptured);
  EXPECT_EQ(capturedWidget, nullptr);
  // The pointer is inside the bar here, yet without a press a move reports nothing and an up does
  // neither.
  EXPECT_EQ(host.Route(EventMove, 12, 50), 0);  // no drag any more
  EXPECT_EQ(host.Route(EventUp, 12, 50), 0);
  EXPECT_EQ(host.Route(EventRightDown, 12, 50), 7);
}

TEST_F(BarTest, DragBarValueIsTheDistanceFromThePressPoint) {
  MDragBar drag;
  drag.Create(1150, "PITCHBENDCTRL", 4, 118, 447, 31, &host);
  // Called directly because Route returns only an id, which would hide the kind of result.
  EXPECT_EQ(drag.HandleMouse(EventDown, 100, 130), ResultDragStart);
  EXPECT_EQ(drag.GetValue(), 0);
  // Only the horizontal distance counts: 140 - 100 = 40, although y = 10 lies above the widget.
  // Moving left of the press point gives negative values.
  EXPECT_EQ(host.Route(EventMove, 140, 10), 1150);
  EXPECT_EQ(drag.GetValue(), 40);
  EXPECT_EQ(host.Route(EventMove, 75, 130), 1150);
  EXPECT_EQ(drag.GetValue(), -25);
  // This differs from MBar, where the release point sets the value once more.
  EXPECT_EQ(host.Route(EventUp, 300, 130), 1150);  // the release point does not count
  EXPECT_EQ(drag.GetValue(), -25);
  EXPECT_FALSE(host.mouseCaptured);
  EXPECT_EQ(host.Route(EventMove, 200, 130), 0);
}

TEST_F(BarTest, DragBarShowsMarkerAndLinesOnlyWhileHeld) {
  MDragBar drag;
  drag.Create(1, "", 4, 118, 447, 31, &host);
  drag.SetBarColors(kFill, kEmpty, kThumb);
  drag.SetLineWidth(3);
  host.Paint();
  EXPECT_EQ(host.screen.MaxPaintCount(), 0);

  ASSERT_NE(host.Route(EventDown, 100, 130), 0);
  ASSERT_NE(host.Route(EventMove, 140, 130), 0);
  host.Paint();
  EXPECT_TRUE(host.screen.AllOf({138, 118, 141, 149}, kThumb));  // at currentX - 2, 3 wide
  EXPECT_EQ(host.screen.At(137, 130), kScreen);
  // The widget covers rows 118 to 148, so its middle row is 133. The marker takes two rows on
  // either side of it, and the line is that single row between marker and thumb.
  EXPECT_TRUE(host.screen.AllOf({97, 131, 102, 136}, kFill));    // the 5 x 5 marker
  EXPECT_TRUE(host.screen.AllOf({102, 133, 138, 134}, kEmpty));  // the connecting line
  EXPECT_EQ(host.screen.At(120, 132), kScreen);
  // No pixel is painted twice, so marker, line and thumb must not overlap.
  EXPECT_EQ(host.screen.MaxPaintCount(), 1);
}

}  // namespace
}  // namespace tessarine
