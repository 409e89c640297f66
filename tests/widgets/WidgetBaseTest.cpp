// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fakes/FakeWidgetHost.h"
#include "widgets/MButton.h"
#include "widgets/MWnd.h"

namespace tessarine {
namespace {

using namespace fakes;

// A button whose cursor the test chooses, so no resource is needed.
class CursorButton : public MButton {
 public:
  // Keeps the pointer itself, so the tests declare each CursorImage before the buttons; locals are
  // destroyed in reverse order and the image outlives its user.
  void SetTestCursor(const CursorImage* c) { cursor = c; }
};

// A button that records what the hit test offered it and answers as told.
class ProbeButton : public MButton {
 public:
  // Ignores the position and counts the call before answering, so a test can tell a widget that
  // declined from one that was never asked.
  int HandleMouse(int event, int, int) override {
    lastEvent = event;
    ++asked;
    return answer;
  }
  // Declines by default, which lets the search go on to the widget underneath.
  int answer = ResultNone;
  int asked = 0;
  // Stays at -1 until the first call, so it cannot be taken for a delivered event.
  int lastEvent = -1;
};

class WidgetBaseTest : public ::testing::Test {
 protected:
  // capturedWidget lives outside the fixture, so a value left by one test would still be there in
  // the next.
  void SetUp() override { capturedWidget = nullptr; }
  // The widgets are locals of the test bodies and go first, so the host whose address they were
  // given outlives them.
  FakeWidgetHost host;
};

// The text order shows how single painting works: the newest widget draws first, and older ones
// fill only what is left.
TEST_F(WidgetBaseTest, NewerWidgetsCoverOlderOnesAndNoPixelIsPaintedTwice) {
  MWnd background, middle, top;
  background.Create(0, "", 0, 0, 100, 50, &host);
  middle.Create(1, "mid", 10, 10, 40, 20, &host);
  top.Create(2, "top", 30, 15, 40, 20, &host);
  background.SetColors(0, 0x111111);
  middle.SetColors(0, 0x222222);
  top.SetColors(0, 0x333333);

  host.Paint();
  EXPECT_EQ(host.screen.At(0, 0), 0x111111u);
  EXPECT_EQ(host.screen.At(10, 10), 0x222222u);
  // Middle spans x 10 to 50 and y 10 to 30, top x 30 to 70 and y 15 to 35, so (35, 20) lies in
  // both.
  EXPECT_EQ(host.screen.At(35, 20), 0x333333u);  // the overlap goes to the newest
  // The last pixel of top: 30 + 40 and 15 + 20 give edges 70 and 35, which are themselves outside.
  EXPECT_EQ(host.screen.At(69, 34), 0x333333u);
  EXPECT_EQ(host.screen.At(99, 49), 0x111111u);
  EXPECT_EQ(host.screen.At(100, 0), 0x00ABCDEFu);  // outside every widget
  EXPECT_EQ(host.screen.MaxPaintCount(), 1);
  // The background's empty text is recorded too, hence three entries and not two.
  ASSERT_EQ(host.screen.Texts().size(), 3u);
  EXPECT_EQ(host.screen.Texts()[0].text, "top");
  EXPECT_EQ(host.screen.Texts()[0].format, text_format::kCenter | text_format::kVCenter | text_format::kSingleLine);
  EXPECT_EQ(host.screen.Texts()[1].rect, (Rect{10, 10, 50, 30}));
}

TEST_F(WidgetBaseTest, PaintingOnlyTheInvalidAreaSkipsWidgetsOutsideIt) {
  MWnd left, right;
  left.Create(0, "left", 0, 0, 20, 20, &host);
  right.Create(0, "right", 50, 0, 20, 20, &host);
  // This area lies wholly inside the right widget, which spans x 50 to 70, and misses the left
  // one, which ends at 20.
  host.Paint({55, 5, 60, 10});
  ASSERT_EQ(host.screen.Texts().size(), 1u);
  EXPECT_EQ(host.screen.Texts()[0].text, "right");
  // The corner belongs to the right widget but not to the painted area, so clipping works by pixel
  // and not by whole widget.
  EXPECT_EQ(host.screen.PaintCount(50, 0), 0);
  EXPECT_EQ(host.screen.PaintCount(55, 5), 1);
}

TEST_F(WidgetBaseTest, HiddenWidgetsAndOtherHostsPaintNothing) {
  FakeWidgetHost other;
  MWnd hidden, foreign;
  hidden.Create(0, "", 0, 0, 10, 10, &host);
  hidden.Hide();
  // Same rectangle as the hidden widget, so only its host can keep it off this screen.
  foreign.Create(0, "", 0, 0, 10, 10, &other);
  host.Paint();
  EXPECT_EQ(host.screen.MaxPaintCount(), 0);
}

TEST_F(WidgetBaseTest, HitTestAsksNewestFirstAndFallsThroughOnZero) {
  ProbeButton older, newer;
  // Both buttons cover the same square, which leaves creation order as the only thing that decides
  // who is asked first.
  older.Create(10, "", 0, 0, 50, 50, &host);
  newer.Create(20, "", 0, 0, 50, 50, &host);
  older.answer = ResultDone;

  newer.answer = ResultPressed;
  EXPECT_EQ(host.Route(EventDown, 5, 5), 20);
  EXPECT_EQ(older.asked, 0);

  newer.answer = ResultNone;
  EXPECT_EQ(host.Route(EventUp, 5, 5), 10);
  // The counter runs on from the press above: one question for EventDown and one for EventUp.
  EXPECT_EQ(newer.asked, 2);
  EXPECT_EQ(older.lastEvent, EventUp);

  older.answer = ResultNone;
  // Zero means that nobody took the event, so the widgets here need non-zero ids to be told apart
  // from a miss.
  EXPECT_EQ(host.Route(EventDown, 5, 5), 0);
}

TEST_F(WidgetBaseTest, PassiveWidgetOnTopNeitherTakesEventsNorSetsTheCursor) {
  CursorImage arrow;
  CursorButton button;
  button.Create(7, "", 0, 0, 50, 50, &host);
  button.SetTestCursor(&arrow);
  MWnd cover;  // class "MWnd", newer and on top
  cover.Create(8, "", 0, 0, 50, 50, &host);
  EXPECT_EQ(cover.GetClassName(), "MWnd");
  EXPECT_EQ(button.GetClassName(), "MButton");

  EXPECT_EQ(host.Route(EventDown, 10, 10), 7);
  // Returns the id of the widget whose cursor was set, not of the topmost widget under the point.
  EXPECT_EQ(WidgetRegistry::UpdateCursorAt(EventMove, 10, 10, &host), 7);
  EXPECT_EQ(host.cursor, &arrow);
}

TEST_F(WidgetBaseTest, CursorSearchPassesOverHiddenAndCursorlessWidgetsAndOtherHosts) {
  CursorImage below, hiddenCursor, foreignCursor;
  FakeWidgetHost other;
  CursorButton bottom, hidden, bare, foreign;
  bottom.Create(1, "", 0, 0, 50, 50, &host);
  bottom.SetTestCursor(&below);
  hidden.Create(2, "", 0, 0, 50, 50, &host);
  hidden.SetTestCursor(&hiddenCursor);
  hidden.Hide();
  bare.Create(3, "", 0, 0, 50, 50, &host);  // no cursor
  foreign.Create(4, "", 0, 0, 50, 50, &other);
  foreign.SetTestCursor(&foreignCursor);

  // (49, 49) is the last pixel inside the 50 by 50 squares; the three newer buttons are each
  // passed over for a different reason.
  EXPECT_EQ(WidgetRegistry::UpdateCursorAt(EventMove, 49, 49, &host), 1);
  EXPECT_EQ(host.cursor, &below);
  EXPECT_EQ(other.cursor, nullptr);
  // Cleared first, so that a null afterwards proves the miss set no cursor.
  host.cursor = nullptr;
  EXPECT_EQ(WidgetRegistry::UpdateCursorAt(EventMove, 50, 10, &host), 0);  // the right edge is outside
  EXPECT_EQ(host.cursor, nullptr);
  // Having no cursor excludes a button from the cursor search only; it still takes clicks.
  EXPECT_EQ(host.Route(EventDown, 10, 10), 3);  // other hosts' widgets are never asked
}

TEST_F(WidgetBaseTest, InvalidationFollowsVisibilityAndRedrawSwitch) {
  MWnd w;
  w.Create(1, "", 10, 10, 20, 20, &host);
  ASSERT_TRUE(w.IsVisible());
  ASSERT_EQ(host.invalidations.size(), 1u);  // shown at creation, no erase
  EXPECT_FALSE(host.invalidations[0].erase);

  w.Hide();
  ASSERT_EQ(host.invalidations.size(), 2u);
  EXPECT_TRUE(host.invalidations[1].erase);
  host.invalidations.clear();
  w.SetColors(1, 2);  // hidden: stored, nothing repainted
  EXPECT_EQ(w.GetTextColor(), 1u);
  EXPECT_EQ(w.GetBackColor(), 2u);
  EXPECT_TRUE(host.invalidations.empty());

  // With redraw off, Show and Hide are dropped and not postponed: the widget stays hidden until
  // Show is called again after the switch is back on.
  w.SetRedraw(false);
  w.Show();
  EXPECT_FALSE(w.IsVisible());
  w.SetRedraw(true);
  w.Show();
  w.SetRedraw(false);
  w.Hide();
  EXPECT_TRUE(w.IsVisible());
  // Only the Show made with redraw on asked for a repaint; turning the switch asks for none.
  EXPECT_EQ(host.invalidations.size(), 1u);
}

TEST_F(WidgetBaseTest, MoveToErasesTheOldPlaceAndPaintsTheNewOne) {
  MWnd w;
  w.Create(1, "", 10, 10, 20, 30, &host);
  host.invalidations.clear();
  w.MoveTo(100, 5);
  // Moving keeps the size of 20 by 30, so the new edges are 100 + 20 and 5 + 30.
  EXPECT_EQ(w.GetRect(), (Rect{100, 5, 120, 35}));
  ASSERT_EQ(host.invalidations.size(), 2u);
  EXPECT_EQ(host.invalidations[0].rect, (Rect{10, 10, 30, 40}));
  EXPECT_TRUE(host.invalidations[0].erase);
  EXPECT_EQ(host.invalidations[1].rect, (Rect{100, 5, 120, 35}));
  EXPECT_FALSE(host.invalidations[1].erase);
}

TEST_F(WidgetBaseTest, DestroyedWidgetsLeaveTheRegistry) {
  // The registry is shared by the whole process, so the test compares against a starting count and
  // does not assume zero.
  const size_t before = WidgetRegistry::Count();
  {
    // The inner scope ends the button's life before the second count.
    MButton b;
    b.Create(1, "", 0, 0, 10, 10, &host);
    EXPECT_EQ(WidgetRegistry::Count(), before + 1);
  }
  EXPECT_EQ(WidgetRegistry::Count(), before);
  // The point was inside the destroyed button, so an entry left behind would be asked here.
  EXPECT_EQ(host.Route(EventDown, 5, 5), 0);
}

}  // namespace
}  // namespace tessarine
